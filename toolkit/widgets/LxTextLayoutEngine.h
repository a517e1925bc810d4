#pragma once
// LxTextLayoutEngine turns a document into drawable pieces inside a layout box, finds the
// character under a point and computes caret lines and selection rectangles. It keeps nothing
// between calls: every request measures the document again (GDI+ must be running).
//
// Two ways of laying out, chosen by text format 0's reflow flag:
// - single line (reflow off, the edit fields): each run is one piece, placed one after another;
//   a run that ends beyond the box width sends the next run to a new line. Runs are never broken.
// - reflowed (reflow on): lines are broken to the box width. A line ends after a line feed, else
//   at the last break opportunity whose text (blanks at the end of the line not counted) still
//   fits: after blanks and tabs, and before and after CJK characters. A word wider than the box
//   is broken between characters; every line holds at least one character. Each piece is the part
//   of one run on one line; a line is as high as its highest piece.
//
//     LxTextLayoutEngine engine;
//     LxList<LxString> texts; LxList<LxRectF> rects; LxList<LxCharFormat*> formats;
//     engine.layoutRuns(doc, LxRectF{0, 0, 300, 200}, texts, rects, formats);
//
// Carets are vertical lines at the measured end of the text before the position, 2 pixels to the
// left (3 at the end of the text) to sit in the measure's padding; a caret at the start of a line
// stands 1 pixel right of the box's left edge.
//
// Text is measured as LxCharFormat::measure does (LxFont::measureText with the format's font), on
// one GDI+ measuring context per request. The engine remembers the sizes it measured (by font
// family, size and style, and text) for later requests, up to 8192 of them; invalidate() forgets
// them all.

#include <string>
#include <unordered_map>
#include <vector>

#include "LxContainers.h"
#include "LxGeometry.h"
#include "LxRttiObject.h"
#include "LxTextDocument.h"

class LxPainter;

class LxTextLayoutEngine : public LxRttiObject {
    LX_DECLARE_CLASS(LxTextLayoutEngine)

public:
    // One drawable piece: characters [start, end) of one run on one line. text is the piece's
    // characters without a line feed.
    struct Piece {
        int start = 0;
        int end = 0;
        int format = 0;
        int line = 0;
        LxString text;
        LxRectF rect;
    };
    struct Line {
        int start = 0;
        int end = 0;  // after the line feed, if the line has one
        double x = 0.0;
        double y = 0.0;
        double height = 0.0;
        int firstPiece = 0;
        int pieceCount = 0;
    };

    // Forgets every remembered measure; true.
    virtual bool invalidate(int mask);
    ~LxTextLayoutEngine() override;
    // Selection between caret and anchor: none (false) when they are equal. On one line one
    // rectangle from the one caret line to the other; reflowed, one rectangle per line touched.
    virtual bool selectionRects(const LxTextDocument& document, const LxRectF& box, LxList<LxRectF>& rects);
    // caretGeometry at the document's caret.
    virtual bool caretLine(const LxTextDocument& document, const LxRectF& box, LxPointF& top, LxPointF& bottom);
    // Appends the pieces' texts, rectangles and formats; true (an empty document gives none).
    virtual bool layoutRuns(const LxTextDocument& document, const LxRectF& box, LxList<LxString>& texts,
                            LxList<LxRectF>& rects, LxList<LxCharFormat*>& formats);
    // The position of the character under point.x for text whose top-left corner is origin, all on
    // one line: the first character whose measured right end, less 2 pixels, reaches point.x;
    // the text length when none does.
    virtual int hitTest(const LxTextDocument& document, const LxPointF& origin, const LxPointF& point);
    // Union of the rectangles of layoutRuns; an empty rectangle for an empty document.
    virtual bool boundingRect(const LxTextDocument& document, const LxRectF& box, LxRectF& rect);
    virtual bool reserved1() { return false; }
    virtual bool reserved2() { return false; }
    // Top and bottom points of the caret line at the cursor's position.
    virtual bool caretGeometry(const LxTextDocument& document, const LxRectF& box, const LxTextCursor& cursor,
                               LxPointF& top, LxPointF& bottom);

    // Hit test in the layout of the box: the line under point.y (the first above the text, the
    // last below it), then the character under point.x as above; the end of that line (before its
    // line feed) when none is.
    int hitTest(const LxTextDocument& document, const LxRectF& box, const LxPointF& point);

    // The layout itself, for callers that draw or test it.
    void layout(const LxTextDocument& document, const LxRectF& box, std::vector<Line>& lines,
                std::vector<Piece>& pieces);

    // Draws every piece with its format.
    void drawRuns(LxPainter& painter, const LxTextDocument& document, const LxRectF& box);
    // Draws the pieces of lines [first, end) of a layout. Runs of lines that each hold one piece
    // of the same format, stacked at that format's line height, go to GDI+ as one text broken by
    // line feeds: the same glyphs at the same places, drawn without a call per line.
    static void drawLines(LxPainter& painter, const LxTextDocument& document, const std::vector<Line>& lines,
                          const std::vector<Piece>& pieces, std::size_t first, std::size_t end);
    // Fills the selection rectangles with the colour.
    void drawSelection(LxPainter& painter, const LxTextDocument& document, const LxRectF& box, const LxColor& color);

private:
    class Measurer;
    friend class MeasurerScope;
    // Width and height of text in the document's character format, as LxCharFormat::measure
    // gives them; within a request one GDI+ measuring context and each format's font serve all.
    LxSizeF measure(const LxTextDocument& document, int format, const wchar_t* text, int length);

    static bool reflows(const LxTextDocument& document);
    void layoutSingleLine(const LxTextDocument& document, const LxRectF& box, std::vector<Line>& lines,
                          std::vector<Piece>& pieces);
    void layoutReflowed(const LxTextDocument& document, const LxRectF& box, std::vector<Line>& lines,
                        std::vector<Piece>& pieces);
    // x of the caret before position within the line, the padding shift included.
    double caretX(const LxTextDocument& document, const Line& line, const std::vector<Piece>& pieces,
                  int position, double boxLeft);
    // The line that shows position: the last one starting at or before it.
    static int lineOf(const std::vector<Line>& lines, int position);
    int hitInPieces(const LxTextDocument& document, const std::vector<Piece>& pieces, int first, int count,
                    double pointX, int fallback);

    Measurer* m_measurer = nullptr;  // owned while a request runs
    bool m_inRequest = false;
    // Measured sizes by font and text (see above).
    std::unordered_map<std::wstring, LxSizeF> m_measured;
};
