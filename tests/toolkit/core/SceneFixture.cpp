/*
 * Builds the scene fixture and the probe handler its items use. Each probe logs every event it
 * handles into the fixture's shared log, then accepts the event if its class is listed in accepts,
 * and otherwise passes it to the default item handler. The fixture owns a scene that deletes its
 * top-level items, plus a 400 by 300 view over it drawn into the recording window; the view is
 * deleted before the scene. seenBy and count read the log back by item name.
 */
#include "SceneFixture.h"

void ProbeHandler::handle(LxEvent* event)
{
    SeenEvent seen;
    seen.item = owner()->objectName().c_str();
    seen.type = event->classInfo()->className();
    // Only mouse events carry an item position; other events keep the default itemPos.
    if (auto* mouse = lx_cast<LxMouseEvent>(event))
        seen.itemPos = mouse->mouse.itemPos;
    m_log->push_back(seen);
    // Matches on the exact class info, so a subclass of a listed class is not accepted by this
    // loop.
    for (const LxClassInfo* type : accepts)
        if (event->type() == type)
            event->accept();
    // Accepted events skip the default handling and the rest get it; the log holds both kinds
    // either way.
    if (!event->isAccepted())
        LxDefaultItemEventHandler::handle(event);
}

SceneTest::SceneTest()
{
    scene = new LxGraphicsScene();
    scene->setEventHandler(new LxDefaultSceneEventHandler());
    scene->setFlag(LxGraphicsScene::OwnsTopLevelItems);
    view = new LxGraphicsView(scene, nullptr, &window);
    view->setEventHandler(new LxDefaultViewEventHandler());
    view->setGeometry({0, 0, 400, 300});
}

SceneTest::~SceneTest()
{
    delete view;
    delete scene;
}

LxGraphicsItem* SceneTest::probe(const wchar_t* name, LxGraphicsItem* parent, double x, double y, double w, double h)
{
    // A top-level item is given the scene directly, while a child gets no scene and joins through
    // its parent.
    auto* item = new LxGraphicsItem(parent, parent ? nullptr : scene);
    item->setObjectName(name);
    item->setGeometry(x, y, w, h);
    item->setEventHandler(new ProbeHandler(item, &log));
    // 1 is the same button value that mouse() sends by default.
    item->setAcceptedMouseButtons(1);
    return item;
}

LxGraphicsItem* SceneTest::button(const wchar_t* name, LxGraphicsItem* parent, double x, double y, double w, double h)
{
    LxGraphicsItem* item = probe(name, parent, x, y, w, h);
    item->setFlag(LxGraphicsItem::ItemIsFocusable | LxGraphicsItem::ItemAcceptsHover
                  | LxGraphicsItem::ItemStopsClickFocus | LxGraphicsItem::ItemStopsHitTest);
    item->setFocusPolicy(3);
    return item;
}

bool SceneTest::key(int virtualKey, int modifiers)
{
    LxKeyDownEvent event;
    event.virtualKey = virtualKey;
    event.setModifiers(modifiers);
    return view->sendEvent(&event);
}

std::vector<std::wstring> SceneTest::seenBy(const wchar_t* name) const
{
    std::vector<std::wstring> types;
    for (const SeenEvent& seen : log)
        if (seen.item == name)
            types.push_back(seen.type);
    return types;
}

int SceneTest::count(const wchar_t* name, const LxClassInfo* type) const
{
    int n = 0;
    for (const SeenEvent& seen : log)
        n += seen.item == name && seen.type == type->className();
    return n;
}
