#pragma once
// The validators of the edit fields.
//
// LxNumWidthDocValidater limits the display width of a document's text: a code unit below 256
// counts 1, every other 2 (a CJK character is about twice as wide as a Latin one). An insertion
// that would take the total past the limit is refused; the total starts at 0 when the validator is
// made, so attach it to an empty document or call recount().
//
//     edit->editText()->document()->addValidator(new LxNumWidthDocValidater(doc, 120));
//
// LxEditEventListener (every LxSimpleEdit adds one) reports each inserted and removed character,
// after the change, as an LxTextEditEvent sent to its edit. UI thread only.

#include "LxTextDocument.h"

class LxSimpleEdit;

class LxNumWidthDocValidater : public LxDocumentValidater {
    LX_DECLARE_CLASS(LxNumWidthDocValidater)

public:
    explicit LxNumWidthDocValidater(LxTextDocument* document = nullptr, int limit = 0);

    static int widthOf(wchar_t character) { return character < 256 ? 1 : 2; }
    int total() const { return m_total; }
    int limit() const { return m_limit; }

    void recount() override;
    bool checkInsert(wchar_t character, int position) override;
    bool checkRemove(wchar_t character, int position) override;

private:
    int m_total = 0;
    int m_limit;
};

class LxEditEventListener : public LxDocumentValidater {
    LX_DECLARE_CLASS(LxEditEventListener)

public:
    explicit LxEditEventListener(LxTextDocument* document = nullptr, LxSimpleEdit* edit = nullptr);

    bool checkInsert(wchar_t character, int position) override;
    bool checkRemove(wchar_t character, int position) override;

private:
    LxSimpleEdit* m_edit;
};
