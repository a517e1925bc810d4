#pragma once
// The process-wide cursor manager: one LxCursor per shape, each holding its system cursor (loaded
// once, shared). setCursor makes a shape current and tells the system when it changed. Shapes 24
// and 25 have no cursor object and leave the cursor as it is. UI thread only.

#include <windows.h>

#include "LxContainers.h"

class LxCursor {
public:
    explicit LxCursor(int shape);
    int shape() const { return m_shape; }
    HCURSOR handle() const { return m_handle; }
    // The system cursor of a shape (IDC_ARROW for shapes without one of their own).
    static const wchar_t* systemCursorId(int shape);

private:
    int m_shape;
    HCURSOR m_handle = nullptr;  // LR_SHARED: never destroyed
};

class LxCursorManager {
public:
    static LxCursorManager* instance();
    LxCursorManager() = default;
    ~LxCursorManager();
    LxCursorManager(const LxCursorManager&) = delete;
    LxCursorManager& operator=(const LxCursorManager&) = delete;

    // Null for shapes 24 and 25.
    LxCursor* cursor(int shape);
    void setCursor(int shape);
    LxCursor* current() const { return m_current; }

private:
    LxMap<int, LxCursor*> m_cursors;
    LxCursor* m_current = nullptr;
};
