#pragma once
// Shared pieces of the widget tests: a receiver that counts the events a widget's signals hand
// it, and the image a URL names, for comparing what a widget shows.

#include <vector>

#include "LxEvent.h"
#include "LxImage.h"
#include "LxResourceLib.h"
#include "LxRttiObject.h"
#include "LxUrl.h"

class EventCounter : public LxRttiObject {
public:
    void onEvent(LxRttiObject* target, LxEvent* event)
    {
        targets.push_back(target);
        events.push_back(event);
        if (acceptAll)
            event->accept();
    }
    int count() const { return static_cast<int>(targets.size()); }

    std::vector<LxRttiObject*> targets;
    std::vector<LxEvent*> events;  // only valid during delivery
    bool acceptAll = false;
};

// True when the item shows the very image the URL loads (the cache shares one record per URL).
inline bool showsImage(const LxImage& shown, const wchar_t* url)
{
    const LxImage expected = imageFromUrl(LxUrl(LxString(url)));
    return !expected.isNull() && shown.sameRecord(expected);
}
