/*
 * Stores the text as a vector of wide characters with a caret cursor and an anchor cursor, both
 * clamped to 0..length. Character formats are kept as runs: parallel lists of start positions and
 * indices into the document's format list. Every single-character insert or remove asks the added
 * validators twice, Before the change, where a refusal cancels it, and After it. insertChar and
 * removeChar also keep the run starts in step and drop emptied runs, and insertText and clear are
 * built from them. The document owns its formats and validators and deletes them.
 */
#include "LxTextDocument.h"

#include "LxPainter.h"

LX_DEFINE_CLASS(LxTextCursor, lxTypeTag("LTCR"), LxRttiObject)
LX_DEFINE_CLASS(LxCharFormat, lxTypeTag("CFMT"), LxRttiObject)
LX_DEFINE_CLASS(LxTextFormat, lxTypeTag("TFAT"), LxRttiObject)
LX_DEFINE_CLASS(LxDocumentValidater, lxTypeTag("DVER"), LxRttiObject)
LX_DEFINE_CLASS(LxTextDocument, lxTypeTag("TDNT"), LxRttiObject)

namespace {

bool isSeparator(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n';
}

}  // namespace

// ---- LxTextCursor ----

void LxTextCursor::setPosition(int position)
{
    const int length = m_document ? m_document->length() : 0;
    // Example: with a length of 5, -3 becomes 0 and 9 becomes 5. A cursor with no document always
    // sits at 0.
    m_position = position < 0 ? 0 : position > length ? length : position;
}

void LxTextCursor::moveToEnd()
{
    setPosition(m_document ? m_document->length() : 0);
}

void LxTextCursor::wordLeft(int n)
{
    if (!m_document)
        return;
    for (int k = 0; k < n; ++k) {
        int i = m_position - 1;
        // Skips the separators to the left of the cursor, then the word before them, and lands on
        // that word's first character. Example: in "foo bar", from 7 it goes to 4, and from 4 it
        // goes to 0.
        while (i >= 0 && isSeparator(m_document->charAt(i)))
            --i;
        while (i >= 0 && !isSeparator(m_document->charAt(i)))
            --i;
        setPosition(i + 1);
    }
}

void LxTextCursor::wordRight(int n)
{
    if (!m_document)
        return;
    const int length = m_document->length();
    for (int k = 0; k < n; ++k) {
        int i = m_position;
        // Skips any separators, then the word, then the separators after it, landing on the next
        // word's start. Example: in "foo bar", from 0 it goes to 4.
        while (i < length && isSeparator(m_document->charAt(i)))
            ++i;
        while (i < length && !isSeparator(m_document->charAt(i)))
            ++i;
        while (i < length && isSeparator(m_document->charAt(i)))
            ++i;
        setPosition(i);
    }
}

int LxTextCursor::startOfLine(int position) const
{
    // Neither line helper checks m_document, so callers check it first.
    while (position > 0 && m_document->charAt(position - 1) != L'\n')
        --position;
    return position;
}

int LxTextCursor::endOfLine(int position) const
{
    const int length = m_document->length();
    while (position < length && m_document->charAt(position) != L'\n')
        ++position;
    return position;
}

void LxTextCursor::lineStart()
{
    if (m_document)
        setPosition(startOfLine(m_position));
}

void LxTextCursor::lineEnd()
{
    if (m_document)
        setPosition(endOfLine(m_position));
}

void LxTextCursor::lineUp()
{
    if (!m_document)
        return;
    const int start = startOfLine(m_position);
    if (start == 0)
        return;
    // start - 1 is the end of the line above, just before its line feed.
    const int aboveEnd = start - 1;
    const int aboveStart = startOfLine(aboveEnd);
    const int column = m_position - start;
    // The column is kept, but never past the end of the line above. Example: in "abc\nde" with the
    // caret at 6, start is 4, aboveEnd is 3 and the column is 2, so the caret goes to 2.
    setPosition(aboveStart + column < aboveEnd ? aboveStart + column : aboveEnd);
}

void LxTextCursor::lineDown()
{
    if (!m_document)
        return;
    const int end = endOfLine(m_position);
    // On the last line there is no line feed below, so nothing moves.
    if (end == m_document->length())
        return;
    const int belowStart = end + 1;
    const int belowEnd = endOfLine(belowStart);
    const int column = m_position - startOfLine(m_position);
    // Example: in "abcdef\nxy" with the caret at 5, the target 7 + 5 = 12 is past belowEnd 9, so
    // the caret goes to the end, 9.
    setPosition(belowStart + column < belowEnd ? belowStart + column : belowEnd);
}

// ---- LxCharFormat ----

LxSizeF LxCharFormat::measure(const LxString& text) const
{
    const LxRectF box = LxFont::measureText(text, m_font);
    return {box.width, box.height};
}

void LxCharFormat::drawChar(LxPainter& painter, wchar_t character, const LxRectF& rect) const
{
    // Draws the single character from its own storage, passed with a length of 1.
    drawText(painter, &character, 1, rect);
}

void LxCharFormat::drawText(LxPainter& painter, const wchar_t* text, int length, const LxRectF& rect) const
{
    if (text && length > 0)
        draw(painter, LxString(text, static_cast<std::size_t>(length)), rect);
}

void LxCharFormat::draw(LxPainter& painter, const LxString& text, const LxRectF& rect) const
{
    // GDI+ may wrap a text laid out in exactly its measured width; one em more keeps it on its line
    // and changes nothing else (the text is drawn from the left edge).
    if (rect.width > 0.0 && rect.height > 0.0)
        painter.drawText(LxRectF{rect.x, rect.y, rect.width + m_font.size(), rect.height}, text, m_font);
}

// ---- LxDocumentValidater ----

bool LxDocumentValidater::checkInsert(wchar_t, int)
{
    // The base validator accepts every insert and remove.
    return true;
}

bool LxDocumentValidater::checkRemove(wchar_t, int)
{
    return true;
}

// ---- LxTextDocument ----

LxTextDocument::LxTextDocument() : m_cursor(this), m_anchor(this)
{
    // Every document starts with char format 0, one text format, and one run at 0 using format 0,
    // so the run lists are never empty.
    m_charFormats.push_back(new LxCharFormat(LxFont::defaultFont()));
    m_textFormats.push_back(new LxTextFormat());
    m_runStarts.push_back(0);
    m_runFormats.push_back(0);
}

LxTextDocument::~LxTextDocument()
{
    for (LxDocumentValidater* validator : m_validators)
        delete validator;
    for (LxCharFormat* format : m_charFormats)
        delete format;
    for (LxTextFormat* format : m_textFormats)
        delete format;
}

bool LxTextDocument::askInsert(int phase, wchar_t character, int position)
{
    for (LxDocumentValidater* validator : m_validators) {
        // Validators are asked in the order they were added, and only those that ask for this kind
        // and phase are asked. The first refusal ends the loop, and later validators are not
        // asked.
        if (validator->asks(LxDocumentValidater::Insertion, phase) && !validator->checkInsert(character, position))
            return false;
    }
    return true;
}

bool LxTextDocument::askRemove(int phase, wchar_t character, int position)
{
    for (LxDocumentValidater* validator : m_validators) {
        if (validator->asks(LxDocumentValidater::Removal, phase) && !validator->checkRemove(character, position))
            return false;
    }
    return true;
}

bool LxTextDocument::insertChar(wchar_t character, int position)
{
    // A full document refuses the character before any validator sees it.
    if (length() >= kMaximumLength)
        return false;
    // Position -1 means append at the end.
    if (position == -1)
        position = length();
    if (position < 0 || position > length())
        return false;
    if (!askInsert(LxDocumentValidater::Before, character, position))
        return false;
    m_chars.insert(m_chars.begin() + position, character);
    // Only runs that start after the position shift. A character inserted exactly at a run's start
    // takes that run's format.
    for (std::int32_t& start : m_runStarts) {
        if (start > position)
            ++start;
    }
    // A refusal in the After phase makes the call return false, but the character is already in
    // the text.
    return askInsert(LxDocumentValidater::After, character, position);
}

int LxTextDocument::insertText(const LxString& text, int position)
{
    int accepted = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With -1 each character is appended; otherwise they go in one after another from the
        // position. The first false ends the loop, so the count is the number of characters before
        // the refused one.
        const int at = position == -1 ? -1 : position + accepted;
        if (!insertChar(text.c_str()[i], at))
            break;
        ++accepted;
    }
    return accepted;
}

bool LxTextDocument::removeChar(int position)
{
    if (position < 0 || position >= length())
        return false;
    const wchar_t character = charAt(position);
    if (!askRemove(LxDocumentValidater::Before, character, position))
        return false;
    m_chars.erase(m_chars.begin() + position);
    // Runs that started after the removed character move back one, and a run that is left with no
    // characters is dropped next.
    for (std::int32_t& start : m_runStarts) {
        if (start > position)
            --start;
    }
    dropEmptyRuns();
    // The cursors are only clamped to the new length, not shifted. Callers that remove before the
    // caret set the caret themselves.
    if (m_cursor.position() > length())
        m_cursor.setPosition(length());
    if (m_anchor.position() > length())
        m_anchor.setPosition(length());
    return askRemove(LxDocumentValidater::After, character, position);
}

void LxTextDocument::dropEmptyRuns()
{
    // A run is empty when the next one starts where it starts, or when it starts at the end of a
    // non-empty text; the following run's format carries on. The last run left always stays.
    for (std::size_t i = 0; i < m_runStarts.size() && m_runStarts.size() > 1;) {
        const bool sameAsNext = i + 1 < m_runStarts.size() && m_runStarts[i] == m_runStarts[i + 1];
        // The first run is never dropped for standing past the end, so an empty text keeps one
        // run.
        const bool pastEnd = i > 0 && m_runStarts[i] >= length();
        if (sameAsNext || pastEnd) {
            m_runStarts.erase(m_runStarts.begin() + static_cast<std::ptrdiff_t>(i));
            m_runFormats.erase(m_runFormats.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // A run that followed a dropped first run now starts the text, so its start is put back to 0.
    if (!m_runStarts.empty())
        m_runStarts[0] = 0;
    // Neighbours with the same format become one run.
    for (std::size_t i = 1; i < m_runStarts.size();) {
        if (m_runFormats[i] == m_runFormats[i - 1]) {
            m_runStarts.erase(m_runStarts.begin() + static_cast<std::ptrdiff_t>(i));
            m_runFormats.erase(m_runFormats.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void LxTextDocument::clear()
{
    // Each character goes through the validators from the end, then the vector is cleared anyway.
    for (int i = length() - 1; i >= 0; --i)
        removeChar(i);
    m_chars.clear();
    // The emptied text keeps the format of its first run as its single run.
    const std::int32_t first = m_runFormats.empty() ? 0 : m_runFormats.front();
    m_runStarts.assign(1, 0);
    m_runFormats.assign(1, first);
    m_cursor.setPosition(0);
    m_anchor.setPosition(0);
    // A validator that refused a removal still counts that character; the text is empty now.
    for (LxDocumentValidater* validator : m_validators)
        validator->recount();
}

LxString LxTextDocument::text() const
{
    return LxString(m_chars.data(), m_chars.size());
}

LxCharFormat* LxTextDocument::charFormat(int index) const
{
    // An index outside the list gives null rather than failing.
    return index >= 0 && index < charFormatCount() ? m_charFormats[static_cast<std::size_t>(index)] : nullptr;
}

LxTextFormat* LxTextDocument::textFormat(int index) const
{
    return index >= 0 && index < static_cast<int>(m_textFormats.size())
               ? m_textFormats[static_cast<std::size_t>(index)]
               : nullptr;
}

int LxTextDocument::addCharFormat(LxCharFormat* format)
{
    if (!format)
        return -1;
    // The document takes ownership; the destructor deletes it. The return value is the format's
    // index.
    m_charFormats.push_back(format);
    return charFormatCount() - 1;
}

bool LxTextDocument::setCharFormat(int start, int end, int formatIndex)
{
    // The range is [start, end) and must not be empty. The format index must name an existing
    // format.
    if (start < 0 || end > length() || start >= end || !charFormat(formatIndex))
        return false;
    // Formats of every character, changed, then cut into runs again.
    Vector<std::int32_t> formats(m_chars.size());
    for (int run = 0; run < runCount(); ++run) {
        for (int i = runStart(run); i < runEnd(run); ++i)
            formats[static_cast<std::size_t>(i)] = runFormat(run);
    }
    for (int i = start; i < end; ++i)
        formats[static_cast<std::size_t>(i)] = formatIndex;
    m_runStarts.clear();
    m_runFormats.clear();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // A new run starts wherever a character's format differs from the one before it. Example:
        // "abcdef" all in format 0, after setCharFormat(2, 4, 1), gives runs at 0, 2 and 4 with
        // formats 0, 1 and 0.
        if (i == 0 || formats[i] != formats[i - 1]) {
            m_runStarts.push_back(static_cast<std::int32_t>(i));
            m_runFormats.push_back(formats[i]);
        }
    }
    return true;
}

int LxTextDocument::runAt(int position) const
{
    int run = 0;
    // A linear scan for the last run that starts at or before the position. Positions past the end
    // fall in the last run.
    while (run + 1 < runCount() && runStart(run + 1) <= position)
        ++run;
    return run;
}

void LxTextDocument::addValidator(LxDocumentValidater* validator)
{
    // A null validator is ignored. An added one is owned and deleted by the document.
    if (validator)
        m_validators.push_back(validator);
}
