#pragma once
// A scene and a view with the default handlers and no native window: the view's window only
// records what it is asked to repaint. Items record the events their handlers see.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LxDefaultEventHandlers.h"
#include "LxEvent.h"
#include "LxEventHandler.h"
#include "LxGraphicsItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"

class RecordingWindow : public LxViewWindow {
public:
    void setView(LxGraphicsView* view) override { this->view = view; }
    void invalidate(const LxRect& rect) override { invalidated.push_back(rect); }
    LxPoint clientSize() const override { return size; }
    void show(int, const LxRect&) override { ++shows; }

    LxGraphicsView* view = nullptr;
    std::vector<LxRect> invalidated;
    LxPoint size{400, 300};
    int shows = 0;
};

struct SeenEvent {
    std::wstring item;
    std::wstring type;
    LxPointF itemPos;
};

// An item handler that logs every event it handles and accepts the classes it is told to.
class ProbeHandler : public LxDefaultItemEventHandler {
public:
    ProbeHandler(LxGraphicsItem* owner, std::vector<SeenEvent>* log) : LxDefaultItemEventHandler(owner), m_log(log) {}
    void handle(LxEvent* event) override;
    std::vector<const LxClassInfo*> accepts;

private:
    std::vector<SeenEvent>* m_log;
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest();
    ~SceneTest() override;

    // A plain item (no flags) with a probe handler, named, at (x, y, w, h) in its parent.
    LxGraphicsItem* probe(const wchar_t* name, LxGraphicsItem* parent, double x, double y, double w, double h);
    // A widget-like item: focusable, hover, click focus, stops hit tests.
    LxGraphicsItem* button(const wchar_t* name, LxGraphicsItem* parent, double x, double y, double w, double h);
    ProbeHandler* handlerOf(LxGraphicsItem* item) { return static_cast<ProbeHandler*>(item->eventHandler()); }

    template <typename E>
    bool mouse(int x, int y, int button = 1)
    {
        E event;
        event.mouse.viewPos = {x, y};
        event.mouse.windowPos = {x, y};
        event.mouse.button = button;
        return view->sendEvent(&event);
    }
    bool key(int virtualKey, int modifiers = 0);
    // Types seen by the named item, in order.
    std::vector<std::wstring> seenBy(const wchar_t* name) const;
    int count(const wchar_t* name, const LxClassInfo* type) const;

    std::vector<SeenEvent> log;
    LxGraphicsScene* scene;
    RecordingWindow window;
    LxGraphicsView* view;
};
