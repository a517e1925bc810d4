/*
 * Keeps the document, its layout and the item's rectangle in step. Each setter changes the text,
 * the font or the width and then calls relayout, which lays the text out at the text width, makes
 * the item as high as the bottom of the last line and asks for a repaint. Painting reuses the
 * stored lines and pieces, finds by binary search the lines that meet the clip rectangle, and
 * draws only those.
 */
#include "LxTextDocumentItem.h"

#include <algorithm>

#include "LxPainter.h"

LX_DEFINE_CLASS(LxTextDocumentItem, lxTypeTag("TDIM"), LxGraphicsItem)

LxTextDocumentItem::LxTextDocumentItem(LxGraphicsItem* parent) : LxGraphicsItem(parent)
{
    setFlag(ItemClipsToShape);
    // The constructor's document has a text format at index 0. Turning its reflow on makes the
    // engine break lines at the width instead of placing runs side by side on one line.
    if (LxTextFormat* format = m_document.textFormat(0))
        format->setReflow(true);
}

void LxTextDocumentItem::setText(const LxString& text)
{
    // clear keeps the first run's format, so a font set before setText stays in effect.
    m_document.clear();
    m_document.insertText(text, -1);
    relayout();
}

void LxTextDocumentItem::setFont(const LxFont& font)
{
    if (LxCharFormat* format = m_document.charFormat(0))
        format->setFont(font);
    relayout();
}

void LxTextDocumentItem::setTextWidth(double width)
{
    // An exact compare is enough here: an equal width skips the layout, which is the costly step.
    if (width == m_textWidth)
        return;
    m_textWidth = width;
    relayout();
}

void LxTextDocumentItem::relayout()
{
    // The box height is 0 because the reflowed layout reads only the box's x, y and width.
    m_engine.layout(m_document, LxRectF{0.0, 0.0, m_textWidth, 0.0}, m_lines, m_pieces);
    double height = 0.0;
    if (!m_lines.empty())
        height = m_lines.back().y + m_lines.back().height;
    setRect({0.0, 0.0, m_textWidth, height});
    update();
}

void LxTextDocumentItem::paint(LxPainter* painter, const void*)
{
    m_painted = 0;
    const LxRectF visible = clipRect();
    // Lines are in order from the top: find the first that reaches into the visible part.
    const auto first = std::lower_bound(m_lines.begin(), m_lines.end(), visible.y,
                                        [](const LxTextLayoutEngine::Line& line, double top) {
                                            // lower_bound needs lines before the top to compare as
                                            // less: a line whose bottom is at or above the clip
                                            // top lies wholly above it.
                                            return line.y + line.height <= top;
                                        });
    auto last = first;
    // The first line that starts at or below the clip bottom ends the drawn range.
    while (last != m_lines.end() && last->y < visible.bottom()) {
        m_painted += last->pieceCount;
        ++last;
    }
    LxTextLayoutEngine::drawLines(*painter, m_document, m_lines, m_pieces,
                                  static_cast<std::size_t>(first - m_lines.begin()),
                                  static_cast<std::size_t>(last - m_lines.begin()));
}
