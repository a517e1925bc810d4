#include "WheelStep.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "LxAnchors.h"
#include "LxDefaultEventHandlers.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxGraphicsView.h"
#include "LxOffscreenLayer.h"
#include "LxPainter.h"
#include "LxScrollArea.h"
#include "LxScrollBar.h"
#include "LxTextDocumentItem.h"

namespace {

// The licence page: 523 x 342, the scroll area at (30, 50), as wide as the text with its margins.
constexpr int kPageWidth = 523, kPageHeight = 342;
constexpr double kAreaX = 30, kAreaY = 50, kAreaHeight = 200;
constexpr double kLeftMargin = 12, kRightMargin = 10;
constexpr int kSteps = 20;

// Stands in for the native window: keeps the rectangle the view asks to repaint.
class PageWindow : public LxViewWindow {
public:
    void setView(LxGraphicsView*) override {}
    void invalidate(const LxRect& rect) override { invalidated = invalidated.isEmpty() ? rect : invalidated.united(rect); }
    LxPoint clientSize() const override { return {kPageWidth, kPageHeight}; }
    void show(int, const LxRect&) override {}
    LxRect invalidated;
};

double now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct StepFigures {
    double bestMs = 1e300;
    double meanMs = 0.0;
    LxRect repainted;  // the union of every step's repaint
};

// Steps the wheel kSteps times towards the end and back, each step followed by the scene's
// repaint step and the view drawing the repainted part into the page's pixels.
StepFigures wheelSteps(LxGraphicsItem* content, double width)
{
    LxGraphicsScene scene;
    scene.setEventHandler(new LxDefaultSceneEventHandler());
    LxGraphicsView view(&scene);
    view.setEventHandler(new LxDefaultViewEventHandler());
    PageWindow window;
    view.setWindow(&window);
    view.setSceneRect({0, 0, kPageWidth, kPageHeight});
    view.setViewportRect({0, 0, kPageWidth, kPageHeight});

    auto* page = new LxGraphicsRectItem();
    page->setRect({0, 0, kPageWidth, kPageHeight});
    page->setColor({255, 255, 255, 255});
    scene.addItem(page);
    auto* area = new LxScrollArea(page);
    area->setGeometry(kAreaX, kAreaY, kLeftMargin + width + kRightMargin, kAreaHeight);
    area->setContent(content);
    lxAnchors(content)->setLeftMargin(kLeftMargin);
    lxAnchors(content)->setRightMargin(kRightMargin);
    content->setX(kLeftMargin);
    scene.setFocus(area, 0);

    LxOffscreenLayer pixels(kPageWidth, kPageHeight);
    {
        LxPainter painter(pixels);
        view.drawViewPort(painter, LxRectF());
    }
    scene.processUpdates();
    StepFigures figures;
    double total = 0.0;
    for (int i = 0; i < 2 * kSteps; ++i) {
        window.invalidated = LxRect();
        const double start = now();
        LxMouseWheelEvent wheel;
        wheel.delta = i < kSteps ? -120.0 : 120.0;  // towards the user first, then back
        view.sendEvent(&wheel);
        scene.processUpdates();
        const LxRect pending = view.pendingUpdateRect();
        if (!pending.isEmpty()) {
            LxPainter painter(pixels);
            view.drawViewPort(painter, LxRectF{double(pending.left), double(pending.top), double(pending.width()),
                                               double(pending.height())});
        }
        const double ms = (now() - start) * 1000.0;
        total += ms;
        figures.bestMs = std::min(figures.bestMs, ms);
        figures.repainted = figures.repainted.isEmpty() ? window.invalidated : figures.repainted.united(window.invalidated);
    }
    figures.meanMs = total / (2 * kSteps);
    view.setWindow(nullptr);
    delete page;
    return figures;
}

void report(const char* name, const StepFigures& f, double width)
{
    const LxRect area = LxRectF{kAreaX, kAreaY, kLeftMargin + width + kRightMargin, kAreaHeight}.toAlignedRect();
    const bool inside = !f.repainted.isEmpty() && f.repainted.united(area) == area;
    std::printf("wheel step, %s: mean %.2f ms, best %.2f ms; repainted (%d, %d)-(%d, %d) of the page %dx%d, %s\n", name,
                f.meanMs, f.bestMs, f.repainted.left, f.repainted.top, f.repainted.right, f.repainted.bottom, kPageWidth,
                kPageHeight, inside ? "inside the scroll area" : "OUTSIDE the scroll area");
}

}  // namespace

void benchWheelStep(const LxString& text, const LxFont& font, double width)
{
    // The toolkit's document view: laid out once, each step draws the lines that show.
    auto* document = new LxTextDocumentItem();
    document->setFont(font);
    document->setTextWidth(width);
    document->setText(text);
    report("document view", wheelSteps(document, width), width);

    // One word-wrapped text item, as wide as the text and as high as GDI+ measures it: each
    // repaint draws the whole text through GDI+, clipped.
    auto* simple = new LxGraphicsSimpleTextItem();
    simple->setFont(font);
    simple->setText(text);
    simple->setRect({0, 0, width, LxFont::measureText(text, font, width).height});
    simple->setFlag(LxGraphicsItem::ItemClipsToShape);
    report("word-wrapped text item", wheelSteps(simple, width), width);
}
