#include "RowRenderer.h"

#include "ByteEditor.h"
#include "CodePage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Enough layouts for the rows of both areas and a page of scrolling either way.
constexpr std::size_t MaxCached = 256;

QString controlLabel(unsigned char b)
{
    switch (b) {
    case '\r':
        return QStringLiteral("CR");
    case '\n':
        return QStringLiteral("LF");
    case '\t':
        return QStringLiteral("HT");
    default:
        return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
}

} // namespace

// A stretch of a row laid out: the bytes [from, to) of the row that starts at `rowStart`, as characters (a
// control byte as a no-break space of a cell's width, its symbol drawn over it), in the line's direction.
struct RowRenderer::Shaped
{
    std::size_t rowStart = 0, from = 0, to = 0;
    bool rightToLeft = false;
    QString text;
    std::vector<std::pair<int, unsigned char>> controls; // index in `text`, byte
    QTextLayout layout;
    double width = 0;
};

RowRenderer::RowRenderer(const ByteEditor &editor) : m_editor(editor) {}

RowRenderer::~RowRenderer() = default;

void RowRenderer::setFont(const QFont &font)
{
    m_font = font;
    const QFontMetrics fm(font);
    m_cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
    m_lineHeight = std::max(1, fm.height());
    m_ascent = fm.ascent();
    m_symbolFont = font;
    m_symbolFont.setBold(false);
    m_symbolFont.setPixelSize(std::max(5, m_lineHeight / 2 - 1));
    chooseShapingFont();
}

void RowRenderer::chooseShapingFont() const
{
    // Debian's DejaVu Sans Mono has Arabic but no Hebrew, and draws a Vietnamese tone mark beside a letter it
    // has no precomposed glyph for; Liberation Mono has both scripts' letters, precomposed. Tlwg Typo is the
    // Thai fixed-pitch face whose marks sit on their consonant (Tlwg Mono, which fontconfig may find first,
    // gives each mark a cell). Windows' own faces follow for a Windows machine.
    m_fontSet = CodePage::selected();
    QStringList families = m_font.families();
    if (families.isEmpty())
        families = {m_font.family()};
    const QStringList faces = {QStringLiteral("Liberation Mono"), QStringLiteral("Tlwg Typo"),
                               QStringLiteral("Courier New"), QStringLiteral("Tahoma")};
    if (m_fontSet == CodePage::Set::Windows1258)
        families.prepend(faces.front());
    for (const QString &face : faces)
        if (!families.contains(face))
            families.append(face);
    m_shapingFont = m_font;
    m_shapingFont.setFamilies(families);
    m_widthsKnown = false;
    clearCache();
}

const RowLayout::Widths &RowRenderer::byteWidths() const
{
    if (m_fontSet != CodePage::selected())
        chooseShapingFont();
    if (m_widthsKnown)
        return m_widths;
    m_widthsKnown = true;
    m_widths.clear();
    if (!CodePage::anyNeedsEngine())
        return m_widths;
    const auto width = [this](const QString &text) {
        QTextLayout layout(text, m_shapingFont);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        return line.isValid() ? line.naturalTextWidth() : 0.0;
    };
    // A mark is measured on a letter of its script; an Arabic letter in each of its joined forms, between
    // tatweels (whose own width is taken off), since a row's letters may take any of them.
    QChar base = QLatin1Char('a');
    switch (m_fontSet) {
    case CodePage::Set::Windows874:
        base = QChar(0x0E01);
        break;
    case CodePage::Set::Windows1255:
        base = QChar(0x05D0);
        break;
    case CodePage::Set::Windows1256:
        base = QChar(0x0628);
        break;
    default:
        break;
    }
    const QChar tatweel(0x0640);
    const double baseWidth = width(QString(base));
    const double tatweelWidth = width(QString(2, tatweel)) / 2;
    const double cell = m_cellWidth;
    m_widths.assign(256, RowLayout::Cell);
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        if (CodePage::isControlByte(byte))
            continue; // a boxed symbol in a cell
        const QChar c(CodePage::toChar(byte));
        double w = 0;
        const bool mark = CodePage::traits(byte) & CodePage::Extends;
        if (mark) {
            w = std::max(0.0, width(QString(base) + c) - baseWidth);
        } else {
            w = width(QString(c));
            if (c.joiningType() == QChar::Joining_Dual || c.joiningType() == QChar::Joining_Right ||
                c.joiningType() == QChar::Joining_Causing)
                w = std::max({w, width(QString(tatweel) + c) - tatweelWidth,
                              width(QString(c) + tatweel) - tatweelWidth,
                              width(QString(tatweel) + c + tatweel) - 2 * tatweelWidth});
        }
        // A letter takes at least its cell (a row without shaping draws it in one); a width within a
        // hundredth of a pixel of whole cells is that many cells.
        const auto units = std::size_t(std::ceil((w - 0.01) * RowLayout::Cell / cell));
        m_widths[std::size_t(b)] = std::uint16_t(
            std::min<std::size_t>(mark ? units : std::max<std::size_t>(units, RowLayout::Cell), 0xFFFF));
    }
    if (std::all_of(m_widths.begin(), m_widths.end(), [](auto w) { return w == RowLayout::Cell; }))
        m_widths.clear();
    return m_widths;
}

std::size_t RowRenderer::cachedCharacters() const
{
    std::size_t n = 0;
    for (const auto &entry : m_cache)
        n += std::size_t(entry->text.size());
    return n;
}

void RowRenderer::clearCache() const
{
    m_cache.clear();
}

const RowRenderer::Shaped *RowRenderer::shaped(const View &view, std::size_t row) const
{
    if (!CodePage::anyNeedsEngine())
        return nullptr;
    if (CodePage::selected() != m_fontSet)
        chooseShapingFont();
    const RowLayout &rows = m_editor.rows();
    const std::size_t start = rows.start(row);
    const std::size_t stop = rows.endBeforeBreak(row);
    std::size_t from = start;
    std::size_t to = stop;
    if (stop - start > MaxStretch) {
        // A long line is laid out around what is shown, in steps, so that scrolling a little reuses the
        // layout; both ends are cluster boundaries.
        const std::size_t shown = view.wrap ? 0 : std::min(view.leftColumn, stop - start);
        const std::size_t step = shown / StretchStep;
        from = start + (step > 0 ? (step - 1) * StretchStep : 0);
        to = std::min(stop, start + (step + 2) * StretchStep + std::size_t(std::max(0, view.columns)));
        from = std::min(stop, m_editor.clusterEnd(from));
        to = std::min(stop, m_editor.clusterEnd(to));
    }
    const ByteString bytes = m_editor.read(from, to - from);
    const bool rightToLeft = m_editor.isRightToLeftAt(start);
    const bool needsEngine =
        rightToLeft || std::any_of(bytes.begin(), bytes.end(), [](char b) {
            return CodePage::traits(static_cast<unsigned char>(b)) & CodePage::NeedsEngine;
        });
    if (!needsEngine)
        return nullptr;

    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    std::vector<std::pair<int, unsigned char>> controls;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (CodePage::isControlByte(b)) {
            controls.emplace_back(int(i), b);
            text[qsizetype(i)] = QChar(0x00A0);
        } else {
            text[qsizetype(i)] = QChar(CodePage::toChar(b));
        }
    }
    for (const auto &entry : m_cache)
        if (entry->from == from && entry->rowStart == start && entry->rightToLeft == rightToLeft &&
            entry->text == text)
            return entry.get();

    auto made = std::make_unique<Shaped>();
    made->rowStart = start;
    made->from = from;
    made->to = to;
    made->rightToLeft = rightToLeft;
    made->text = std::move(text);
    made->controls = std::move(controls);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    made->layout.setText(made->text);
    made->layout.setFont(m_shapingFont);
    made->layout.setTextOption(option);
    made->layout.setCacheEnabled(true);
    made->layout.beginLayout();
    QTextLine line = made->layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e9);
        line.setPosition(QPointF(0, 0));
    }
    made->layout.endLayout();
    made->width = line.isValid() ? line.naturalTextWidth() : 0;
    if (m_cache.size() >= MaxCached)
        m_cache.erase(m_cache.begin());
    m_cache.push_back(std::move(made));
    return m_cache.back().get();
}

bool RowRenderer::isShaped(const View &view, std::size_t row) const
{
    return shaped(view, row) != nullptr;
}

double RowRenderer::originOf(const View &view, const Shaped &s) const
{
    const double cell = m_cellWidth;
    const double scrolled = view.wrap ? 0 : double(view.leftColumn) * cell;
    const double offset = double(s.from - s.rowStart) * cell;
    // Whole pixels, as the cells have: the glyphs are drawn alike wherever the row stands.
    if (!s.rightToLeft)
        return std::round(view.margin + offset - scrolled);
    // A right-to-left line ends at the right edge of the text: the area's width, or without wrapping the
    // longest row's, as a text editor aligns it.
    const std::size_t textColumns =
        view.wrap ? std::size_t(view.columns)
                  : std::max<std::size_t>(std::size_t(view.columns), m_editor.rows().longest() + 1);
    return std::round(view.margin + double(textColumns) * cell - offset - s.width - scrolled);
}

int RowRenderer::cellX(const View &view, std::size_t row, std::size_t pos) const
{
    const auto col = qint64(pos - m_editor.rows().start(row)) - qint64(view.wrap ? 0 : view.leftColumn);
    return int(std::clamp<qint64>(view.margin + col * m_cellWidth, -(1 << 30), 1 << 30));
}

int RowRenderer::caretX(const View &view, std::size_t pos) const
{
    pos = std::min(pos, m_editor.size());
    const std::size_t row = m_editor.rows().rowOf(pos);
    if (const Shaped *s = shaped(view, row); s && pos >= s->from && pos <= s->to) {
        const QTextLine line = s->layout.lineAt(0);
        return int(std::lround(originOf(view, *s) + line.cursorToX(int(pos - s->from))));
    }
    return cellX(view, row, pos);
}

QRect RowRenderer::characterRect(const View &view, std::size_t pos, int y) const
{
    pos = std::min(pos, m_editor.size());
    const std::size_t row = m_editor.rows().rowOf(pos);
    if (const Shaped *s = shaped(view, row); s && pos >= s->from && pos <= s->to) {
        const QTextLine line = s->layout.lineAt(0);
        const double origin = originOf(view, *s);
        const double at = line.cursorToX(int(pos - s->from));
        if (pos == s->to) {
            const int x = int(std::lround(origin + at));
            return QRect(s->rightToLeft ? x - m_cellWidth : x, y, m_cellWidth, m_lineHeight);
        }
        const std::size_t next = std::min(s->to, m_editor.stepRight(pos));
        const double after = line.cursorToX(int(next - s->from));
        const int left = int(std::lround(origin + std::min(at, after)));
        const int width = std::max(1, int(std::lround(std::abs(after - at))));
        return QRect(left, y, width, m_lineHeight);
    }
    return QRect(cellX(view, row, pos), y, m_cellWidth, m_lineHeight);
}

std::size_t RowRenderer::positionAt(const View &view, std::size_t row, int x) const
{
    const RowLayout &rows = m_editor.rows();
    const std::size_t start = rows.start(row);
    const std::size_t last = rows.lastCaretPos(row);
    if (const Shaped *s = shaped(view, row)) {
        const QTextLine line = s->layout.lineAt(0);
        const int index = line.xToCursor(x - originOf(view, *s), QTextLine::CursorBetweenCharacters);
        return std::clamp(s->from + std::size_t(std::max(0, index)), start, last);
    }
    const qint64 left = view.wrap ? 0 : qint64(view.leftColumn);
    const qint64 col = std::max<qint64>(0, left + (x - view.margin + m_cellWidth / 2) / m_cellWidth);
    return std::min(start + std::size_t(col), last);
}

void RowRenderer::paintRow(QPainter &painter, const View &view, std::size_t row, int y,
                           const Pens &pens) const
{
    if (const Shaped *s = shaped(view, row))
        paintShaped(painter, view, *s, y, pens);
    else
        paintCells(painter, view, row, y, pens);
}

// The visible cells of `row`, whose top is at `y`.
void RowRenderer::paintCells(QPainter &painter, const View &view, std::size_t row, int y,
                             const Pens &pens) const
{
    const RowLayout &rows = m_editor.rows();
    const std::size_t cols = std::size_t(view.columns) + 2;
    const std::size_t leftCol = view.wrap ? 0 : view.leftColumn;
    const auto [selFrom, selTo] = m_editor.selection();
    const std::size_t start = rows.start(row);
    const std::size_t stop = rows.endBeforeBreak(row);
    const std::size_t from = std::min(stop, start + leftCol);
    const std::size_t to = std::min(stop, from + cols);
    // A selected line break shows as a selected cell after the row's text.
    if (rows.endsWithBreak(row) && stop >= selFrom && stop < selTo && stop >= from && stop - from < cols)
        painter.fillRect(view.margin + int(stop - from) * m_cellWidth, y, m_cellWidth, m_lineHeight,
                         pens.selectedBack);
    const ByteString bytes = m_editor.read(from, to - from);
    // Each cell is one character on its own: in a window laid out right to left, a bracket drawn alone
    // would otherwise be mirrored.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    painter.setLayoutDirection(Qt::LeftToRight);
    for (std::size_t i = from; i < to; ++i) {
        const int x = view.margin + int(i - from) * m_cellWidth;
        const bool selected = i >= selFrom && i < selTo;
        const QRect cell(x, y, m_cellWidth, m_lineHeight);
        if (selected)
            painter.fillRect(cell, pens.selectedBack);
        const auto b = static_cast<unsigned char>(bytes[i - from]);
        painter.setPen(selected ? pens.selectedText : pens.text);
        if (CodePage::isControlByte(b))
            paintControlCell(painter, cell, b);
        else if (b != ' ')
            painter.drawText(x, y + m_ascent, QString(QChar(CodePage::toChar(b))));
    }
    painter.setLayoutDirection(direction);
}

// A shaped stretch, its baseline on the cells' baseline; the selection as the layout's visual runs.
void RowRenderer::paintShaped(QPainter &painter, const View &view, const Shaped &s, int y,
                              const Pens &pens) const
{
    const QTextLine line = s.layout.lineAt(0);
    const double origin = originOf(view, s);
    const auto [selFrom, selTo] = m_editor.selection();
    QList<QTextLayout::FormatRange> selections;
    if (selFrom < s.to && selTo > s.from) {
        QTextLayout::FormatRange range;
        range.start = int(std::max(selFrom, s.from) - s.from);
        range.length = int(std::min(selTo, s.to) - s.from) - range.start;
        range.format.setBackground(pens.selectedBack);
        range.format.setForeground(pens.selectedText);
        selections.append(range);
    }
    const RowLayout &rows = m_editor.rows();
    const std::size_t row = rows.rowOf(s.rowStart);
    const std::size_t stop = rows.endBeforeBreak(row);
    if (s.to == stop && rows.endsWithBreak(row) && stop >= selFrom && stop < selTo) {
        const double end = s.rightToLeft ? origin - m_cellWidth : origin + s.width;
        painter.fillRect(QRectF(end, y, m_cellWidth, m_lineHeight), pens.selectedBack);
    }
    painter.setPen(pens.text);
    s.layout.draw(&painter, QPointF(origin, std::round(y + m_ascent - line.ascent())), selections);
    for (const auto &[index, b] : s.controls) {
        const double a = line.cursorToX(index);
        const double after = line.cursorToX(index + 1);
        const QRect cell(int(std::lround(origin + std::min(a, after))), y, m_cellWidth, m_lineHeight);
        const std::size_t pos = s.from + std::size_t(index);
        painter.setPen(pos >= selFrom && pos < selTo ? pens.selectedText : pens.text);
        paintControlCell(painter, cell, b);
    }
}

// A control code is a small box with two stacked characters: CR, LF and HT for the common ones, the
// hexadecimal code for the rest. No font is needed for it.
void RowRenderer::paintControlCell(QPainter &painter, const QRect &cell, unsigned char b) const
{
    const QString label = controlLabel(b);
    painter.setFont(m_symbolFont);
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    const int half = m_lineHeight / 2;
    painter.drawText(QRect(cell.x(), cell.y() + 1, m_cellWidth, half - 1), Qt::AlignCenter, label.left(1));
    painter.drawText(QRect(cell.x(), cell.y() + half, m_cellWidth, half - 1), Qt::AlignCenter,
                     label.mid(1, 1));
    painter.setFont(m_font);
}
