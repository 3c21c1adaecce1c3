// What a text area draws for the scripts that need the text engine, against Qt's own layout of the same
// characters in the same faces: Hebrew and Arabic right to left and joined, Thai and Vietnamese marks on
// their letters, mixed lines, a control byte inside right-to-left text, a selection across a change of
// direction; and where the caret goes and what a click hits.

#include "ByteMemo.h"
#include "ByteText.h"
#include "CodePage.h"
#include "ReferenceLine.h"
#include "ShownMemo.h"

#include <QApplication>
#include <QFontDatabase>
#include <QInputMethodQueryEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

namespace {

constexpr int Margin = 2;

QFont areaFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(12);
    return f;
}

// The faces each script is drawn in: the area's, then Liberation Mono (Hebrew, and Vietnamese first, whose
// precomposed letters DejaVu Sans Mono lacks) and Tlwg Typo (Thai with its marks on their consonants).
QFont referenceFont(CodePage::Set set)
{
    QFont f = areaFont();
    QStringList families = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                            QStringLiteral("Tlwg Typo")};
    if (set == CodePage::Set::Windows1258)
        families.move(1, 0);
    f.setFamilies(families);
    return f;
}

struct Reference
{
    QTextLayout layout;
    double x = 0; // the layout's left edge in the view
    double y = 0;
};

// Qt's own layout of `text` as a line of its own in a view of `columns` cells.
void layOut(Reference &ref, const QString &text, CodePage::Set set, int columns)
{
    const int width = 2 * Margin + columns * QFontMetrics(areaFont()).horizontalAdvance(QLatin1Char('0'));
    const QPointF at = layOutReferenceLine(ref.layout, text, referenceFont(set), areaFont(), width);
    ref.x = at.x();
    ref.y = at.y();
}

QImage drawReference(const Reference &ref, QSize size, const QColor &back, const QColor &ink,
                     const QList<QTextLayout::FormatRange> &selections = {})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(back);
    QPainter p(&image);
    p.setPen(ink);
    ref.layout.draw(&p, QPointF(ref.x, ref.y), selections);
    return image;
}

// Pixels that differ by more than `tolerance` in any channel, outside `ignored`.
int differing(const QImage &a, const QImage &b, int tolerance = 2, const QRect &ignored = {})
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row)
        for (int col = 0; col < std::min(x.width(), y.width()); ++col) {
            if (ignored.contains(col, row))
                continue;
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++count;
        }
    return count;
}

// The first row of the area, as drawn.
QImage firstRow(ByteMemo *memo, int lineHeight)
{
    return memo->viewport()->grab(QRect(0, 0, memo->viewport()->width(), lineHeight)).toImage();
}

int cellWidth()
{
    return QFontMetrics(areaFont()).horizontalAdvance(QLatin1Char('0'));
}

} // namespace

class TestRowRenderer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        const QFont font = areaFont();
        memo = showMemo(QSize(300, 120), Focus::None,
                        &font); // no caret in the pictures, unless a test gives the focus
        QVERIFY(memo);
    }
    void cleanup() { QCOMPARE(endMemo(memo), 0); }

    void rowsLookAsQtLaysThemOut_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        const auto row = [](const char *name, CodePage::Set set, const char *utf8, bool wrap) {
            QTest::newRow(name) << int(set) << QString::fromUtf8(utf8) << wrap;
        };
        row("Hebrew right to left, brackets as typed", CodePage::Set::Windows1255, "שלום עולם (abc) 123",
            false);
        row("Hebrew in the wrapping area", CodePage::Set::Windows1255, "שלום עולם (abc) 123", true);
        row("Hebrew with points", CodePage::Set::Windows1255, "שָׁלוֹם", false);
        row("Arabic joined", CodePage::Set::Windows1256, "مرحبا بالعالم", false);
        row("Arabic with Latin", CodePage::Set::Windows1256, "مرحبا abc لا", true);
        row("Latin first, then Arabic", CodePage::Set::Windows1256, "abc مرحبا 12", false);
        row("Thai marks on their consonants", CodePage::Set::Windows874, "สวัสดีครับ ที่นี่", false);
        row("Vietnamese tones composed", CodePage::Set::Windows1258, "thế giới", false);
        row("Vietnamese in the wrapping area", CodePage::Set::Windows1258, "Tiếng Việt", true);
    }
    void rowsLookAsQtLaysThemOut()
    {
        QFETCH(int, set);
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        CodePage::select(CodePage::Set(set));
        memo->setWordWrap(wrap);
        const ByteString bytes = ByteText::toBytes(text);
        memo->setText(bytes);
        const QString stored = ByteText::toText(bytes);
        QVERIFY(!stored.contains(QLatin1Char('?')));

        const int columns = (memo->viewport()->width() - 2 * Margin) / cellWidth();
        Reference ref;
        layOut(ref, stored, CodePage::Set(set), columns);
        const QPalette pal = memo->palette();
        const int lineHeight = QFontMetrics(areaFont()).height();
        const QImage drawn = firstRow(memo, lineHeight);
        const QImage expected =
            drawReference(ref, drawn.size(), pal.color(QPalette::Base), pal.color(QPalette::Text));
        if (differing(drawn, expected) > 0) {
            drawn.save(QStringLiteral("rowrenderer-drawn.png"));
            expected.save(QStringLiteral("rowrenderer-expected.png"));
        }
        QCOMPARE(differing(drawn, expected), 0);
    }

    // In the wrapping area a row is cut by how wide the text engine draws it, not by its bytes: joined
    // Arabic letters, the Urdu letters, Thai letters and the Vietnamese horned letters are drawn wider than a
    // cell, marks take none, and no row runs past the area's edge, nor is it cut far short of it.
    void wrappedRowsStayInsideTheArea_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, CodePage::Set set, const char *utf8, int times) {
            QString text;
            for (int k = 0; k < times; ++k)
                text += QString::fromUtf8(utf8);
            QTest::newRow(name) << int(set) << text;
        };
        row("Arabic words", CodePage::Set::Windows1256, "مرحبا بالعالم ", 10);
        row("Arabic with no space", CodePage::Set::Windows1256, "ببببببببببسسسسسسسسسس", 6);
        row("Urdu", CodePage::Set::Windows1256, "کتاب گھر میں ہوں ", 10);
        row("Thai", CodePage::Set::Windows874, "สวัสดีครับ ฬษฬษ ", 10);
        row("Vietnamese", CodePage::Set::Windows1258, "Tiếng Việt ơư ƠƯ ", 10);
        row("Vietnamese with no space", CodePage::Set::Windows1258, "ơưƠƯ", 30);
        row("Hebrew with points", CodePage::Set::Windows1255, "שָׁלוֹם עולם ", 12);
    }
    void wrappedRowsStayInsideTheArea()
    {
        QFETCH(int, set);
        QFETCH(QString, text);
        if (set == int(CodePage::Set::Windows874) &&
            !QFontDatabase::families().contains(QStringLiteral("Tlwg Typo")))
            QSKIP("Tlwg Typo, the Thai face with marks on their consonants, is not among the fonts Qt finds "
                  "here (Debian's fonts-tlwg-typo; a Windows program under Wine sees other fonts)");
        CodePage::select(CodePage::Set(set));
        memo->setWordWrap(true);
        const ByteString bytes = ByteText::toBytes(text);
        memo->setText(bytes);
        const int columns = (memo->viewport()->width() - 2 * Margin) / cellWidth();
        const int room = columns * cellWidth();
        const int lineHeight = QFontMetrics(areaFont()).height();
        const int visible = memo->viewport()->height() / lineHeight;
        const QRgb back = memo->palette().color(QPalette::Base).rgb();
        int rows = 0;
        for (std::size_t pos = 0; pos < bytes.size(); ++rows) {
            const auto [from, to] = memo->rowUnitAt(pos, 0, bytes.size());
            QVERIFY(to > from);
            // Its characters as Qt lays them out in the area's faces (a space at the end may hang).
            const QString shown = ByteText::toText(bytes.substr(from, to - from));
            QTextLayout layout(QStringView(shown).trimmed().toString(), referenceFont(CodePage::Set(set)));
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            QVERIFY2(line.naturalTextWidth() <= room + 0.01,
                     qPrintable(QStringLiteral("row %1 is %2 px wide in an area of %3")
                                    .arg(rows)
                                    .arg(line.naturalTextWidth())
                                    .arg(room)));
            if (to < bytes.size())
                QVERIFY2(
                    line.naturalTextWidth() > room / 2,
                    qPrintable(
                        QStringLiteral("row %1 holds only %2 px").arg(rows).arg(line.naturalTextWidth())));
            // And as drawn: no ink cut off at either edge of the area.
            if (rows < visible) {
                const QImage drawn =
                    memo->viewport()
                        ->grab(QRect(0, rows * lineHeight, memo->viewport()->width(), lineHeight))
                        .toImage()
                        .convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < drawn.height(); ++y)
                    QVERIFY2(drawn.pixel(0, y) == back && drawn.pixel(drawn.width() - 1, y) == back,
                             qPrintable(QStringLiteral("row %1 is drawn to the area's edge").arg(rows)));
            }
            pos = to;
        }
        QVERIFY(rows >= 3);
    }

    // Without wrapping, a line the text engine draws wider than its bytes' cells scrolls by how wide it
    // is: scrolled to either end, nothing of it is cut off at that end.
    void wideLinesScrollWhole_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("letters");
        QTest::newRow("Urdu") << int(CodePage::Set::Windows1256) << QString::fromUtf8("ں ");
    }
    void wideLinesScrollWhole()
    {
        QFETCH(int, set);
        QFETCH(QString, letters);
        CodePage::select(CodePage::Set(set));
        memo->setWordWrap(true);
        memo->setWordWrap(false);
        const int columns = (memo->viewport()->width() - 2 * Margin) / cellWidth();
        QString text;
        while (text.size() + letters.size() < columns) // fewer bytes than the area has cells
            text += letters;
        memo->setText(ByteText::toBytes(text));
        const int lineHeight = QFontMetrics(areaFont()).height();
        const QRgb back = memo->palette().color(QPalette::Base).rgb();
        // The line's end is at the left in a right-to-left line, at the right otherwise: scrolled that way
        // as far as it goes, it shows.
        QScrollBar *bar = memo->horizontalScrollBar();
        const bool rightToLeft = set == int(CodePage::Set::Windows1256);
        bar->setValue(rightToLeft ? bar->minimum() : bar->maximum());
        const QImage drawn = firstRow(memo, lineHeight).convertToFormat(QImage::Format_ARGB32);
        const int edge = rightToLeft ? 0 : drawn.width() - 1;
        for (int y = 0; y < drawn.height(); ++y)
            QVERIFY2(drawn.pixel(edge, y) == back,
                     qPrintable(QStringLiteral("ink at x %1, scrolled to %2 of %3")
                                    .arg(edge)
                                    .arg(bar->value())
                                    .arg(bar->maximum())));
    }

    // A tab between two Hebrew words keeps its boxed symbol, in the place the layout gives it.
    void controlByteInsideRightToLeftText()
    {
        CodePage::select(CodePage::Set::Windows1255);
        const QString text = QString::fromUtf8("שלום\tעולם");
        memo->setText(ByteText::toBytes(text));
        const int columns = (memo->viewport()->width() - 2 * Margin) / cellWidth();
        Reference ref;
        layOut(ref, text, CodePage::Set::Windows1255, columns);
        const QTextLine line = ref.layout.lineAt(0);
        const double a = line.cursorToX(4), b = line.cursorToX(5);
        const QRect cell(int(std::lround(ref.x + std::min(a, b))), 0, cellWidth(),
                         QFontMetrics(areaFont()).height());
        QCOMPARE(memo->cellRect(4).left(), cell.left());
        const QPalette pal = memo->palette();
        const QImage drawn = firstRow(memo, cell.height());
        const QImage expected =
            drawReference(ref, drawn.size(), pal.color(QPalette::Base), pal.color(QPalette::Text));
        QCOMPARE(differing(drawn, expected, 2, cell), 0);    // the letters on both sides, in their order
        QVERIFY(differing(drawn, expected, 2, QRect()) > 0); // and the box in the tab's cell
    }

    void selectionAcrossAChangeOfDirection()
    {
        CodePage::select(CodePage::Set::Windows1255);
        const QString text = QString::fromUtf8("abc שלום def");
        memo->setText(ByteText::toBytes(text));
        memo->setFocus();
        memo->setCaretPosition(2);
        memo->setCaretPosition(7, true); // "c", the space and three Hebrew letters
        QVERIFY(memo->hasSelection());
        const QPalette pal = memo->palette();
        const QPalette::ColorGroup group = memo->hasFocus() ? QPalette::Active : QPalette::Inactive;
        QTextLayout::FormatRange range;
        range.start = 2;
        range.length = 5;
        range.format.setBackground(pal.color(group, QPalette::Highlight));
        range.format.setForeground(pal.color(group, QPalette::HighlightedText));
        Reference ref;
        layOut(ref, text, CodePage::Set::Windows1255, 40);
        const QImage drawn = firstRow(memo, QFontMetrics(areaFont()).height());
        const QImage expected =
            drawReference(ref, drawn.size(), pal.color(QPalette::Base), pal.color(QPalette::Text), {range});
        QCOMPARE(differing(drawn, expected), 0);
    }

    // The caret is drawn, and a click lands, where the layout puts each position.
    void caretAndClicksFollowTheLayout_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("text");
        QTest::newRow("Hebrew and digits")
            << int(CodePage::Set::Windows1255) << QString::fromUtf8("שלום 123 עולם");
        QTest::newRow("Arabic") << int(CodePage::Set::Windows1256) << QString::fromUtf8("مرحبا بالعالم");
        QTest::newRow("Thai") << int(CodePage::Set::Windows874) << QString::fromUtf8("สวัสดีครับ");
    }
    void caretAndClicksFollowTheLayout()
    {
        QFETCH(int, set);
        QFETCH(QString, text);
        CodePage::select(CodePage::Set(set));
        const ByteString bytes = ByteText::toBytes(text);
        memo->setText(bytes);
        const int columns = (memo->viewport()->width() - 2 * Margin) / cellWidth();
        Reference ref;
        layOut(ref, ByteText::toText(bytes), CodePage::Set(set), columns);
        const QTextLine line = ref.layout.lineAt(0);
        for (int pos = 0; pos <= int(bytes.size()); pos = ref.layout.nextCursorPosition(pos)) {
            const int x = int(std::lround(ref.x + line.cursorToX(pos)));
            memo->setCaretPosition(std::size_t(pos));
            QInputMethodQueryEvent query(Qt::ImCursorRectangle);
            QApplication::sendEvent(memo, &query);
            QCOMPARE(query.value(Qt::ImCursorRectangle).toRectF().left() - memo->viewport()->x(), double(x));
            // Where a right-to-left and a left-to-right run meet, two positions share a place; a click
            // there lands where Qt's layout says.
            QCOMPARE(memo->positionAt(QPoint(x, 4)),
                     std::size_t(line.xToCursor(x - ref.x, QTextLine::CursorBetweenCharacters)));
            if (pos == int(bytes.size()))
                break;
        }
    }

    // In a right-to-left line Left goes on through the text, one cluster at a time.
    void arrowKeysFollowTheLetters()
    {
        CodePage::select(CodePage::Set::Windows1255);
        memo->setText(ByteText::toBytes(QString::fromUtf8("שָׁלוֹם")));
        memo->setFocus();
        memo->setCaretPosition(0);
        QTest::keyClick(memo, Qt::Key_Left);
        QCOMPARE(memo->caretPosition(), std::size_t(3)); // shin with its two points
        QTest::keyClick(memo, Qt::Key_Right);
        QCOMPARE(memo->caretPosition(), std::size_t(0));
    }

    // A line of any length lays out only a stretch around what is shown.
    void aLongLineIsLaidOutAroundWhatIsShown()
    {
        CodePage::select(CodePage::Set::Windows1256);
        ByteString line;
        const ByteString word = ByteText::toBytes(QString::fromUtf8("مرحبا "));
        while (line.size() < 1000000)
            line += word;
        memo->setText(line);
        QImage drawn = firstRow(memo, QFontMetrics(areaFont()).height());
        QVERIFY(drawn.width() > 0);
        QVERIFY(memo->laidOutCharacters() <= RowRenderer::MaxStretch + 3 * RowRenderer::StretchStep);
        QVERIFY(memo->laidOutCharacters() > 0);
        memo->setCaretPosition(line.size() / 2); // scrolls there
        drawn = firstRow(memo, QFontMetrics(areaFont()).height());
        QVERIFY(memo->laidOutCharacters() <= 2 * (RowRenderer::MaxStretch + 3 * RowRenderer::StretchStep));
    }

private:
    ByteMemo *memo = nullptr;
};

QTEST_MAIN(TestRowRenderer)
#include "tst_rowrenderer.moc"
