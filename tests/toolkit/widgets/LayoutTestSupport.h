#pragma once
// Helpers of the layout tests: readable rectangles and the debug messages sent while a capture
// lives.

#include <ostream>
#include <string>
#include <vector>

#include "DebugMessage.h"
#include "LxGeometry.h"

inline void PrintTo(const LxRectF& r, std::ostream* os)
{
    *os << "(x " << r.x << ", y " << r.y << ", w " << r.width << ", h " << r.height << ")";
}

// Collects every completed debug message until destroyed.
class DebugCapture {
public:
    DebugCapture()
    {
        messages().clear();
        DebugMessage::setSink(&collect);
    }
    ~DebugCapture() { DebugMessage::setSink(nullptr); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const std::vector<std::wstring>& sent() const { return messages(); }
    void clear() { messages().clear(); }

    // The text a refusal or loop report of the named item carries: name, reason, line feed, each
    // followed by one blank.
    static std::wstring report(const std::wstring& name, const std::wstring& reason)
    {
        return name + L" " + reason + L" \n ";
    }

private:
    static std::vector<std::wstring>& messages()
    {
        static std::vector<std::wstring> list;
        return list;
    }
    static void collect(const std::wstring& text) { messages().push_back(text); }
};
