/*
 * Builds the gallery's scroll page: a frame window at a fixed place on the screen, with a title
 * bar and an LxScrollArea whose content is a text document holding kDocument three times. The
 * document's text width and margins come from the constants in GalleryScroll.h, so the text wraps
 * inside the area. One static ScrollReporter watches the document's position and reaches the
 * vertical bar through the document's parent. The caller gets a window that is not shown yet, owns
 * it, and must show it.
 */
#include "GalleryScroll.h"

#include <cstdio>

#include "LxAnchors.h"
#include "LxFrameWindow.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxScrollArea.h"
#include "LxScrollBar.h"
#include "LxTextDocumentItem.h"
#include "LxTitleBar.h"

namespace {

// Nine paragraphs of Chinese and Latin text, each ending in a line feed; the page shows them three
// times over.
const wchar_t kDocument[] =
    L"\x6b22\x8fce\x4f7f\x7528 Zorvi \x8bed\x97f3\x3002This page scrolls a long document tha"
    L"t mixes Chinese and Latin text, so that line breaks fall both between words and betwee"
    L"n characters.\n"
    L"\x4e00\x3001\x6eda\x52a8\x533a\x57df\x53ea\x663e\x793a\x5185\x5bb9\x7684\x4e00\x90e8\x5206"
    L"\xff1a\x5f53\x5185\x5bb9\x6bd4\x533a\x57df\x9ad8\x65f6\xff0c\x53f3\x4fa7\x51fa\x73b0\x7ad6"
    L"\x76f4\x6eda\x52a8\x6761\xff1b\x6eda\x8f6e\x6bcf\x683c\x79fb\x52a8\x5341\x5206\x4e4b\x4e00"
    L"\xff0c\x70b9\x51fb\x6ed1\x9053\x5411\x70b9\x51fb\x5904\x79fb\x52a8\x4e00\x683c\xff0c\x62d6"
    L"\x52a8\x6ed1\x5757\x6309\x6bd4\x4f8b\x79fb\x52a8\x3002\n"
    L"Scroll areas clip their content. The vertical bar sits two pixels in from the right ed"
    L"ge, one pixel below the top and one above the bottom.\n"
    L"\x4e8c\x3001\x6587\x5b57\x6392\x7248\x6309\x5bbd\x5ea6\x65ad\x884c\xff1a\x82f1\x6587\x5728"
    L"\x7a7a\x683c\x5904\x65ad\x5f00\xff0c\x4e2d\x6587\x5728\x4efb\x610f\x4e24\x4e2a\x6c49\x5b57"
    L"\x4e4b\x95f4\x65ad\x5f00\xff0c\x6807\x70b9\x4e0d\x51fa\x73b0\x5728\x884c\x9996\x3002Th"
    L"e quick brown fox jumps over the lazy dog, \x654f\x6377\x7684\x68d5\x8272\x72d0\x72f8\x8df3"
    L"\x8fc7\x4e86\x61d2\x72d7\x3002\n"
    L"\x4e09\x3001\x6bcf\x6b21\x6eda\x52a8\x53ea\x91cd\x7ed8\x6eda\x52a8\x533a\x57df\x672c\x8eab"
    L"\xff0c\x7a97\x53e3\x7684\x5176\x4ed6\x90e8\x5206\x4fdd\x6301\x4e0d\x53d8\x3002Only the"
    L" lines that can be seen are drawn; the rest of the document waits below the fold.\n"
    L"\x56db\x3001Zorvi \x8bed\x97f3\x5ba2\x6237\x7aef\x63d0\x4f9b\x6e05\x6670\x7684\x591a\x4eba"
    L"\x901a\x8bdd\x3001\x9891\x9053\x7ba1\x7406\x548c\x597d\x53cb\x5217\x8868\x3002Voice ch"
    L"annels, friends and settings are one click away from the main window.\n"
    L"\x4e94\x3001\x5b89\x88c5\x7a0b\x5e8f\x4f1a\x628a\x5ba2\x6237\x7aef\x653e\x5230\x60a8\x9009"
    L"\x62e9\x7684\x6587\x4ef6\x5939\x4e2d\xff0c\x5e76\x521b\x5efa\x684c\x9762\x5feb\x6377\x65b9"
    L"\x5f0f\x548c\x5f00\x59cb\x83dc\x5355\x9879\x3002The installer puts the client into the"
    L" folder you choose and creates shortcuts.\n"
    L"\x516d\x3001\x5378\x8f7d\x7a0b\x5e8f\x4f1a\x5220\x9664\x5b83\x5b89\x88c5\x7684\x6587\x4ef6"
    L"\xff0c\x4f46\x4e0d\x4f1a\x5220\x9664\x60a8\x81ea\x5df1\x7684\x6587\x4ef6\x3002The unin"
    L"staller removes what was installed and nothing else.\n"
    L"\x4e03\x3001\x5982\x6709\x7591\x95ee\xff0c\x8bf7\x8bbf\x95ee\x5e2e\x52a9\x4e2d\x5fc3\x3002"
    L"Questions? The help centre answers most of them. \x611f\x8c22\x60a8\x7684\x8010\x5fc3\x9605"
    L"\x8bfb\xff0c\x795d\x60a8\x4f7f\x7528\x6109\x5feb\xff01\n";

// Prints the vertical bar's value whenever the document moves.
class ScrollReporter : public LxItemObserver {
public:
    // Constructed with Position, so it is notified when the observed item moves.
    ScrollReporter() : LxItemObserver(Position) {}
    void itemNotify(LxGraphicsItem* item, int, const LxVariant&, const LxVariant&) override
    {
        // Expects the observed item to sit directly under the scroll area. If its parent is
        // something else, or the area has no vertical bar, nothing is printed.
        auto* area = lx_cast<LxScrollArea>(item->parentItem());
        if (!area || !area->verticalBar())
            return;
        // Uses two decimals, the format that the scripts reading standard output expect.
        wprintf(L"scroll %.2f\n", area->verticalBar()->value());
        fflush(stdout);
    }
};

}  // namespace

LxFrameWindow* buildGalleryScrollPage()
{
    auto* frame = new LxFrameWindow();
    frame->setWindowTitle(L"lxgallery scroll");
    // Keeps the window at the fixed screen position set on the next line instead of centring it
    // when shown.
    frame->setCenterOnShow(false);
    frame->setWindowGeometry(kScrollPageX, kScrollPageY, kScrollPageWidth, kScrollPageHeight);
    new LxTitleBar(frame);

    auto* area = new LxScrollArea(frame);
    area->setObjectName(L"galleryScrollArea");
    area->setGeometry(kScrollAreaX, kScrollAreaY, kScrollAreaWidth, kScrollAreaHeight);
    auto* text = new LxTextDocumentItem();
    text->setObjectName(L"galleryDocument");
    text->setFont(LxFont(L"Microsoft YaHei", 12, 0, LxColor{51, 51, 51, 255}));
    // 280 - 8 - 16 = 256 px: 8 px of left margin and 16 px left free at the right side of the
    // area.
    text->setTextWidth(kScrollAreaWidth - kDocumentLeft - 16);
    LxString document;
    // Three copies of the nine paragraphs give a document tall enough to scroll.
    for (int copy = 0; copy < 3; ++copy)
        document += kDocument;
    text->setText(document);
    // The top and bottom margins both use kDocumentTop (6 px), as the header states.
    LxAnchors* margins = lxAnchors(text);
    margins->setLeftMargin(kDocumentLeft);
    margins->setTopMargin(kDocumentTop);
    margins->setBottomMargin(kDocumentTop);
    area->setContent(text);
    // Set after setContent, so this is the last x value written to the item, whatever position the
    // area gave it.
    text->setX(kDocumentLeft);
    // Static, so the observer lives until the program ends. Each page that is built adds this same
    // reporter to its own document.
    static ScrollReporter reporter;
    text->addObserver(&reporter);
    return frame;
}
