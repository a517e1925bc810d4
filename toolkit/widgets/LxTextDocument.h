#pragma once
// The text model of the edit fields: LxTextDocument holds UTF-16 code units split into runs, each
// run pointing to a character format (LxCharFormat: font and colour), with a caret and an anchor
// cursor (LxTextCursor) and validators (LxDocumentValidater) that may veto each single insertion
// or removal, asked before the change and, if they wish, after it.
//
//     LxTextDocument doc;
//     doc.addValidator(new LxNumWidthDocValidater(&doc, 120));   // the document owns it
//     int accepted = doc.insertText(L"C:\\Games", -1);            // stops at the first refusal
//
// The document holds at most maximumLength() (65536) code units. It never has fewer than one run:
// the first run always starts at 0. UI thread only.

#include <cstdint>
#include <vector>

#include "LxContainers.h"
#include "LxFont.h"
#include "LxGeometry.h"
#include "LxPoolAllocator.h"
#include "LxRttiObject.h"

class LxPainter;
class LxTextDocument;

// A position in a document, always within [0, text length] when set or moved.
class LxTextCursor : public LxRttiObject {
    LX_DECLARE_CLASS(LxTextCursor)

public:
    explicit LxTextCursor(LxTextDocument* document = nullptr) : m_document(document) {}

    LxTextDocument* document() const { return m_document; }
    int position() const { return m_position; }
    void setPosition(int position);
    void moveToStart() { setPosition(0); }
    void moveToEnd();
    void moveLeft(int n) { setPosition(m_position - n); }
    void moveRight(int n) { setPosition(m_position + n); }
    // To the start of the word left of the cursor (blank, tab and line feed separate words), n times.
    void wordLeft(int n);
    // Past the word at the cursor and the separators after it, n times.
    void wordRight(int n);
    // After the line feed before the cursor (or to 0), and to the next line feed (or the end).
    void lineStart();
    void lineEnd();
    // The same column of the line above or below, at most that line's end; nothing on the first
    // or the last line.
    void lineUp();
    void lineDown();

private:
    int startOfLine(int position) const;
    int endOfLine(int position) const;

    LxTextDocument* m_document;
    int m_position = 0;
};

// Font (with colour) of a run: measures and draws text.
class LxCharFormat : public LxRttiObject {
    LX_DECLARE_CLASS(LxCharFormat)

public:
    LxCharFormat() = default;
    explicit LxCharFormat(const LxFont& font) : m_font(font) {}

    const LxFont& font() const { return m_font; }
    LxFont& font() { return m_font; }
    void setFont(const LxFont& font) { m_font = font; }

    // Width and height of the text in the font (trailing blanks counted); GDI+ must be running.
    virtual LxSizeF measure(const LxString& text) const;
    virtual void drawChar(LxPainter& painter, wchar_t character, const LxRectF& rect) const;
    virtual void drawText(LxPainter& painter, const wchar_t* text, int length, const LxRectF& rect) const;
    // The text in the font into the rectangle; nothing for a rectangle without area.
    virtual void draw(LxPainter& painter, const LxString& text, const LxRectF& rect) const;

private:
    LxFont m_font;
};

// Paragraph settings. With reflow set, the layout engine breaks lines to the box width.
class LxTextFormat : public LxRttiObject {
    LX_DECLARE_CLASS(LxTextFormat)

public:
    bool reflow() const { return m_reflow; }
    void setReflow(bool reflow) { m_reflow = reflow; }

private:
    bool m_reflow = false;
};

// Base of the validators: accepts everything. A validator is asked when it is enabled and both
// its kinds mask (Insertion, Removal) and its phases mask (Before, After) match the change.
class LxDocumentValidater : public LxRttiObject {
    LX_DECLARE_CLASS(LxDocumentValidater)

public:
    enum Kind { Insertion = 0x1, Removal = 0x2 };
    enum Phase { Before = 0x1, After = 0x2 };

    explicit LxDocumentValidater(LxTextDocument* document = nullptr) : m_document(document) {}

    LxTextDocument* document() const { return m_document; }
    int kinds() const { return m_kinds; }
    void setKinds(int kinds) { m_kinds = kinds; }
    int phases() const { return m_phases; }
    void setPhases(int phases) { m_phases = phases; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool asks(int kind, int phase) const { return m_enabled && (m_kinds & kind) && (m_phases & phase); }

    // Re-derives any state from the whole text of the document.
    virtual void recount() {}
    virtual bool checkInsert(wchar_t character, int position);
    virtual bool checkRemove(wchar_t character, int position);

private:
    LxTextDocument* m_document;
    int m_kinds = 0;
    int m_phases = Before;
    bool m_enabled = false;
};

class LxTextDocument : public LxRttiObject {
    LX_DECLARE_CLASS(LxTextDocument)

public:
    // One character format (the default font), one text format, one run at 0, cursors at 0.
    LxTextDocument();
    ~LxTextDocument() override;
    LxTextDocument(const LxTextDocument&) = delete;
    LxTextDocument& operator=(const LxTextDocument&) = delete;

    static constexpr int kMaximumLength = 0x10000;
    int maximumLength() const { return kMaximumLength; }

    // Inserts at position (-1 appends). False when the document is full, the position is outside
    // [0, length] or a before-phase validator refuses: then text, runs and cursors are unchanged.
    // False also when an after-phase validator refuses, but the character then stays inserted.
    // The character joins the run that starts at the position, else the run holding it.
    bool insertChar(wchar_t character, int position);
    bool appendChar(wchar_t character) { return insertChar(character, -1); }
    // Character by character from position (-1 appends); stops at the first refusal and returns
    // the number of characters accepted.
    int insertText(const LxString& text, int position);
    // Removes the character at position. False when there is none or a before-phase validator
    // refuses (nothing changed), or when an after-phase validator refuses (removed all the same).
    // Cursors beyond the new end move to it.
    bool removeChar(int position);
    // Removes every character from the end through removeChar (so validators see each), empties
    // the text whatever they answered, keeps the first run's format for the single remaining run,
    // puts both cursors at 0 and lets every validator recount.
    void clear();

    LxString text() const;
    int length() const { return static_cast<int>(m_chars.size()); }
    const wchar_t* characters() const { return m_chars.data(); }
    wchar_t charAt(int position) const { return m_chars[static_cast<std::size_t>(position)]; }

    // Formats by index; null for an index that does not exist.
    LxCharFormat* charFormat(int index) const;
    LxTextFormat* textFormat(int index) const;
    int charFormatCount() const { return static_cast<int>(m_charFormats.size()); }
    // Takes ownership; returns the new format's index, or -1 (and deletes it) for null.
    int addCharFormat(LxCharFormat* format);
    // Gives [start, end) the character format; runs are split and merged as needed. False (and
    // nothing changed) for an empty or outside range or an unknown format.
    bool setCharFormat(int start, int end, int formatIndex);

    int runCount() const { return static_cast<int>(m_runStarts.size()); }
    int runStart(int run) const { return m_runStarts[static_cast<std::size_t>(run)]; }
    // End of the run: the next run's start, or the text length for the last.
    int runEnd(int run) const { return run + 1 < runCount() ? runStart(run + 1) : length(); }
    int runFormat(int run) const { return m_runFormats[static_cast<std::size_t>(run)]; }
    // The run that holds the character at position (the last run for the end).
    int runAt(int position) const;

    // Appends; the document owns it. Null is ignored.
    void addValidator(LxDocumentValidater* validator);
    int validatorCount() const { return static_cast<int>(m_validators.size()); }

    LxTextCursor& cursor() { return m_cursor; }
    const LxTextCursor& cursor() const { return m_cursor; }
    LxTextCursor& anchor() { return m_anchor; }
    const LxTextCursor& anchor() const { return m_anchor; }

private:
    template <typename T>
    using Vector = std::vector<T, LxPoolAllocator<T>>;

    bool askInsert(int phase, wchar_t character, int position);
    bool askRemove(int phase, wchar_t character, int position);
    void dropEmptyRuns();

    Vector<wchar_t> m_chars;
    Vector<std::int32_t> m_runStarts;
    Vector<std::int32_t> m_runFormats;
    Vector<LxCharFormat*> m_charFormats;
    Vector<LxTextFormat*> m_textFormats;
    LxTextCursor m_cursor;
    LxTextCursor m_anchor;
    Vector<LxDocumentValidater*> m_validators;
};
