// The window where the system's language is written right to left: every control at the mirror image of its
// place, captions still read in their own direction, the tab order unchanged; and nothing moves otherwise.

#include "Captions.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>

namespace {

struct Placed
{
    QString name;
    QRect geometry;
    int parentWidth;
};

std::vector<Placed> placesOf(const MainWindow &window)
{
    std::vector<Placed> places;
    for (QObject *component : window.components())
        if (auto *control = qobject_cast<QWidget *>(component); control && control->parentWidget())
            places.push_back({control->objectName(), control->geometry(), control->parentWidget()->width()});
    return places;
}

QRect titleRect(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

// The part of `image` that differs from its corner: what is drawn on the background.
QImage inkOf(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb back = argb.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != back)
                ink |= QRect(x, y, 1, 1);
    return argb.copy(ink);
}

// Pixels of two images of text that differ by more than a third of the range once each is blurred over
// three columns: a shift of a fraction of a pixel stays below that, a shift of a letter does not.
int blurredApart(const QImage &a, const QImage &b)
{
    const auto level = [](const QImage &image, int x, int y) {
        int sum = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            const int at = std::clamp(x + dx, 0, image.width() - 1);
            sum += qGray(image.pixel(at, y));
        }
        return sum / 3;
    };
    int apart = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (std::abs(level(a, x, y) - level(b, x, y)) > 85)
                ++apart;
    return apart;
}

std::vector<QWidget *> focusChain(QWidget *window)
{
    std::vector<QWidget *> chain;
    QWidget *w = window;
    do {
        chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w && w != window && chain.size() < 200);
    return chain;
}

} // namespace

class TestMirrored : public WindowTest
{
    Q_OBJECT

private slots:
    void init() {}
    void cleanup()
    {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QVERIFY(closeWindow(w, dialogs));
    }

    void everyControlAtTheMirrorImageOfItsPlace()
    {
        dialogs = std::make_unique<FakeDialogs>();
        QVERIFY(openWindow(w));
        const std::vector<Placed> leftToRight = placesOf(*w);
        w.reset();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QVERIFY(openWindow(w));
        const std::vector<Placed> rightToLeft = placesOf(*w);
        QCOMPARE(rightToLeft.size(), leftToRight.size());
        for (std::size_t i = 0; i < leftToRight.size(); ++i) {
            const Placed &ltr = leftToRight[i], &rtl = rightToLeft[i];
            QCOMPARE(rtl.name, ltr.name);
            const QRect mirrored(ltr.parentWidth - ltr.geometry.right() - 1, ltr.geometry.top(),
                                 ltr.geometry.width(), ltr.geometry.height());
            QVERIFY2(rtl.geometry == mirrored, qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, mirrored %6,%7")
                                                              .arg(rtl.name)
                                                              .arg(rtl.geometry.x())
                                                              .arg(rtl.geometry.y())
                                                              .arg(rtl.geometry.width())
                                                              .arg(rtl.geometry.height())
                                                              .arg(mirrored.x())
                                                              .arg(mirrored.y())));
        }
    }

    // A label that a language file widens grows to the left, its right edge at its mirrored place.
    void aLongerCaptionGrowsTowardsTheStart()
    {
        dialogs = std::make_unique<FakeDialogs>();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QVERIFY(openWindow(w));
        auto *label = w->findChild<QLabel *>(QStringLiteral("Label5"));
        QVERIFY(label);
        const int right = label->geometry().right();
        setLabelCaption(label, QStringLiteral("Choose the language of the window: "));
        QCOMPARE(label->geometry().right(), right);
        QVERIFY(label->x() < right - 150);
    }

    // An English caption in a mirrored window reads as in a window left to right ("Input text / binary:",
    // not ":Input text / binary"), at the mirrored place.
    void captionsKeepTheirOwnDirection()
    {
        dialogs = std::make_unique<FakeDialogs>();
        QVERIFY(openWindow(w));
        auto *box = w->findChild<QGroupBox *>(QStringLiteral("GroupBox1"));
        const QRect ltrTitle = titleRect(box);
        const QImage ltr = box->grab(ltrTitle).toImage();
        w.reset();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QVERIFY(openWindow(w));
        box = w->findChild<QGroupBox *>(QStringLiteral("GroupBox1"));
        const QRect rtlTitle = titleRect(box);
        QCOMPARE(rtlTitle.size(), ltrTitle.size());
        QCOMPARE(rtlTitle.x(), box->width() - ltrTitle.right() - 1);
        // The letters alike, drawn a fraction of a pixel apart (the caption's trailing space keeps its room
        // on the mirrored side): ":Input text / binary" would put every letter a colon's width away.
        const QImage expected = inkOf(ltr), drawn = inkOf(box->grab(rtlTitle).toImage());
        QVERIFY(std::abs(drawn.width() - expected.width()) <= 1);
        QVERIFY2(blurredApart(drawn, expected) * 20 < expected.width() * expected.height(),
                 qPrintable(QStringLiteral("%1 pixels apart").arg(blurredApart(drawn, expected))));
    }

    void tabOrderAndFocusUnchanged()
    {
        dialogs = std::make_unique<FakeDialogs>();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QVERIFY(openWindow(w));
        QCOMPARE(QApplication::focusWidget(), w->findChild<QComboBox *>(QStringLiteral("cbInput")));
        QStringList names;
        for (QWidget *control : focusChain(w.get()))
            if (control->focusPolicy() & Qt::TabFocus)
                names << control->objectName();
        QCOMPARE(names, QStringList({QStringLiteral("cbInput"), QStringLiteral("Button3"),
                                     QStringLiteral("memInput"), QStringLiteral("Button4"),
                                     QStringLiteral("Button1"), QStringLiteral("memOutput"),
                                     QStringLiteral("Button5"), QStringLiteral("Button7"),
                                     QStringLiteral("BitBtn1"), QStringLiteral("cbLang")}));
    }
};

ZERONE_TEST_MAIN(TestMirrored)
#include "tst_mirrored.moc"
