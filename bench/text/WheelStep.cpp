#include "WheelStep.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "LxAnchors.h"
#include "LxDefaultEventHandlers.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsRectItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxGraphicsView.h"
#include "LxOffscreenLayer.h"
#include "LxPainter.h"
#include "LxScrollArea.h"
#include "LxScrollBar.h"
#include "LxTextDocumentItem.h"
#include "LxTimer.h"

namespace {

// The licence page: 523 x 342, the scroll area at (30, 50), as wide as the text with its margins.
constexpr int kPageWidth = 523, kPageHeight = 342;
constexpr double kAreaX = 30, kAreaY = 50, kAreaHeight = 200;
constexpr double kLeftMargin = 12, kRightMargin = 10;
// Ten notches of 0.1 go from the start to the end; a round goes there and back.
constexpr int kSteps = 10;
constexpr int kRounds = 5;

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
    double bestMs = 0.0;
    double medianMs = 0.0;
    LxRect repainted;  // the union of every step's repaint
};

// Steps the wheel from the start to the end and back, kRounds times, each step followed by the scene's
// repaint step and the view drawing the repainted part into the page's pixels.
// With otherTimer, a long timer runs meanwhile, as a caret or an animation would: the timer service
// then keeps its window while the scene's repaint timer stops and starts.
StepFigures wheelSteps(LxGraphicsItem* content, double width, bool otherTimer)
{
    LxTimer other;
    if (otherTimer)
        other.start(1000000);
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
    area->background()->setVisible(false);  // as on the licence page, inside its own frame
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
    std::vector<double> times;
    for (int i = 0; i < 2 * kSteps * kRounds; ++i) {
        window.invalidated = LxRect();
        const double start = now();
        LxMouseWheelEvent wheel;
        wheel.delta = i % (2 * kSteps) < kSteps ? -120.0 : 120.0;  // towards the user first, then back
        view.sendEvent(&wheel);
        scene.processUpdates();
        const LxRect pending = view.pendingUpdateRect();
        if (!pending.isEmpty()) {
            LxPainter painter(pixels);
            view.drawViewPort(painter, LxRectF{double(pending.left), double(pending.top), double(pending.width()),
                                               double(pending.height())});
        }
        const double ms = (now() - start) * 1000.0;
        times.push_back(ms);
        figures.repainted = figures.repainted.isEmpty() ? window.invalidated : figures.repainted.united(window.invalidated);
    }
    std::sort(times.begin(), times.end());
    figures.bestMs = times.front();
    figures.medianMs = times[times.size() / 2];
    view.setWindow(nullptr);
    delete page;
    return figures;
}

void report(const char* name, const StepFigures& f, double width)
{
    const LxRect area = LxRectF{kAreaX, kAreaY, kLeftMargin + width + kRightMargin, kAreaHeight}.toAlignedRect();
    const bool inside = !f.repainted.isEmpty() && f.repainted.united(area) == area;
    std::printf("wheel step, %s: median %.2f ms, best %.2f ms; repainted (%d, %d)-(%d, %d) of the page %dx%d, %s\n", name,
                f.medianMs, f.bestMs, f.repainted.left, f.repainted.top, f.repainted.right, f.repainted.bottom, kPageWidth,
                kPageHeight, inside ? "inside the scroll area" : "OUTSIDE the scroll area");
}

}  // namespace

void benchWheelStep(const LxString& text, const LxFont& font, double width)
{
    // The toolkit's document view: laid out once, each step draws the lines that show.
    for (int otherTimer = 0; otherTimer < 2; ++otherTimer) {
        auto* document = new LxTextDocumentItem();
        document->setFont(font);
        document->setTextWidth(width);
        document->setText(text);
        report(otherTimer ? "document view, another timer running" : "document view", wheelSteps(document, width, otherTimer != 0),
               width);
    }

    // One word-wrapped text item, as wide as the text and as high as GDI+ measures it: each
    // repaint draws the whole text through GDI+, clipped.
    auto* simple = new LxGraphicsSimpleTextItem();
    simple->setFont(font);
    simple->setText(text);
    simple->setRect({0, 0, width, LxFont::measureText(text, font, width).height});
    simple->setFlag(LxGraphicsItem::ItemClipsToShape);
    report("word-wrapped text item", wheelSteps(simple, width, false), width);
}
