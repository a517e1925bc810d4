#pragma once
// LxGraphicsEditText: the item inside an edit field that draws its text document: the text, then
// the caret (through the process's LxInputFocusPainter, black), then the selection (blue at a
// quarter alpha over the text). Everything is drawn shifted by the text origin (the horizontal
// shift that keeps the caret in view, and a vertical offset); the item clips its painting to its
// own rectangle. It owns the document and the layout engine. UI thread only.

#include "LxGraphicsItem.h"
#include "LxTextDocument.h"
#include "LxTextLayoutEngine.h"

class LxGraphicsEditText : public LxGraphicsItem {
    LX_DECLARE_CLASS(LxGraphicsEditText)

public:
    explicit LxGraphicsEditText(LxGraphicsItem* parent = nullptr);
    ~LxGraphicsEditText() override;

    LxTextDocument* document() const { return m_document; }
    LxTextLayoutEngine* layoutEngine() const { return m_engine; }

    void setTextShift(double x);
    double textShift() const { return m_shift; }
    void setTextOffsetY(double y);
    double textOffsetY() const { return m_offsetY; }
    // The bounding rectangle moved by the text origin: the box text, caret and selection are laid
    // out in.
    LxRectF layoutBox() const;

    void paint(LxPainter* painter, const void* option) override;
    void itemChanged(int change, const LxVariant& newValue, const LxVariant& oldValue) override;

    static const LxColor kCaretColor;
    static const LxColor kSelectionColor;

private:
    LxTextDocument* m_document;
    LxTextLayoutEngine* m_engine;
    double m_shift = 0.0;
    double m_offsetY = 0.0;
};
