/*
 * Implements the edit field's text item, which owns a document and a layout engine from
 * construction to destruction. The two setters move the text origin and repaint only when the
 * value changes. paint() lays everything out in layoutBox() and draws the text, then the caret,
 * then the selection. A geometry change asks the engine to lay out again only when the document's
 * first format reflows and the width changed.
 */
#include "LxGraphicsEditText.h"

#include "LxInputFocusPainter.h"
#include "LxPainter.h"

LX_DEFINE_CLASS(LxGraphicsEditText, lxTypeTag("GETT"), LxGraphicsItem)

const LxColor LxGraphicsEditText::kCaretColor{0, 0, 0, 255};
const LxColor LxGraphicsEditText::kSelectionColor{0, 0, 151, 64};

LxGraphicsEditText::LxGraphicsEditText(LxGraphicsItem* parent)
    : LxGraphicsItem(parent), m_document(new LxTextDocument()), m_engine(new LxTextLayoutEngine())
{
    setObjectName(L"graphicsEditText");
    setFlag(ItemClipsToShape);
}

LxGraphicsEditText::~LxGraphicsEditText()
{
    delete m_engine;
    delete m_document;
}

void LxGraphicsEditText::setTextShift(double x)
{
    // Setting an equal value returns before update(), so it causes no repaint.
    if (m_shift == x)
        return;
    m_shift = x;
    update();
}

void LxGraphicsEditText::setTextOffsetY(double y)
{
    if (m_offsetY == y)
        return;
    m_offsetY = y;
    update();
}

LxRectF LxGraphicsEditText::layoutBox() const
{
    return boundingRect().translated(m_shift, m_offsetY);
}

void LxGraphicsEditText::paint(LxPainter* painter, const void*)
{
    if (!painter)
        return;
    const LxRectF box = layoutBox();
    m_engine->drawRuns(*painter, *m_document, box);
    LxPointF top, bottom;
    // The caret is painted only when the engine reports a caret line for the document in this box.
    if (m_engine->caretLine(*m_document, box, top, bottom))
        LxInputFocusPainter::instance()->paintCaret(painter, this, top, bottom, kCaretColor);
    m_engine->drawSelection(*painter, *m_document, box, kSelectionColor);
}

void LxGraphicsEditText::itemChanged(int change, const LxVariant& newValue, const LxVariant& oldValue)
{
    LxGraphicsItem::itemChanged(change, newValue, oldValue);
    if (change != GeometryChange)
        return;
    // Only the format at index 0 is consulted. A change from 100x20 to 100x30 keeps the width, so
    // it leaves the layout alone.
    const LxTextFormat* format = m_document->textFormat(0);
    if (format && format->reflow() && newValue.value<LxRectF>().width != oldValue.value<LxRectF>().width)
        m_engine->invalidate(1);
}
