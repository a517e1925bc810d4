/*
 * Checks LxTextLayoutEngine against real GDI+ font measurements: line breaking with reflow, pieces
 * split by run and line, placement of single-line runs, hit testing, caret and selection geometry,
 * and painted output compared pixel by pixel. The TextLayoutTest fixture starts a GDI+ session for
 * each test. Its helpers measure strings through LxFont::measureText, fill a document with one
 * font and a reflow setting, and turn the lines from engine.layout back into strings. Expected
 * rectangles and positions are built from the same measurements. The painting tests draw into
 * offscreen layers, save PNGs, and count pixels that break the layout's rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "LxGdiplus.h"
#include "LxOffscreenLayer.h"
#include "LxPainter.h"
#include "LxTextDocument.h"
#include "LxTextLayoutEngine.h"
#include "TestSupport.h"

namespace {

using Engine = LxTextLayoutEngine;

// The test prefix maps the CJK families to WenQuanYi Micro Hei and Tahoma to DejaVu Sans.
const wchar_t* const kChinese = L"Microsoft YaHei";
const wchar_t* const kLatin = L"Tahoma";

class TextLayoutTest : public ::testing::Test {
protected:
    // Stops the test before any measurement if the GDI+ session did not start, since every
    // expected width below comes from LxFont::measureText.
    void SetUp() override { ASSERT_TRUE(m_gdiplus.started()); }

    // Expected geometry is derived from these same measurements, so the tests do not depend on
    // fixed pixel counts for a font.
    static double width(const wchar_t* text, const LxFont& font) { return LxFont::measureText(text, font).width; }
    static double height(const wchar_t* text, const LxFont& font) { return LxFont::measureText(text, font).height; }

    // Puts the whole text in format 0 with the given font, and sets text format 0's reflow flag,
    // which chooses between wrapped and single-line layout.
    static void fill(LxTextDocument& doc, const wchar_t* text, const LxFont& font, bool reflow)
    {
        doc.charFormat(0)->setFont(font);
        doc.textFormat(0)->setReflow(reflow);
        doc.insertText(text, -1);
    }

    // The text of each line, line feeds left out.
    static std::vector<std::wstring> lineTexts(const LxTextDocument& doc, const LxRectF& box)
    {
        // A fresh engine on every call, so two layouts of one document at different widths share
        // nothing.
        Engine engine;
        std::vector<Engine::Line> lines;
        std::vector<Engine::Piece> pieces;
        engine.layout(doc, box, lines, pieces);
        std::vector<std::wstring> texts;
        for (const Engine::Line& line : lines) {
            // The end index is exclusive, as the string constructor takes it; an empty paragraph
            // comes out as an empty string once its line feed is dropped.
            std::wstring text(doc.characters() + line.start, doc.characters() + line.end);
            if (!text.empty() && text.back() == L'\n')
                text.pop_back();
            texts.push_back(text);
        }
        return texts;
    }

private:
    // Lives as long as the fixture, so GDI+ stays up for the whole test body.
    LxGdiplusSession m_gdiplus;
};

bool inside(const LxRectF& r, double x, double y, double margin)
{
    // Half-open test against the rectangle grown by margin on every side; a negative margin
    // shrinks it, so -1.0 asks for a point well inside.
    return x >= r.x - margin && x < r.right() + margin && y >= r.y - margin && y < r.bottom() + margin;
}

}  // namespace

TEST_F(TextLayoutTest, ReflowBreaksLinesAtExactWidths)
{
    // The measures below come from the prefix's fonts.
    EXPECT_EQ(LxFont::resolvedFamilyName(LxFont(kChinese, 12)), LxString(L"WenQuanYi Micro Hei"));
    // Checking the resolved families first makes a missing font fail here rather than as odd line
    // breaks below.
    EXPECT_EQ(LxFont::resolvedFamilyName(LxFont(kLatin, 14)), LxString(L"DejaVu Sans"));
    // The box is exactly as wide as widthText measures; lines are the expected ones at that width,
    // and a quarter pixel less breaks the widest line earlier (when exact).
    const struct {
        const char* name;
        const wchar_t* family;
        double size;
        const wchar_t* text;
        const wchar_t* widthText;
        std::vector<std::wstring> lines;
        bool exact;
    } rows[] = {
        {"Latin words", kLatin, 14, L"The quick brown fox jumps", L"The quick brown",
         {L"The quick brown ", L"fox jumps"}, true},
        {"Chinese characters", kChinese, 12, L"\x6b22\x8fce\x4f7f\x7528\x8bed\x97f3\x5b89\x88c5\x7a0b\x5e8f",
         L"\x6b22\x8fce\x4f7f\x7528",
         {L"\x6b22\x8fce\x4f7f\x7528", L"\x8bed\x97f3\x5b89\x88c5", L"\x7a0b\x5e8f"}, true},
        {"Latin then Chinese", kChinese, 12, L"Zorvi\x8bed\x97f3\x5ba2\x6237\x7aef setup", L"Zorvi\x8bed\x97f3",
         {L"Zorvi\x8bed\x97f3", L"\x5ba2\x6237\x7aef ", L"setup"}, true},
        {"a word wider than the box", kLatin, 14, L"aaaaaaaaaaaaaaaa", L"aaaaaaaa", {L"aaaaaaaa", L"aaaaaaaa"},
         true},
        {"line feeds and an empty line", kChinese, 12, L"ab\n\ncd\n", L"ab", {L"ab", L"", L"cd", L""}, true},
        {"a comma never starts a line", kChinese, 12,
         L"\x5b89\x88c5\x5b8c\x6210\xff0c\x8c22\x8c22\x4f7f\x7528", L"\x5b89\x88c5\x5b8c\x6210",
         {L"\x5b89\x88c5\x5b8c", L"\x6210\xff0c\x8c22\x8c22", L"\x4f7f\x7528"}, false},
    };
    // Row notes: sixteen a's wider than the box are cut where eight fit; the final line feed in
    // ab\n\ncd\n yields an empty last line; the blank after brown stays at the end of the first
    // line.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LxFont font(row.family, row.size);
        LxTextDocument doc;
        fill(doc, row.text, font, true);
        const double w = width(row.widthText, font);
        // The box sits at (5, 7) and is exactly w wide; a height of 300 is large enough that it
        // never limits the lines.
        const LxRectF box{5.0, 7.0, w, 300.0};
        const std::vector<std::wstring> lines = lineTexts(doc, box);
        EXPECT_EQ(lines, row.lines);
        // Every line fits, blanks at its end not counted.
        for (std::wstring line : lines) {
            // Trailing blanks may hang past the box, so they are trimmed before the width check.
            while (!line.empty() && line.back() == L' ')
                line.pop_back();
            EXPECT_LE(width(line.c_str(), font), w) << std::string(line.begin(), line.end());
        }
        // For exact rows, a quarter pixel less must change the breaks, which shows the box width
        // was the deciding limit; the comma row is not exact because keeping the comma off a line
        // start moves one character down, so its lines need not fill the box.
        if (row.exact) {
            EXPECT_NE(lineTexts(doc, LxRectF{5.0, 7.0, w - 0.25, 300.0}), row.lines);
        }
    }
}

TEST_F(TextLayoutTest, ReflowedPiecesFollowRunsAndLines)
{
    // "Zorvi " in format 0, "安装程序" in a larger format 1, " setup" in format 0 again.
    const LxFont small(kChinese, 12);
    const LxFont large(kChinese, 16);
    LxTextDocument doc;
    fill(doc, L"Zorvi \x5b89\x88c5\x7a0b\x5e8f setup", small, true);
    // Characters 6..10 take the large format: the four Chinese characters plus the blank at 10, so
    // that blank goes with piece 1.
    doc.setCharFormat(6, 11, doc.addCharFormat(new LxCharFormat(large)));
    const double w = width(L"Zorvi ", small) + width(L"\x5b89\x88c5\x7a0b\x5e8f", large);
    const LxRectF box{10.0, 20.0, w, 200.0};

    Engine engine;
    std::vector<Engine::Line> lines;
    std::vector<Engine::Piece> pieces;
    engine.layout(doc, box, lines, pieces);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(pieces.size(), 3u);
    // A line is as tall as its tallest piece: both first-line pieces get the large font's height,
    // while the second line, all small, gets the small height.
    const double lineHeight = height(L"\x5b89", large);
    EXPECT_EQ(pieces[0].text, LxString(L"Zorvi "));
    EXPECT_EQ(pieces[0].rect, (LxRectF{10.0, 20.0, width(L"Zorvi ", small), lineHeight}));
    EXPECT_EQ(pieces[1].text, LxString(L"\x5b89\x88c5\x7a0b\x5e8f "));
    EXPECT_EQ(pieces[1].format, 1);
    EXPECT_EQ(pieces[1].rect,
              (LxRectF{10.0 + width(L"Zorvi ", small), 20.0, width(L"\x5b89\x88c5\x7a0b\x5e8f ", large), lineHeight}));
    EXPECT_EQ(pieces[2].text, LxString(L"setup"));
    EXPECT_EQ(pieces[2].rect, (LxRectF{10.0, 20.0 + lineHeight, width(L"setup", small), height(L"setup", small)}));

    LxRectF bound;
    EXPECT_TRUE(engine.boundingRect(doc, box, bound));
    // The bound starts at the box's top-left and reaches piece 1's right end, hanging blank
    // included, and piece 2's bottom.
    EXPECT_EQ(bound, (LxRectF{10.0, 20.0, pieces[1].rect.right() - 10.0, pieces[2].rect.bottom() - 20.0}));
}

TEST_F(TextLayoutTest, SingleLineRunsAreNeverBroken)
{
    // Runs "abc" and "def" of format 0 and 1: the first run ends beyond the box, so the second
    // starts a new line; neither is broken.
    const LxFont font(kLatin, 14);
    LxTextDocument doc;
    fill(doc, L"abcdef", font, false);
    doc.setCharFormat(3, 6, doc.addCharFormat(new LxCharFormat(LxFont(kLatin, 20))));
    Engine engine;
    LxList<LxString> texts;
    LxList<LxRectF> rects;
    LxList<LxCharFormat*> formats;
    // One pixel narrower than abc, so abc already overflows; without reflow it is still placed
    // whole at (4, 6).
    const LxRectF narrow{4.0, 6.0, width(L"abc", font) - 1.0, 30.0};
    EXPECT_TRUE(engine.layoutRuns(doc, narrow, texts, rects, formats));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.at(0), LxString(L"abc"));
    EXPECT_EQ(texts.at(1), LxString(L"def"));
    EXPECT_EQ(formats.at(1), doc.charFormat(1));
    EXPECT_EQ(rects.at(0), (LxRectF{4.0, 6.0, width(L"abc", font), height(L"abc", font)}));
    // The second run goes below the first, one abc height down, at the box's left edge.
    EXPECT_EQ(rects.at(1), (LxRectF{4.0, 6.0 + height(L"abc", font), width(L"def", LxFont(kLatin, 20)),
                                    height(L"def", LxFont(kLatin, 20))}));

    // In a wide box both stay on one line; an empty document has no runs.
    LxList<LxString> wideTexts;
    LxList<LxRectF> wideRects;
    LxList<LxCharFormat*> wideFormats;
    // 500 pixels fit both runs, so def follows abc on the same line.
    engine.layoutRuns(doc, LxRectF{4.0, 6.0, 500.0, 30.0}, wideTexts, wideRects, wideFormats);
    ASSERT_EQ(wideRects.size(), 2u);
    EXPECT_EQ(wideRects.at(1).x, 4.0 + width(L"abc", font));
    EXPECT_EQ(wideRects.at(1).y, 6.0);

    LxTextDocument empty;
    LxList<LxString> none;
    LxList<LxRectF> noRects;
    LxList<LxCharFormat*> noFormats;
    // An empty document lays out successfully with no runs, and boundingRect overwrites the
    // rectangle it is given with an empty one.
    EXPECT_TRUE(engine.layoutRuns(empty, narrow, none, noRects, noFormats));
    EXPECT_TRUE(none.isEmpty());
    LxRectF bound{1, 2, 3, 4};
    EXPECT_TRUE(engine.boundingRect(empty, narrow, bound));
    EXPECT_TRUE(bound.isEmpty());
}

TEST_F(TextLayoutTest, HitTestsAtBothEndsAndBetweenLatinAndChinese)
{
    // "ab安装" with its top-left corner at (10, 5): a character is hit up to 2 pixels before its
    // measured right end.
    const LxFont font(kChinese, 12);
    LxTextDocument doc;
    fill(doc, L"ab\x5b89\x88c5", font, false);
    const double x0 = 10.0;
    const double a = width(L"a", font);
    const double ab = width(L"ab", font);
    const double abC = width(L"ab\x5b89", font);
    const double all = width(L"ab\x5b89\x88c5", font);
    const struct {
        const char* name;
        double x;
        int position;
    } rows[] = {
        {"left of the text", 0.0, 0},
        {"at the start", x0, 0},
        {"end of a", x0 + a - 2.0, 0},
        {"just past a", x0 + a - 1.5, 1},
        {"end of b", x0 + ab - 2.0, 1},
        {"between b and the first Chinese character", x0 + ab - 1.5, 2},
        {"between the Chinese characters", x0 + abC - 1.5, 3},
        {"end of the last character", x0 + all - 2.0, 3},
        {"right of the last character", x0 + all - 1.5, 4},
        {"far right", 1000.0, 4},
    };
    // Rows trace the 2-pixel rule: with a the width of a, x0 + a - 2 still maps to 0 and x0 + a -
    // 1.5 maps to 1; a point left of the text gives 0 and one far right gives the length, 4.
    Engine engine;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(engine.hitTest(doc, LxPointF{x0, 5.0}, LxPointF{row.x, 9.0}), row.position);
    }

    // A second run continues where the first one ends.
    const LxFont large(kChinese, 20);
    // Restyling the Chinese characters in a larger font moves the boundary after the first of them
    // to x0 + ab plus its large width; the same rule holds there, so 2.5 before it gives 2 and 1.5
    // before it gives 3.
    doc.setCharFormat(2, 4, doc.addCharFormat(new LxCharFormat(large)));
    const double second = x0 + ab + width(L"\x5b89", large);
    EXPECT_EQ(engine.hitTest(doc, LxPointF{x0, 5.0}, LxPointF{second - 2.5, 9.0}), 2);
    EXPECT_EQ(engine.hitTest(doc, LxPointF{x0, 5.0}, LxPointF{second - 1.5, 9.0}), 3);

    LxTextDocument empty;
    // An empty document gives position 0 wherever the point is.
    EXPECT_EQ(engine.hitTest(empty, LxPointF{x0, 5.0}, LxPointF{50.0, 9.0}), 0);
}

TEST_F(TextLayoutTest, ReflowedHitTestsFindTheLineFirst)
{
    // Lines "The quick brown " and "fox jumps".
    const LxFont font(kLatin, 14);
    LxTextDocument doc;
    fill(doc, L"The quick brown fox jumps", font, true);
    const LxRectF box{5.0, 7.0, width(L"The quick brown", font), 300.0};
    const double lineHeight = height(L"The", font);
    Engine engine;
    const struct {
        const char* name;
        LxPointF point;
        int position;
    } rows[] = {
        {"above the text, far left", {0.0, -20.0}, 0},
        {"first line, right of its end", {400.0, 10.0}, 15},
        {"second line start", {5.0, 7.0 + lineHeight + 1.0}, 16},
        {"second line, inside fox", {5.0 + width(L"f", font) - 1.5, 7.0 + lineHeight + 1.0}, 17},
        {"below the text, far right", {400.0, 250.0}, 25},
    };
    // The line is chosen by y before x: a point above the text falls on the first line and one
    // below falls on the last. Right of the first line gives 15, the index of its trailing blank,
    // rather than 16, so the result stays on that line; 16 is reached at the second line's left
    // edge.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(engine.hitTest(doc, box, row.point), row.position);
    }
}

TEST_F(TextLayoutTest, CaretsAndSelections)
{
    const LxFont font(kChinese, 12);
    LxTextDocument doc;
    fill(doc, L"ab\x5b89\x88c5", font, false);
    const LxRectF box{10.2, 5.4, 200.0, 24.0};
    Engine engine;
    const double h = height(L"ab", font);
    const struct {
        int position;
        LxPointF top;
        LxPointF bottom;
    } rows[] = {
        {0, {11.0, 5.0}, {11.0, 29.0}},
        {2, {10.2 + width(L"ab", font) - 2.0, 5.4}, {10.2 + width(L"ab", font) - 2.0, 5.4 + h}},
        {4, {10.2 + width(L"ab\x5b89\x88c5", font) - 3.0, 5.4}, {10.2 + width(L"ab\x5b89\x88c5", font) - 3.0, 5.4 + h}},
    };
    // At position 0 the caret snaps to whole pixels, x 11 for a box at 10.2, and spans the box's
    // full height from 5 to 29; at 2 it stands 2 pixels left of the measured end of ab, at 4 it
    // stands 3 pixels left of the text's end, and both span one text height from the box top.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        doc.cursor().setPosition(row.position);
        LxPointF top, bottom;
        EXPECT_TRUE(engine.caretLine(doc, box, top, bottom));
        EXPECT_EQ(top, row.top);
        EXPECT_EQ(bottom, row.bottom);
    }

    // Caret 4, anchor 2: one rectangle from the anchor's caret line to the caret's.
    doc.cursor().setPosition(4);
    doc.anchor().setPosition(2);
    LxList<LxRectF> rects;
    EXPECT_TRUE(engine.selectionRects(doc, box, rects));
    ASSERT_EQ(rects.size(), 1u);
    const double left = rows[1].top.x;
    // The left edge is the caret x at 2 and the right edge the caret x at 4; width and height each
    // gain one pixel.
    EXPECT_EQ(rects.at(0), (LxRectF{left, 5.4, rows[2].top.x - left + 1.0, h + 1.0}));
    // Swapped ends give the same rectangle; equal ends give none.
    doc.cursor().setPosition(2);
    doc.anchor().setPosition(4);
    LxList<LxRectF> swapped;
    EXPECT_TRUE(engine.selectionRects(doc, box, swapped));
    ASSERT_EQ(swapped.size(), 1u);
    EXPECT_EQ(swapped.at(0), rects.at(0));
    doc.anchor().setPosition(2);
    LxList<LxRectF> none;
    // With both ends at 2 the call returns false and adds nothing.
    EXPECT_FALSE(engine.selectionRects(doc, box, none));
    EXPECT_TRUE(none.isEmpty());

    // Reflowed over two lines: a caret at the second line's start stands at the box's left edge,
    // and a selection across the break gives one rectangle per line.
    LxTextDocument para;
    fill(para, L"The quick brown fox jumps", LxFont(kLatin, 14), true);
    const LxFont latin(kLatin, 14);
    const LxRectF paraBox{5.0, 7.0, width(L"The quick brown", latin), 300.0};
    const double lineHeight = height(L"The", latin);
    para.cursor().setPosition(16);
    LxPointF top, bottom;
    // At the start of the second reflowed line the caret x is 6, one pixel right of the box edge,
    // and the caret spans that line's height.
    EXPECT_TRUE(engine.caretLine(para, paraBox, top, bottom));
    EXPECT_EQ(top, (LxPointF{6.0, 7.0 + lineHeight}));
    EXPECT_EQ(bottom, (LxPointF{6.0, 7.0 + 2 * lineHeight}));
    para.anchor().setPosition(10);
    para.cursor().setPosition(19);
    LxList<LxRectF> twoLines;
    EXPECT_TRUE(engine.selectionRects(para, paraBox, twoLines));
    ASSERT_EQ(twoLines.size(), 2u);
    // Anchor 10 to caret 19 crosses the break at 16: the first rectangle runs from the caret x at
    // 10 to the caret x at the end of the first line, and the second from x 6 to the caret x at
    // 19, 2 pixels before the end of fox; each is one pixel wider than that span.
    const double brown = 5.0 + width(L"The quick ", latin) - 2.0;
    EXPECT_EQ(twoLines.at(0), (LxRectF{brown, 7.0, 5.0 + width(L"The quick brown ", latin) - 2.0 - brown + 1.0,
                                       lineHeight}));
    EXPECT_EQ(twoLines.at(1), (LxRectF{6.0, 7.0 + lineHeight, width(L"fox", latin) - 2.0 - 1.0 + 1.0, lineHeight}));
}

TEST_F(TextLayoutTest, PaintedParagraphMatchesItsLayout)
{
    // A reflowed paragraph in three runs (grey, red, grey), drawn on white; the red run selected.
    const LxColor grey{51, 51, 51, 255};
    const LxColor red{200, 0, 0, 255};
    LxTextDocument doc;
    fill(doc,
         L"Zorvi \x8bed\x97f3\x5b89\x88c5\x7a0b\x5e8f will install the client. \x8bf7\x9605\x8bfb"
         L"\x8bb8\x53ef\x534f\x8bae and press install.",
         LxFont(kChinese, 14, 0, grey), true);
    const int redStart = 13;  // "will install"
    const int redEnd = 25;
    doc.setCharFormat(redStart, redEnd, doc.addCharFormat(new LxCharFormat(LxFont(kChinese, 14, 0, red))));
    doc.anchor().setPosition(redStart);
    doc.cursor().setPosition(redEnd);
    const LxRectF box{10.0, 10.0, 200.0, 140.0};
    Engine engine;
    std::vector<Engine::Line> lines;
    std::vector<Engine::Piece> pieces;
    engine.layout(doc, box, lines, pieces);
    // At least three lines, so the red run and its selection are checked beyond the first line.
    ASSERT_GE(lines.size(), 3u);

    const int w = 240;
    const int h = 160;
    LxOffscreenLayer plain(w, h);
    LxOffscreenLayer selected(w, h);
    ASSERT_TRUE(plain.isValid());
    ASSERT_TRUE(selected.isValid());
    {
        LxPainter painter(plain);
        painter.fillRect(LxRectF{0, 0, double(w), double(h)}, LxColor{255, 255, 255, 255});
        engine.drawRuns(painter, doc, box);
    }
    // A translucent blue with alpha 64: over white it blends to about 255 - 64 = 191 for red and
    // green, and to 191 + 151 * 64 / 255, about 229, for blue, the values checked at the end.
    const LxColor selection{0, 0, 151, 64};
    {
        LxPainter painter(selected);
        painter.fillRect(LxRectF{0, 0, double(w), double(h)}, LxColor{255, 255, 255, 255});
        engine.drawRuns(painter, doc, box);
        engine.drawSelection(painter, doc, box, selection);
    }
    const std::wstring folder = test::binFolder() + L"..\\";
    // The PNGs go to the parent of test::binFolder() for viewing; the checks below read the
    // layers, not the files.
    EXPECT_TRUE(plain.savePng((folder + L"text-paragraph.png").c_str()));
    EXPECT_TRUE(selected.savePng((folder + L"text-paragraph-selected.png").c_str()));

    LxList<LxRectF> selectionRects;
    ASSERT_TRUE(engine.selectionRects(doc, box, selectionRects));
    std::vector<int> inkPerPiece(pieces.size(), 0);
    int strayInk = 0;
    int strayRed = 0;
    int strayTint = 0;
    int tinted = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const LxColor p = plain.pixel(x, y);
            // Ink is any channel under 200, and red ink is a red channel more than 60 above green;
            // pixel centres are sampled at +0.5.
            const bool ink = p.r < 200 || p.g < 200 || p.b < 200;
            const bool redInk = p.r > p.g + 60;
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            int piece = -1;
            // Takes the first piece whose rectangle holds the centre, with no margin.
            for (std::size_t i = 0; i < pieces.size() && piece < 0; ++i) {
                if (inside(pieces[i].rect, cx, cy, 0.0))
                    piece = static_cast<int>(i);
            }
            if (ink && piece >= 0)
                ++inkPerPiece[static_cast<std::size_t>(piece)];
            // Glyphs stay inside their line boxes (anti-aliasing may touch the next pixel).
            if (ink && piece < 0) {
                bool nearPiece = false;
                for (const Engine::Piece& q : pieces)
                    nearPiece = nearPiece || inside(q.rect, cx, cy, 1.0);
                strayInk += !nearPiece;
            }
            // Red ink must lie within one pixel of a piece that falls entirely inside [redStart,
            // redEnd).
            if (redInk) {
                bool inRed = false;
                for (const Engine::Piece& q : pieces)
                    inRed = inRed || (q.start >= redStart && q.end <= redEnd && inside(q.rect, cx, cy, 1.0));
                strayRed += !inRed;
            }
            // The selection changes exactly the pixels of its rectangles.
            const LxColor s = selected.pixel(x, y);
            bool nearSelection = false;
            bool withinSelection = false;
            for (const LxRectF& r : selectionRects) {
                nearSelection = nearSelection || inside(r, cx, cy, 1.0);
                withinSelection = withinSelection || inside(r, cx, cy, -1.0);
            }
            // A pixel changed by the selection must lie within one pixel of a selection rectangle,
            // and a blank pixel more than one pixel inside a rectangle must have changed.
            if (s != p) {
                ++tinted;
                strayTint += !nearSelection;
            } else if (withinSelection && !ink) {
                ++strayTint;
            }
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::wstring text = pieces[i].text.c_str();
        // Only pieces holding a non-blank character must show more than 10 ink pixels; all-blank
        // pieces may draw nothing.
        if (text.find_first_not_of(L' ') != std::wstring::npos) {
            EXPECT_GT(inkPerPiece[i], 10) << "piece " << i << " draws nothing";
        }
    }
    EXPECT_EQ(strayInk, 0);
    EXPECT_EQ(strayRed, 0);
    EXPECT_EQ(strayTint, 0);
    EXPECT_GT(tinted, 100);

    // The selection covers the red run's pieces only: each rectangle lies on a red piece's line,
    // within the red piece's horizontal extent (the caret shift aside).
    ASSERT_FALSE(selectionRects.isEmpty());
    for (const LxRectF& r : selectionRects) {
        bool matched = false;
        for (const Engine::Piece& q : pieces) {
            // Rows are matched by y with lxFuzzyEqual; horizontally the rectangle may start 2
            // pixels left of the piece, the caret shift, and end one pixel past it.
            if (q.start >= redStart && q.end <= redEnd && lxFuzzyEqual(q.rect.y, r.y))
                matched = matched || (r.x >= q.rect.x - 2.0 && r.right() <= q.rect.right() + 1.0);
        }
        EXPECT_TRUE(matched) << r.x << "," << r.y;
    }
    // Background inside the selection is white under the selection colour.
    const LxRectF& first = selectionRects.at(0);
    // One pixel inside the first rectangle's top-left corner, where the plain image should show
    // only background.
    const int sx = static_cast<int>(first.x) + 1;
    const int sy = static_cast<int>(first.y) + 1;
    EXPECT_TRUE(plain.pixel(sx, sy) == (LxColor{255, 255, 255, 255}));
    const LxColor under = selected.pixel(sx, sy);
    EXPECT_NEAR(under.r, 191, 3);
    EXPECT_NEAR(under.g, 191, 3);
    EXPECT_NEAR(under.b, 229, 3);
}

TEST_F(TextLayoutTest, StackedLinesDrawnAtOnceMatchLinesDrawnOneByOne)
{
    // A long reflowed text in one format, with an empty paragraph, Latin and Chinese lines: drawn
    // by the engine (which hands stacked lines to GDI+ as one text) and piece by piece.
    const LxFont font(kChinese, 12, 0, LxColor{51, 51, 51, 255});
    LxTextDocument doc;
    std::wstring text;
    // Four copies, each ending in two line feeds, give empty paragraphs between them and enough
    // text for at least 15 lines at a width of 230.
    for (int i = 0; i < 4; ++i)
        text += L"Zorvi \x8bed\x97f3\x5b89\x88c5\x7a0b\x5e8f will install the client into the folder you choose. "
                L"\x8bf7\x9605\x8bfb\x8bb8\x53ef\x534f\x8bae\xff0c\x7136\x540e\x70b9\x51fb\x5b89\x88c5\x3002\n\n";
    fill(doc, text.c_str(), font, true);
    // With a height of 0 the lines are still produced, and their y values, not the box height, set
    // the image size below.
    const LxRectF box{6.0, 4.0, 230.0, 0.0};
    Engine engine;
    std::vector<Engine::Line> lines;
    std::vector<Engine::Piece> pieces;
    engine.layout(doc, box, lines, pieces);
    ASSERT_GE(lines.size(), 15u);

    const int w = 260;
    // The image ends 8 pixels below the last line's bottom.
    const int h = static_cast<int>(lines.back().y + lines.back().height) + 8;
    LxOffscreenLayer batched(w, h);
    LxOffscreenLayer single(w, h);
    ASSERT_TRUE(batched.isValid() && single.isValid());
    {
        LxPainter painter(batched);
        painter.fillRect(LxRectF{0, 0, double(w), double(h)}, LxColor{255, 255, 255, 255});
        engine.drawRuns(painter, doc, box);
    }
    {
        LxPainter painter(single);
        painter.fillRect(LxRectF{0, 0, double(w), double(h)}, LxColor{255, 255, 255, 255});
        // The reference draws every piece on its own with its own format; the batched drawing must
        // match it pixel for pixel.
        for (const Engine::Piece& piece : pieces)
            doc.charFormat(piece.format)->draw(painter, piece.text, piece.rect);
    }
    const std::wstring folder = test::binFolder() + L"..\\";
    EXPECT_TRUE(batched.savePng((folder + L"text-stacked-lines.png").c_str()));
    EXPECT_TRUE(single.savePng((folder + L"text-stacked-lines-single.png").c_str()));

    int ink = 0;
    int different = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const LxColor a = batched.pixel(x, y);
            const LxColor b = single.pixel(x, y);
            // Ink is counted on the reference, so two blank images cannot pass by matching each
            // other.
            ink += (b.r < 200);
            different += !(a == b);
        }
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(different, 0);

    // A part of the lines draws exactly those lines.
    LxOffscreenLayer part(w, h);
    {
        LxPainter painter(part);
        painter.fillRect(LxRectF{0, 0, double(w), double(h)}, LxColor{255, 255, 255, 255});
        Engine::drawLines(painter, doc, lines, pieces, 3, 7);
    }
    const double top = lines[3].y;
    const double bottom = lines[6].y + lines[6].height;
    int outside = 0;
    int missing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const LxColor p = part.pixel(x, y);
            const bool within = y + 0.5 >= top && y + 0.5 < bottom;
            // Inside the band every pixel must equal the reference; outside it, every pixel must
            // keep a red channel of at least 250.
            if (within)
                missing += !(p == single.pixel(x, y));
            else
                outside += (p.r < 250);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(missing, 0);
}
