#pragma once
// Draws a text area's rows and answers where a byte is drawn and which byte lies under a point.
//
// A row of digits and simple letters is drawn as cells, a byte a cell, which costs nothing to lay out and
// is as fast at 800 million digits as at eight. A row that holds a character the text engine must order or
// shape (a right-to-left letter, an Arabic joining letter, a combining mark), or that belongs to a line
// written right to left, is laid out by Qt's QTextLayout (HarfBuzz shaping, the Unicode bidirectional
// algorithm, font fallback), over a bounded stretch of the row around what is shown, cut at character
// cluster boundaries; each line's base direction is that of its first strong character, and a right-to-left
// line is aligned to the right. Either way every byte keeps its place in the model: one byte is one UTF-16
// unit of the layout, a control byte is drawn as its boxed symbol in a cell of its own.
//
// Layouts are kept in a cache of their own, apart from the painting, as KTextEditor keeps its layout cache
// apart from its renderer: a row is shaped once and drawn from the cache until its bytes, its direction or
// the font change (the cache compares the stretch's characters, so no edit needs to tell it anything).

#include "CodePage.h"
#include "RowLayout.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

class ByteEditor;
class QPainter;
class QTextLayout;

class RowRenderer
{
public:
    // Where the view shows the text: whether it wraps, the first column shown without wrapping, how many
    // columns fit, and the left margin; the cell size and baseline come from the font.
    struct View
    {
        bool wrap = false;
        std::size_t leftColumn = 0;
        int columns = 1;
        int margin = 2;
    };
    // How a paint draws: the colours of the text and of the selection.
    struct Pens
    {
        QColor text, selectedText, selectedBack;
    };

    explicit RowRenderer(const ByteEditor &editor);
    ~RowRenderer();
    RowRenderer(const RowRenderer &) = delete;
    RowRenderer &operator=(const RowRenderer &) = delete;

    // The area's font; shaped rows use it with faces for the scripts it lacks (see shapingFont()).
    void setFont(const QFont &font);
    int cellWidth() const { return m_cellWidth; }
    int lineHeight() const { return m_lineHeight; }
    int ascent() const { return m_ascent; }
    // The font shaped rows are laid out in: the area's font first, then, for each script whose glyphs or
    // mark positioning it lacks, a face that has them (Hebrew and Vietnamese in Liberation Mono, Thai in
    // Tlwg Typo, whose marks sit on their consonant), then whatever the system's fallback finds.
    const QFont &shapingFont() const { return m_shapingFont; }

    // How wide the text engine draws each byte of the selected set, for wrapping rows so that none runs past
    // the area: none when every byte is drawn a cell (the sets with no byte that needs the engine).
    const RowLayout::Widths &byteWidths() const;

    // Draws `row` with its top at `y`.
    void paintRow(QPainter &painter, const View &view, std::size_t row, int y, const Pens &pens) const;
    // The rectangle of the character at `pos` (a cell on the cell path; the cluster's glyphs on a shaped
    // row), in view coordinates, with the row's top at `y`.
    QRect characterRect(const View &view, std::size_t pos, int y) const;
    // The x of a caret at `pos`, as the layout puts it.
    int caretX(const View &view, std::size_t pos) const;
    // The caret position nearest `x` on `row`: a cluster boundary, never past the row's last caret position.
    std::size_t positionAt(const View &view, std::size_t row, int x) const;
    // Whether `row` is drawn by the text engine (as it is shown in `view`).
    bool isShaped(const View &view, std::size_t row) const;
    // How many rows' layouts the cache holds.
    std::size_t cachedLayouts() const { return m_cache.size(); }
    // How many characters the cached layouts hold, all told.
    std::size_t cachedCharacters() const;
    // Forgets every layout (the font changed).
    void clearCache() const;

    // The longest stretch of a row that is laid out in one piece; a longer row is laid out around what is
    // shown, in pieces of StretchStep.
    static constexpr std::size_t MaxStretch = 4096;
    static constexpr std::size_t StretchStep = 2048;

private:
    struct Shaped;
    // The stretch of `row` that `view` shows, laid out, or null when it is drawn as cells.
    const Shaped *shaped(const View &view, std::size_t row) const;
    // The shaping font for the font and the selected character set; forgets every layout.
    void chooseShapingFont() const;
    // The x of the layout's left edge in view coordinates.
    double originOf(const View &view, const Shaped &s) const;
    int cellX(const View &view, std::size_t row, std::size_t pos) const;
    void paintCells(QPainter &painter, const View &view, std::size_t row, int y, const Pens &pens) const;
    void paintShaped(QPainter &painter, const View &view, const Shaped &s, int y, const Pens &pens) const;
    void paintControlCell(QPainter &painter, const QRect &cell, unsigned char b) const;

    const ByteEditor &m_editor;
    QFont m_font;
    mutable QFont m_shapingFont;
    mutable CodePage::Set m_fontSet = CodePage::Set::Windows1252;
    mutable RowLayout::Widths m_widths;
    mutable bool m_widthsKnown = false;
    QFont m_symbolFont; // the small font of control symbols
    int m_cellWidth = 8;
    int m_lineHeight = 16;
    int m_ascent = 12;
    mutable std::vector<std::unique_ptr<Shaped>> m_cache;
};
