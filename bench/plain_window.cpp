// What any Qt developer would write for the main window: the same kinds of controls in the same places (two
// group boxes, two QPlainTextEdits, two combo boxes, the labels, the buttons, a link label), with Qt's own
// widgets, fonts and style. Start-up and the clipboard are measured against it.
//
// Its Paste button reads the clipboard's text into memory and shows how many characters came (the plain
// text edits are left out of it: their layout of a big text is not the clipboard's cost); its Copy button
// puts that text on the clipboard again.
//
// With --zerone-fonts it uses the fonts Zerone's window is designed with (a narrowed sans for the captions,
// bold for Convert, a monospace for the text areas, bold for the output): the same controls, the same faces
// to load, nothing else of Zerone's.

#include "WindowFonts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstring>

namespace {

constexpr int Border = 8;

template <typename W> W *placed(W *widget, int x, int y, int width, int height)
{
    widget->setGeometry(x, y, width, height);
    return widget;
}

QLabel *label(const QString &text, QWidget *parent, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool zeroneFonts = argc > 1 && std::strcmp(argv[1], "--zerone-fonts") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain Qt window"));
    if (zeroneFonts) {
        window.setFont(uiFont());
    }
    window.setFixedSize(532 + 2 * Border, 302 + 2 * Border);

    auto *input =
        placed(new QGroupBox(QStringLiteral("Input text / binary: "), &window), Border, Border, 260, 271);
    label(QStringLiteral("Kind:"), input, 16, 22);
    auto *kind = placed(new QComboBox(input), 46, 19, 110, 19);
    kind->addItems({QStringLiteral("Text"), QStringLiteral("Binary")});
    label(QStringLiteral("N. of char(s): "), input, 160, 22);
    auto *inputCount = label(QStringLiteral("0"), input, 224, 22);
    auto *inputArea =
        placed(new QPlainTextEdit(QStringLiteral("(put your text/binary here)\n"), input), 16, 41, 235, 188);
    auto *paste = placed(new QPushButton(QStringLiteral("Paste text ..."), input), 16, 236, 75, 25);
    placed(new QPushButton(QStringLiteral("Clear ..."), input), 96, 236, 75, 25);
    auto *convert = placed(new QPushButton(QStringLiteral("Convert"), input), 176, 236, 75, 25);
    convert->setDefault(true);

    auto *output = placed(new QGroupBox(QStringLiteral("Output text / binary: "), &window), 272 + Border,
                          Border, 260, 271);
    label(QStringLiteral("N. of char(s): "), output, 16, 22);
    label(QStringLiteral("0"), output, 88, 22);
    auto *outputArea = placed(new QPlainTextEdit(output), 16, 40, 235, 191);
    outputArea->setReadOnly(true);
    if (zeroneFonts) {
        inputArea->setFont(memoFont(false));
        outputArea->setFont(memoFont(true));
        QFont bold = convert->font();
        bold.setBold(true);
        convert->setFont(bold);
    }
    auto *copy = placed(new QPushButton(QStringLiteral("Copy text ..."), output), 16, 238, 75, 25);
    placed(new QPushButton(QStringLiteral("Save ..."), output), 96, 238, 75, 25);

    placed(new QLabel(QStringLiteral("Choose language: "), &window), 16 + Border, 280 + Border, 85, 15);
    auto *languages = placed(new QComboBox(&window), 104 + Border, 277 + Border, 153, 19);
    languages->addItem(QStringLiteral("English"));
    placed(new QLabel(QStringLiteral("Web:"), &window), 288 + Border, 280 + Border, 30, 15);
    auto *link =
        placed(new QLabel(QStringLiteral("<a href=\"https://example.org/\">example.org</a>"), &window),
               335 + Border, 280 + Border, 100, 15);
    link->setOpenExternalLinks(true);
    auto *close =
        placed(new QPushButton(QStringLiteral("&Close"), &window), 456 + Border, 277 + Border, 75, 25);

    QString pasted;
    QObject::connect(paste, &QPushButton::clicked, [&] {
        pasted = QGuiApplication::clipboard()->text();
        inputCount->setNum(int(pasted.size()));
    });
    QObject::connect(copy, &QPushButton::clicked, [&] { QGuiApplication::clipboard()->setText(pasted); });
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);

    window.move(192, 107);
    window.show();
    return app.exec();
}
