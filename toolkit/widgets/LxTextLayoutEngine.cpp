/*
 * Turns a document into lines and pieces and answers layout, caret, selection, hit-test and
 * drawing requests from them. A piece is the part of one run on one line, with its text, format
 * index and rectangle. layout picks one of two modes. In the single-line mode whole runs sit side
 * by side, and only a run that ends past the box width sends the next run to a new line. In the
 * reflowed mode each paragraph is broken at break opportunities to fit the box width. Every width
 * comes through measure, which remembers sizes by font and text. Within the outermost request, a
 * MeasurerScope keeps one GDI+ measuring context alive.
 */
#include "LxTextLayoutEngine.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "LxPainter.h"

LX_DEFINE_CLASS(LxTextLayoutEngine, lxTypeTag("TLEE"), LxRttiObject)

namespace {

// Caret lines sit this far left of the measured end of the text before them, inside the padding
// that GDI+ measures around text; at the end of the text one pixel more.
constexpr double kCaretShift = 2.0;
constexpr double kEndCaretShift = 3.0;
// Single-line text has no right end.
constexpr double kUnbounded = 1e9;
// How many measured sizes the engine remembers before it starts afresh.
constexpr std::size_t kRememberedMeasures = 8192;

// A blank allows a break after it and hangs at the end of a line. Line feeds are not blanks here:
// they end paragraphs.
bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// This is the second half of a UTF-16 surrogate pair. Line breaks and the one-character fallback
// never cut before it, so a pair stays on one line.
bool isLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Characters of the scripts written without blanks between words: a line may break next to each.
bool isWide(wchar_t c)
{
    // The ranges include both surrogate halves, so a character outside the basic plane counts as
    // wide. The low-surrogate test in canBreakBefore still keeps the pair together.
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xA960 && c <= 0xA97F)
           || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Punctuation that never starts a line, and that never ends one.
bool closesPhrase(wchar_t c)
{
    static const wchar_t kClosing[] = L",.;:!?)]}%\x3001\x3002\xff0c\xff0e\xff1b\xff1a\xff1f\xff01\xff09\xff3d\xff5d"
                                      L"\x300d\x300f\x3011\x300b\x3009\x201d\x2019\x3015\x30fc";
    // The c != 0 test is needed because wcschr also finds the terminating null, so without it a
    // null character would count as closing.
    return c != 0 && std::wcschr(kClosing, c) != nullptr;
}

bool opensPhrase(wchar_t c)
{
    static const wchar_t kOpening[] = L"([{\xff08\xff3b\xff5b\x300c\x300e\x3010\x300a\x3008\x201c\x2018\x3014";
    return c != 0 && std::wcschr(kOpening, c) != nullptr;
}

// A line may break between text[i - 1] and text[i].
bool canBreakBefore(const wchar_t* text, int i)
{
    // Callers pass i in [1, length), so text[i - 1] always exists.
    const wchar_t before = text[i - 1];
    const wchar_t at = text[i];
    // These vetoes win over the wide-character rule: no break before a blank (it hangs instead),
    // inside a surrogate pair, before closing punctuation, or after opening punctuation.
    if (isBlank(at) || isLowSurrogate(at) || closesPhrase(at) || opensPhrase(before))
        return false;
    // Otherwise a break is allowed after a blank or next to a wide character. Example: in "ab cd"
    // the only opportunity is index 3, before 'c'. Index 2 is refused because the blank would
    // start the line.
    return isBlank(before) || isWide(before) || isWide(at);
}

// The largest index in [first, last] whose opportunity fits (fits is true up to some index and
// false after it), or -1 when none does: measured first at guess, then galloping away from it and
// halving, so that a good guess costs two measures.
template <typename Fits>
std::ptrdiff_t lastFitting(std::size_t first, std::size_t last, std::size_t guess, Fits fits)
{
    // lo is the largest index known to fit (-1 while none is known). hi is the smallest index
    // known not to fit (last + 1 while none is known). The final bisection keeps lo below hi.
    std::ptrdiff_t lo = -1;
    std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(last) + 1;
    const std::ptrdiff_t low = static_cast<std::ptrdiff_t>(first);
    const std::ptrdiff_t high = static_cast<std::ptrdiff_t>(last);
    const std::ptrdiff_t g = static_cast<std::ptrdiff_t>(guess);
    // When the guess fits, probe to the right in steps of 1, 2, 4, and so on. Example: first 0,
    // last 20, guess 5, fits up to 9. The probes are 5, 6, 8 and then 12, which fails. Bisection
    // then tries 10 and 9 and returns 9.
    if (fits(static_cast<std::size_t>(g))) {
        lo = g;
        for (std::ptrdiff_t step = 1; lo < high; step *= 2) {
            const std::ptrdiff_t probe = std::min(lo + step, high);
            if (!fits(static_cast<std::size_t>(probe))) {
                hi = probe;
                break;
            }
            lo = probe;
        }
        // Even the last index fits, so there is no failing index to bisect against.
        if (lo == high)
            return lo;
    } else {
        // When the guess fails, probe to the left the same way until a probe fits. If nothing fits
        // down to first, no opportunity fits at all.
        hi = g;
        for (std::ptrdiff_t step = 1; hi > low; step *= 2) {
            const std::ptrdiff_t probe = std::max(hi - step, low);
            if (fits(static_cast<std::size_t>(probe))) {
                lo = probe;
                break;
            }
            hi = probe;
        }
        if (lo < 0)
            return -1;
    }
    // Since fits is monotone, lo always fits and hi always fails, and the gap halves until they
    // are adjacent.
    while (hi - lo > 1) {
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        if (fits(static_cast<std::size_t>(mid)))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

// One memory device context with a graphics object and the measuring string format, and the GDI+
// font of each character format once it is needed: what LxFont::measureText makes for every call.
class LxTextLayoutEngine::Measurer {
public:
    // The string format counts trailing spaces, as LxCharFormat::measure does, so both ways of
    // measuring agree on blanks.
    Measurer() : m_dc(CreateCompatibleDC(nullptr)), m_format(lxStringFormat(Gdiplus::StringFormatFlagsMeasureTrailingSpaces))
    {
        // Without a device context or a graphics object, m_graphics stays empty.
        if (m_dc && LxGdip::GdipCreateFromHDC(m_dc.get(), m_graphics.put()) == Gdiplus::Ok)
            lxApplyRenderingSettings(m_graphics.get());
    }

    LxSizeF measure(const LxTextDocument& document, int format, const wchar_t* text, int length)
    {
        const LxCharFormat* charFormat = document.charFormat(format);
        if (!charFormat)
            return {};
        // In that case, or without a string format, each measure falls back to the format's own
        // measure.
        if (!m_graphics || !m_format)
            return charFormat->measure(LxString(text, static_cast<std::size_t>(length)));
        // GDI+ fonts are cached by format index and created on first use. The vector grows to
        // cover the index.
        if (format >= static_cast<int>(m_fonts.size()))
            m_fonts.resize(static_cast<std::size_t>(format) + 1);
        // At the display scale's font size, given back in 96-DPI units (see LxFont::layoutScale).
        const double scale = LxFont::layoutScale();
        LxGpFont& font = m_fonts[static_cast<std::size_t>(format)];
        // The font is made once per Measurer at the size scale of that moment. Since the Measurer
        // lives for one request only, the next request sees a new scale.
        if (!font) {
            LxFont scaled = charFormat->font();
            if (scale != 1.0)
                scaled.setSize(scaled.size() * scale);
            font = LxFont::createGdipFont(scaled);
        }
        if (!font)
            return {};
        // A zero layout rectangle puts no width limit on GDI+, so the measured text is not
        // wrapped.
        const Gdiplus::RectF layout(0.0f, 0.0f, 0.0f, 0.0f);
        Gdiplus::RectF box(0.0f, 0.0f, 0.0f, 0.0f);
        LxGdip::GdipMeasureString(m_graphics.get(), text, length, font.get(), &layout, m_format.get(), &box, nullptr,
                                  nullptr);
        // Example: at scale 1.5, a box 30 pixels wide comes back as 20 units.
        if (scale != 1.0)
            return {box.Width / scale, box.Height / scale};
        return {box.Width, box.Height};
    }

private:
    UniqueMemoryDc m_dc;
    LxGpGraphics m_graphics;
    LxGpStringFormat m_format;
    std::vector<LxGpFont> m_fonts;
};

// Marks the outermost request: the measuring context made for it (on the first measure the
// engine does not remember) serves the nested requests too and goes when it ends.
class MeasurerScope {
public:
    // m_outer is true only for the scope that found no request running. Nested scopes, such as the
    // layout inside caretGeometry inside selectionRects, change nothing.
    explicit MeasurerScope(LxTextLayoutEngine* engine) : m_engine(engine), m_outer(!engine->m_inRequest)
    {
        engine->m_inRequest = true;
    }
    ~MeasurerScope()
    {
        // Only the outermost scope clears the flag and deletes the context, so the GDI+ objects
        // last for the whole request and no longer.
        if (!m_outer)
            return;
        m_engine->m_inRequest = false;
        delete m_engine->m_measurer;
        m_engine->m_measurer = nullptr;
    }
    MeasurerScope(const MeasurerScope&) = delete;
    MeasurerScope& operator=(const MeasurerScope&) = delete;

private:
    LxTextLayoutEngine* m_engine;
    bool m_outer;
};

LxSizeF LxTextLayoutEngine::measure(const LxTextDocument& document, int format, const wchar_t* text, int length)
{
    // An empty or negative length returns an empty size and touches neither the memo nor GDI+.
    if (length <= 0)
        return {};
    const LxCharFormat* charFormat = document.charFormat(format);
    if (!charFormat)
        return {};
    // The key: family, size and style of the font, then the text.
    const LxFont& font = charFormat->font();
    std::wstring key(font.family().c_str());
    wchar_t numbers[48];
    // The \x1 separators keep family, size, style and text apart. %.17g prints enough digits to
    // tell any two different doubles apart. A negative n (a failed print) adds nothing.
    const int n = std::swprintf(numbers, 48, L"\x1%.17g\x1%d\x1", font.size(), font.style());
    key.append(numbers, static_cast<std::size_t>(n > 0 ? n : 0));
    key.append(text, static_cast<std::size_t>(length));
    // The key holds no format index, so formats with an equal family, size and style share
    // entries.
    const auto known = m_measured.find(key);
    if (known != m_measured.end())
        return known->second;
    // The measuring context is made only inside a request. Outside one, each miss goes to
    // LxCharFormat::measure.
    if (m_inRequest && !m_measurer)
        m_measurer = new Measurer();
    const LxSizeF size = m_measurer ? m_measurer->measure(document, format, text, length)
                                    : charFormat->measure(LxString(text, static_cast<std::size_t>(length)));
    // When the memo is full it is emptied as a whole, not trimmed, and later measures fill it
    // again.
    if (m_measured.size() >= kRememberedMeasures)
        m_measured.clear();
    m_measured.emplace(std::move(key), size);
    return size;
}

LxTextLayoutEngine::~LxTextLayoutEngine()
{
    delete m_measurer;
}

bool LxTextLayoutEngine::invalidate(int)
{
    // Drops every remembered size whatever the argument, so later measures ask GDI+ again.
    m_measured.clear();
    return true;
}

bool LxTextLayoutEngine::reflows(const LxTextDocument& document)
{
    const LxTextFormat* format = document.textFormat(0);
    return format && format->reflow();
}

void LxTextLayoutEngine::layout(const LxTextDocument& document, const LxRectF& box, std::vector<Line>& lines,
                                std::vector<Piece>& pieces)
{
    const MeasurerScope scope(this);
    // Both layouts only append, so the vectors are emptied first.
    lines.clear();
    pieces.clear();
    if (reflows(document))
        layoutReflowed(document, box, lines, pieces);
    else
        layoutSingleLine(document, box, lines, pieces);
}

void LxTextLayoutEngine::layoutSingleLine(const LxTextDocument& document, const LxRectF& box,
                                          std::vector<Line>& lines, std::vector<Piece>& pieces)
{
    // An empty document gets no lines at all.
    if (document.length() == 0)
        return;
    double penX = box.x;
    double penY = box.y;
    Line line;
    line.x = box.x;
    line.y = box.y;
    // Each non-empty run becomes one whole piece. A run is never split, so one long run can reach
    // past the box.
    for (int run = 0; run < document.runCount(); ++run) {
        const LxCharFormat* format = document.charFormat(document.runFormat(run));
        Piece piece;
        piece.start = document.runStart(run);
        piece.end = document.runEnd(run);
        // A run whose format index is unknown gets no piece, so its text is not laid out.
        if (!format || piece.start >= piece.end)
            continue;
        piece.format = document.runFormat(run);
        piece.line = static_cast<int>(lines.size());
        piece.text = LxString(document.characters() + piece.start, static_cast<std::size_t>(piece.end - piece.start));
        const LxSizeF size = measure(document, piece.format, piece.text.c_str(), piece.end - piece.start);
        piece.rect = {penX, penY, size.width, size.height};
        if (line.pieceCount == 0) {
            line.start = piece.start;
            line.firstPiece = static_cast<int>(pieces.size());
        }
        ++line.pieceCount;
        line.end = piece.end;
        line.height = std::max(line.height, size.height);
        pieces.push_back(piece);
        penX += size.width;
        // A run that ends beyond the box sends the next one to a new line.
        if (box.width < penX - box.x) {
            penY += size.height;
            penX = box.x;
            lines.push_back(line);
            line = Line();
            line.x = box.x;
            line.y = penY;
        }
    }
    if (line.pieceCount > 0)
        lines.push_back(line);
}

void LxTextLayoutEngine::layoutReflowed(const LxTextDocument& document, const LxRectF& box,
                                        std::vector<Line>& lines, std::vector<Piece>& pieces)
{
    const wchar_t* text = document.characters();
    const int length = document.length();
    double penY = box.y;
    // Blanks at the end of a line hang beyond the box: they are not measured for the fit.
    auto trimmed = [&](int start, int end) {
        while (end > start && isBlank(text[end - 1]))
            --end;
        return end;
    };
    // Spans measured for the line being broken: the fit of the chosen end is not measured again.
    struct Measured {
        int start;
        int end;
        LxSizeF size;
    };
    // addLine clears the memo, so it holds only spans measured for the current line and the linear
    // search stays short.
    std::vector<Measured> memo;
    auto span = [&](int start, int end) {
        for (const Measured& m : memo) {
            if (m.start == start && m.end == end)
                return m.size;
        }
        LxSizeF size;
        for (int at = start; at < end;) {
            // A span that crosses run boundaries is measured run by run. Widths add up and the
            // height is the largest.
            const int run = document.runAt(at);
            const int stop = std::min(end, document.runEnd(run));
            const LxSizeF part = measure(document, document.runFormat(run), text + at, stop - at);
            size.width += part.width;
            size.height = std::max(size.height, part.height);
            at = stop;
        }
        memo.push_back({start, end, size});
        return size;
    };
    // Pieces cover [start, visibleEnd). end may go one character further to take the paragraph's
    // line feed, which gets no piece.
    auto addLine = [&](int start, int visibleEnd, int end) {
        Line line;
        line.start = start;
        line.end = end;
        line.x = box.x;
        line.y = penY;
        line.firstPiece = static_cast<int>(pieces.size());
        double penX = box.x;
        for (int at = start; at < visibleEnd;) {
            const int run = document.runAt(at);
            const int stop = std::min(visibleEnd, document.runEnd(run));
            Piece piece;
            piece.start = at;
            piece.end = stop;
            piece.format = document.runFormat(run);
            piece.line = static_cast<int>(lines.size());
            piece.text = LxString(text + at, static_cast<std::size_t>(stop - at));
            // A piece that matches a span measured while fitting is taken from the memo, not
            // measured again.
            const LxSizeF size = span(at, stop);
            piece.rect = {penX, penY, size.width, size.height};
            penX += size.width;
            line.height = std::max(line.height, size.height);
            pieces.push_back(piece);
            ++line.pieceCount;
            at = stop;
        }
        if (line.pieceCount == 0) {
            // An empty line is as high as a blank in the format at its position.
            line.height = measure(document, document.runFormat(document.runAt(start)), L" ", 1).height;
        }
        if (line.pieceCount > 1) {
            // Pieces of one line share its top and its height.
            for (int i = line.firstPiece; i < line.firstPiece + line.pieceCount; ++i)
                pieces[static_cast<std::size_t>(i)].rect.height = line.height;
        }
        lines.push_back(line);
        penY += line.height;
        // The next line starts at this line's end, so no span kept here could match it.
        memo.clear();
    };

    // scale is real width over rough width of the last line laid out. It carries over from line to
    // line and across paragraphs.
    double scale = 1.0;
    int paragraph = 0;
    // The <= lets a text ending in a line feed get a final empty paragraph at length. Example: for
    // "a\n" the second pass finds an empty paragraph at 2 and lays one empty line.
    while (paragraph <= length) {
        int paragraphEnd = paragraph;
        while (paragraphEnd < length && text[paragraphEnd] != L'\n')
            ++paragraphEnd;
        const bool hasLineFeed = paragraphEnd < length;
        // Break opportunities of the paragraph, ending with its end.
        std::vector<int> breaks;
        // Opportunities start at paragraph + 1, so a line never breaks before its first character.
        for (int i = paragraph + 1; i < paragraphEnd; ++i) {
            if (canBreakBefore(text, i))
                breaks.push_back(i);
        }
        // The paragraph end closes the list, so breaks is never empty and its last index is valid.
        breaks.push_back(paragraphEnd);

        // A rough width of every prefix of the paragraph (wide characters one em, others about
        // half), scaled by what the lines so far really measured: it guesses where to measure first.
        std::vector<double> rough(static_cast<std::size_t>(paragraphEnd - paragraph) + 1, 0.0);
        for (int i = paragraph; i < paragraphEnd; ++i) {
            const LxCharFormat* format = document.charFormat(document.runFormat(document.runAt(i)));
            // The font size serves as one em; 12 is used when the run's format is unknown.
            const double em = format ? format->font().size() : 12.0;
            rough[static_cast<std::size_t>(i - paragraph) + 1] =
                rough[static_cast<std::size_t>(i - paragraph)] + (isWide(text[i]) ? em : em * 0.55);
        }
        auto roughWidth = [&](int from, int to) {
            return rough[static_cast<std::size_t>(to - paragraph)] - rough[static_cast<std::size_t>(from - paragraph)];
        };

        int start = paragraph;
        std::size_t next = 0;
        // fits measures the span without its hanging blanks. start is captured by reference, so
        // fits always follows the line being broken.
        auto fits = [&](int end) { return span(start, trimmed(start, end)).width <= box.width; };
        auto fitsBreak = [&](std::size_t index) { return fits(breaks[index]); };
        do {
            // Opportunities at or before start would give an empty line, so next moves past them.
            while (next < breaks.size() && breaks[next] <= start)
                ++next;
            if (start == paragraphEnd) {
                // An empty paragraph: one empty line.
                addLine(start, start, hasLineFeed ? start + 1 : start);
                break;
            }
            const std::size_t last = breaks.size() - 1;
            // The guess: the last opportunity whose rough width fits.
            std::size_t guess = next;
            // Example: for "aaa bbb ccc" at font size 10, scale 1 and box 50, the opportunities
            // are 4, 8 and 11. The rough widths of [0, 7) and [0, 11) are 38.5 and 60.5, so the
            // guess is index 1, a break at 8.
            while (guess < last && roughWidth(start, trimmed(start, breaks[guess + 1])) * scale <= box.width)
                ++guess;
            // found is an index into breaks, or -1 when even breaks[next] overflows.
            const std::ptrdiff_t found = lastFitting(next, last, guess, fitsBreak);
            int end = 0;
            if (found >= 0) {
                end = breaks[static_cast<std::size_t>(found)];
            } else {
                // Not even the first word fits: the most characters that do, at least one.
                int lo = start + 1;
                // hi = breaks[next] is known not to fit. lo is a forced fit of one character, or
                // two when that character begins a surrogate pair.
                int hi = breaks[next];
                if (lo < hi && isLowSurrogate(text[lo]))
                    ++lo;
                while (hi - lo > 1) {
                    int mid = lo + (hi - lo) / 2;
                    // A midpoint on a low surrogate steps back, so a pair is never cut. If that
                    // lands on lo, the search stops with lo.
                    if (isLowSurrogate(text[mid]))
                        --mid;
                    if (mid <= lo)
                        break;
                    if (fits(mid))
                        lo = mid;
                    else
                        hi = mid;
                }
                end = lo;
            }
            const int visible = trimmed(start, end);
            // Recalibrate the rough widths for the next guess. Example: a real width of 45 over a
            // rough width of 38.5 gives a scale of about 1.17.
            if (roughWidth(start, visible) > 0.0)
                scale = span(start, visible).width / roughWidth(start, visible);
            const bool ends = end == paragraphEnd;
            // Only the paragraph's last line takes its line feed into line.end.
            addLine(start, end, ends && hasLineFeed ? end + 1 : end);
            start = end;
        } while (start < paragraphEnd);
        paragraph = paragraphEnd + 1;
        // Without a line feed this was the last paragraph.
        if (!hasLineFeed)
            break;
    }
    // An empty document still laid out one empty line. Dropping it means an empty text has no
    // lines.
    if (length == 0)
        lines.clear();
}

bool LxTextLayoutEngine::layoutRuns(const LxTextDocument& document, const LxRectF& box, LxList<LxString>& texts,
                                    LxList<LxRectF>& rects, LxList<LxCharFormat*>& formats)
{
    std::vector<Line> lines;
    std::vector<Piece> pieces;
    layout(document, box, lines, pieces);
    // The pieces are flattened into three parallel lists and appended to whatever the caller
    // passed. The function always returns true.
    for (const Piece& piece : pieces) {
        texts.append(piece.text);
        rects.append(piece.rect);
        formats.append(document.charFormat(piece.format));
    }
    return true;
}

bool LxTextLayoutEngine::boundingRect(const LxTextDocument& document, const LxRectF& box, LxRectF& rect)
{
    LxList<LxString> texts;
    LxList<LxRectF> rects;
    LxList<LxCharFormat*> formats;
    if (!layoutRuns(document, box, texts, rects, formats))
        return false;
    // Starts from a default rectangle and unites each piece's rectangle into it.
    rect = LxRectF();
    for (const LxRectF& r : rects)
        rect = rect.united(r);
    return true;
}

int LxTextLayoutEngine::lineOf(const std::vector<Line>& lines, int position)
{
    int index = 0;
    // A linear scan for the last line starting at or before position. Positions before the second
    // line give 0.
    while (index + 1 < static_cast<int>(lines.size()) && lines[static_cast<std::size_t>(index) + 1].start <= position)
        ++index;
    return index;
}

double LxTextLayoutEngine::caretX(const LxTextDocument& document, const Line& line, const std::vector<Piece>& pieces,
                                  int position, double boxLeft)
{
    // At or before the line start, the caret sits one pixel in from the box's left edge.
    if (position <= line.start)
        return boxLeft + 1.0;
    for (int i = line.firstPiece; i < line.firstPiece + line.pieceCount; ++i) {
        const Piece& piece = pieces[static_cast<std::size_t>(i)];
        // The first piece ending at or after the position holds it. The caret x is the piece's
        // left edge plus the width from the piece start to the position.
        if (position <= piece.end) {
            const double w =
                measure(document, piece.format, document.characters() + piece.start, position - piece.start).width;
            return piece.rect.x + w - (position == document.length() ? kEndCaretShift : kCaretShift);
        }
    }
    // Past the visible end (a hanging line feed): at the end of the last piece.
    if (line.pieceCount == 0)
        return boxLeft + 1.0;
    const Piece& last = pieces[static_cast<std::size_t>(line.firstPiece + line.pieceCount - 1)];
    return last.rect.right() - kCaretShift;
}

bool LxTextLayoutEngine::caretGeometry(const LxTextDocument& document, const LxRectF& box,
                                       const LxTextCursor& cursor, LxPointF& top, LxPointF& bottom)
{
    const MeasurerScope scope(this);
    // The cursor position is clamped to [0, length].
    const int p = std::min(std::max(cursor.position(), 0), document.length());
    const bool reflowed = reflows(document);
    // An empty document, or position 0 on a single line, needs no layout. The caret then sits at
    // box.x + 1 over the full box height, rounded to whole pixels.
    if (document.length() == 0 || (p == 0 && !reflowed)) {
        top = {static_cast<double>(lxRound(box.x + 1.0)), static_cast<double>(lxRound(box.y))};
        bottom = {top.x, static_cast<double>(lxRound(box.y + box.height))};
        return true;
    }
    std::vector<Line> lines;
    std::vector<Piece> pieces;
    layout(document, box, lines, pieces);
    if (reflowed) {
        // A reflowed layout of non-empty text has at least one line, so the index is valid.
        const Line& line = lines[static_cast<std::size_t>(lineOf(lines, p))];
        const double x = caretX(document, line, pieces, p, box.x);
        top = {x, line.y};
        bottom = {x, line.y + line.height};
        return true;
    }
    // One line: the first piece that reaches the position, measured up to it.
    for (const Piece& piece : pieces) {
        // Pieces ending before p are skipped. A piece ending exactly at p puts the caret at its
        // end.
        if (piece.end < p)
            continue;
        const LxSizeF size = measure(document, piece.format, document.characters() + piece.start, p - piece.start);
        const double shift = p == document.length() ? kEndCaretShift : kCaretShift;
        top = {piece.rect.x + size.width - shift, piece.rect.y};
        bottom = {top.x, piece.rect.y + size.height};
        return true;
    }
    return false;
}

bool LxTextLayoutEngine::caretLine(const LxTextDocument& document, const LxRectF& box, LxPointF& top,
                                   LxPointF& bottom)
{
    return caretGeometry(document, box, document.cursor(), top, bottom);
}

bool LxTextLayoutEngine::selectionRects(const LxTextDocument& document, const LxRectF& box, LxList<LxRectF>& rects)
{
    const MeasurerScope scope(this);
    const int caret = document.cursor().position();
    const int anchor = document.anchor().position();
    if (caret == anchor)
        return false;
    // On a single line the selection is one rectangle from the left caret x to the right one, from
    // the left caret's top to the other's bottom, one pixel larger each way.
    if (!reflows(document)) {
        LxPointF caretTop, caretBottom, anchorTop, anchorBottom;
        if (!caretGeometry(document, box, document.cursor(), caretTop, caretBottom))
            return false;
        const bool ok = caretGeometry(document, box, document.anchor(), anchorTop, anchorBottom);
        // Sides are chosen even when the anchor's geometry failed. Only the return value reports
        // that failure.
        const bool anchorFirst = anchorTop.x <= caretTop.x;
        const LxPointF& leftTop = anchorFirst ? anchorTop : caretTop;
        const LxPointF& otherBottom = anchorFirst ? caretBottom : anchorBottom;
        const double otherX = anchorFirst ? caretTop.x : anchorTop.x;
        rects.append(LxRectF{leftTop.x, leftTop.y, otherX - leftTop.x + 1.0, otherBottom.y - leftTop.y + 1.0});
        return ok;
    }
    const int from = std::min(caret, anchor);
    const int to = std::max(caret, anchor);
    std::vector<Line> lines;
    std::vector<Piece> pieces;
    layout(document, box, lines, pieces);
    for (const Line& line : lines) {
        const int visibleEnd = line.pieceCount > 0
                                   ? pieces[static_cast<std::size_t>(line.firstPiece + line.pieceCount - 1)].end
                                   : line.start;
        // The selection is clipped to the visible part of each line, so a selected line feed adds
        // no width and an empty line gives no rectangle.
        const int start = std::max(from, line.start);
        const int end = std::min(to, visibleEnd);
        if (start >= end)
            continue;
        const double left = caretX(document, line, pieces, start, box.x);
        const double right = caretX(document, line, pieces, end, box.x);
        rects.append(LxRectF{left, line.y, right - left + 1.0, line.height});
    }
    return !rects.isEmpty();
}

int LxTextLayoutEngine::hitInPieces(const LxTextDocument& document, const std::vector<Piece>& pieces, int first,
                                    int count, double pointX, int fallback)
{
    // Every prefix of the piece is measured in turn. The first character whose right edge, less
    // the caret shift, reaches pointX is the hit. Example: a piece at x 10 with prefix widths 8
    // and 16: a point at 15 hits the first character (16 ≥ 15), and a point at 20 hits the second
    // (24 ≥ 20).
    for (int i = first; i < first + count; ++i) {
        const Piece& piece = pieces[static_cast<std::size_t>(i)];
        for (int at = piece.start; at < piece.end; ++at) {
            const double w = measure(document, piece.format, document.characters() + piece.start, at + 1 - piece.start).width;
            if (piece.rect.x + w - kCaretShift >= pointX)
                return at;
        }
    }
    // A point beyond every character gives the fallback.
    return fallback;
}

int LxTextLayoutEngine::hitTest(const LxTextDocument& document, const LxPointF& origin, const LxPointF& point)
{
    const MeasurerScope scope(this);
    std::vector<Line> lines;
    std::vector<Piece> pieces;
    // Lays out on a single line with no right end, whatever the reflow setting, so all runs stay
    // on one line.
    layoutSingleLine(document, LxRectF{origin.x, origin.y, kUnbounded, 0.0}, lines, pieces);
    return hitInPieces(document, pieces, 0, static_cast<int>(pieces.size()), point.x, document.length());
}

int LxTextLayoutEngine::hitTest(const LxTextDocument& document, const LxRectF& box, const LxPointF& point)
{
    const MeasurerScope scope(this);
    std::vector<Line> lines;
    std::vector<Piece> pieces;
    layout(document, box, lines, pieces);
    // With no lines (empty text) every point hits 0.
    if (lines.empty())
        return 0;
    std::size_t index = 0;
    while (index + 1 < lines.size() && point.y >= lines[index + 1].y)
        ++index;
    const Line& line = lines[index];
    // The end of a line is before its line feed, and before blanks hanging at a soft break.
    int end = line.end;
    if (end > line.start && document.charAt(end - 1) == L'\n')
        --end;
    else if (index + 1 < lines.size() && end > line.start && isBlank(document.charAt(end - 1)))
        --end;
    return hitInPieces(document, pieces, line.firstPiece, line.pieceCount, point.x, end);
}

void LxTextLayoutEngine::drawRuns(LxPainter& painter, const LxTextDocument& document, const LxRectF& box)
{
    const MeasurerScope scope(this);
    std::vector<Line> lines;
    std::vector<Piece> pieces;
    layout(document, box, lines, pieces);
    // Lays out and draws every line within one scope, so both steps share one measuring context.
    drawLines(painter, document, lines, pieces, 0, lines.size());
}

void LxTextLayoutEngine::drawLines(LxPainter& painter, const LxTextDocument& document, const std::vector<Line>& lines,
                                   const std::vector<Piece>& pieces, std::size_t first, std::size_t end)
{
    // end is clamped to the line count; first is not checked.
    end = std::min(end, lines.size());
    // The one piece of a line that starts at the line's left edge and is as high as the line.
    auto single = [&](std::size_t index) -> const Piece* {
        const Line& line = lines[index];
        if (line.pieceCount != 1)
            return nullptr;
        const Piece& piece = pieces[static_cast<std::size_t>(line.firstPiece)];
        return lxFuzzyEqual(piece.rect.x, line.x) && lxFuzzyEqual(piece.rect.height, line.height) ? &piece : nullptr;
    };
    std::size_t i = first;
    // A line with one full-height piece at its left edge starts a stack that is drawn with a
    // single call. Any other line is drawn piece by piece.
    while (i < end) {
        const Line& line = lines[i];
        const Piece* head = single(i);
        const LxCharFormat* format = head ? document.charFormat(head->format) : nullptr;
        if (!format) {
            // Several pieces, or none (an empty line draws nothing).
            for (int p = line.firstPiece; p < line.firstPiece + line.pieceCount; ++p) {
                const Piece& piece = pieces[static_cast<std::size_t>(p)];
                if (const LxCharFormat* pieceFormat = document.charFormat(piece.format))
                    pieceFormat->draw(painter, piece.text, piece.rect);
            }
            ++i;
            continue;
        }
        // Gather the lines below that continue the stack: one piece of the same format each,
        // exactly one line height below the last.
        LxString text = head->text;
        double width = head->rect.width;
        std::size_t next = i + 1;
        while (next < end) {
            const Line& below = lines[next];
            // A line continues the stack only when it lies exactly k line heights below the head,
            // k being its distance in lines, and has the same height.
            if (!lxFuzzyEqual(below.y, line.y + line.height * static_cast<double>(next - i))
                || !lxFuzzyEqual(below.height, line.height))
                break;
            // An empty line ends the stack too: GDI+ does not keep a line for two line feeds in a
            // row under Wine.
            const Piece* piece = single(next);
            if (!piece || piece->format != head->format)
                break;
            // Line feeds between the stacked pieces make the single draw put each on its own line.
            text += L"\n";
            text += piece->text;
            width = std::max(width, piece->rect.width);
            ++next;
        }
        format->draw(painter, text, LxRectF{line.x, line.y, width, line.height * static_cast<double>(next - i)});
        i = next;
    }
}

void LxTextLayoutEngine::drawSelection(LxPainter& painter, const LxTextDocument& document, const LxRectF& box,
                                       const LxColor& color)
{
    // The boolean result of selectionRects is ignored: only the rectangles it appended are filled,
    // and an empty list draws nothing.
    LxList<LxRectF> rects;
    selectionRects(document, box, rects);
    for (const LxRectF& rect : rects)
        painter.fillRect(rect, color);
}
