#pragma once
// LxTextDocumentItem: a read-only paragraph view. It holds a text document laid out by the
// toolkit's layout engine with lines broken to the item's text width; the item is as wide as that
// width and as high as the laid-out lines. The layout is kept until the text, the font or the width
// changes, and painting draws only the lines that meet the item's clip rectangle, so a long text in
// a scroll area (which gives its content the visible part as clip rectangle) costs only what shows.
//
//     auto* text = new LxTextDocumentItem();
//     text->setFont(LxFont(L"Microsoft YaHei", 12, 0, LxColor{51, 51, 51, 255}));
//     text->setTextWidth(420);
//     text->setText(licence);
//     area->setContent(text);
//
// Text past the document's limit (65,537 characters) is cut there. GDI+ must be running to lay
// out; without it the item stays 0 high. UI thread only.

#include <vector>

#include "LxFont.h"
#include "LxGraphicsItem.h"
#include "LxTextDocument.h"
#include "LxTextLayoutEngine.h"

class LxTextDocumentItem : public LxGraphicsItem {
    LX_DECLARE_CLASS(LxTextDocumentItem)

public:
    explicit LxTextDocumentItem(LxGraphicsItem* parent = nullptr);

    void setText(const LxString& text);
    LxString text() const { return m_document.text(); }
    void setFont(const LxFont& font);
    // Lines break at this width; the item takes it as its width.
    void setTextWidth(double width);
    double textWidth() const { return m_textWidth; }

    const LxTextDocument& document() const { return m_document; }
    const std::vector<LxTextLayoutEngine::Line>& lines() const { return m_lines; }
    const std::vector<LxTextLayoutEngine::Piece>& pieces() const { return m_pieces; }
    // How many pieces the last paint drew.
    int paintedPieces() const { return m_painted; }

    void paint(LxPainter* painter, const void* option) override;

private:
    void relayout();

    LxTextDocument m_document;
    LxTextLayoutEngine m_engine;
    std::vector<LxTextLayoutEngine::Line> m_lines;
    std::vector<LxTextLayoutEngine::Piece> m_pieces;
    double m_textWidth = 0.0;
    int m_painted = 0;
};
