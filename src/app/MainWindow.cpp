#include "MainWindow.h"

#include "ByteMemo.h"
#include "Captions.h"
#include "Conversion.h"
#include "Dialogs.h"
#include "EncodedDigits.h"
#include "FlatStyle.h"
#include "FolderListing.h"
#include "HotLink.h"
#include "LabelledComboBox.h"
#include "ProgramFolder.h"
#include "SaveBytes.h"
#include "ScreenPlacement.h"
#include "ZeroneApplication.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>

#ifndef ZERONE_WEB_ADDRESS
#define ZERONE_WEB_ADDRESS "https://example.org/"
#endif

namespace {

constexpr int Border = 8;

QFont uiFont()
{
    // A sans font close to the metrics the layout was drawn for, slightly narrowed so that every built-in
    // and delivered caption fits its control (the tests measure this). Windows has Arial, whose metrics
    // Liberation Sans copies.
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    f.setStretch(96);
    return f;
}

QFont memoFont(bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Consolas")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}

void place(QWidget *w, int x, int y, int width, int height, bool topLevelChild = false)
{
    const int offset = topLevelChild ? Border : 0;
    w->setGeometry(x + offset, y + offset, width, height);
}

QLabel *label(QWidget *parent, const QString &text, int x, int y, bool topLevelChild = false)
{
    auto *l = new QLabel(text, parent);
    l->move(x + (topLevelChild ? Border : 0), y + (topLevelChild ? Border : 0));
    l->adjustSize();
    return l;
}

QPushButton *button(QWidget *parent, const QString &text, int x, int y, bool topLevelChild = false)
{
    auto *b = new QPushButton(text, parent);
    place(b, x, y, 75, 25, topLevelChild);
    b->setAutoDefault(true); // Enter presses the focused button
    return b;
}

ByteMemo *memo(QWidget *parent, int x, int y, int width, int height, bool output)
{
    auto *m = new ByteMemo(parent);
    place(m, x, y, width, height);
    m->setWordWrap(output);
    m->setAcceptsReturn(!output);
    m->setFont(memoFont(output));
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette p = m->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    m->setPalette(p);
    m->viewport()->setBackgroundRole(QPalette::Base);
    return m;
}

QComboBox *dropDown(QWidget *parent, int x, int y, int width, bool topLevelChild = false)
{
    auto *c = new QComboBox(parent);
    place(c, x, y, width, 19, topLevelChild);
    return c;
}

} // namespace

template <typename T> T *MainWindow::own(T *component, const char *name)
{
    component->setObjectName(QString::fromLatin1(name));
    m_components.push_back(component);
    return component;
}

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    Q_INIT_RESOURCE(mainwindow);
    setObjectName(QString::fromLatin1(ComponentName::window));
    setWindowTitle(QStringLiteral("Zerone 0.1"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(QStringLiteral(":/zerone/icon-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setFont(uiFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Created in definition order, the order in which a language file is applied; each control's geometry
    // is relative to its parent.
    languageLabel =
        own(label(this, QStringLiteral("Choose language: "), 16, 280, true), ComponentName::languageLabel);
    webLink = own(new HotLink(this), ComponentName::webLink);
    webLink->setUrl(QUrl(QStringLiteral(ZERONE_WEB_ADDRESS)));
    const QUrl address = webLink->url();
    webLink->setText(address.host() + (address.path() == QLatin1String("/") ? QString() : address.path()));
    webLink->move(335 + Border, 280 + Border);
    webLink->adjustSize();
    webLabel = own(label(this, QStringLiteral("Web:"), 288, 280, true), ComponentName::webLabel);
    createInputGroup();
    createOutputGroup();
    closeButton = own(button(this, QStringLiteral("&Close"), 456, 277, true), ComponentName::closeButton);
    closeButton->setIcon(QIcon(QStringLiteral(":/zerone/close.xpm")));
    languageList = own(dropDown(this, 104, 277, 153, true), ComponentName::languageList);
    flatStyle = own(new FlatStyle(this), ComponentName::flatStyle);
    saveDialog = own(new SaveDialog(this), ComponentName::saveDialog);
    languageListing = own(new FolderListing(this), ComponentName::languageListing);
    languageListing->pattern = QStringLiteral("*.ini");
    tieLabel(kindLabel, kindList);
    tieLabel(languageLabel, languageList);
    tieLabel(inputCountLabel, inputCount);
    tieLabel(outputCountLabel, outputCount);
    setTabOrderAndHandlers();

    // The window follows its contents with the border; the user cannot resize it.
    setFixedSize(532 + 2 * Border, 302 + 2 * Border);
    placeOnScreen(this, QPoint(192, 107));

    fillLanguageList();
    kindList->setCurrentIndex(0);
    showInputCount();
    nameForScreenReaders();
    kindList->setFocus(Qt::OtherFocusReason);
}

void MainWindow::createInputGroup()
{
    inputGroup = own(new QGroupBox(QStringLiteral("Input text / binary: "), this), ComponentName::inputGroup);
    place(inputGroup, 0, 0, 260, 271, true);
    inputCountLabel =
        own(label(inputGroup, QStringLiteral("N. of char(s): "), 160, 22), ComponentName::inputCountLabel);
    inputCount = own(label(inputGroup, QStringLiteral("0"), 224, 22), ComponentName::inputCount);
    kindLabel = own(label(inputGroup, QStringLiteral("Kind:"), 16, 22), ComponentName::kindLabel);
    inputArea = own(memo(inputGroup, 16, 41, 235, 188, false), ComponentName::inputArea);
    inputArea->setText("(put your text/binary here)\r\n");
    kindList = own(dropDown(inputGroup, 46, 19, 110), ComponentName::kindList);
    kindList->addItems({QStringLiteral("Text"), QStringLiteral("Binary")});
    kindList->setCurrentIndex(-1);
    pasteButton =
        own(button(inputGroup, QStringLiteral("Paste text ..."), 16, 236), ComponentName::pasteButton);
    clearButton = own(button(inputGroup, QStringLiteral("Clear ..."), 96, 236), ComponentName::clearButton);
    convertButton =
        own(button(inputGroup, QStringLiteral("Convert"), 176, 236), ComponentName::convertButton);
    convertButton->setDefault(true);
    QFont bold = convertButton->font();
    bold.setBold(true);
    convertButton->setFont(bold);
}

void MainWindow::createOutputGroup()
{
    outputGroup =
        own(new QGroupBox(QStringLiteral("Output text / binary: "), this), ComponentName::outputGroup);
    place(outputGroup, 272, 0, 260, 271, true);
    outputCountLabel =
        own(label(outputGroup, QStringLiteral("N. of char(s): "), 16, 22), ComponentName::outputCountLabel);
    outputCount = own(label(outputGroup, QStringLiteral("0"), 88, 22), ComponentName::outputCount);
    outputArea = own(memo(outputGroup, 16, 40, 235, 191, true), ComponentName::outputArea);
    copyButton =
        own(button(outputGroup, QStringLiteral("Copy text ..."), 16, 238), ComponentName::copyButton);
    saveButton = own(button(outputGroup, QStringLiteral("Save ..."), 96, 238), ComponentName::saveButton);
}

void MainWindow::setTabOrderAndHandlers()
{
    setTabOrder(kindList, pasteButton);
    setTabOrder(pasteButton, inputArea);
    setTabOrder(inputArea, clearButton);
    setTabOrder(clearButton, convertButton);
    setTabOrder(convertButton, outputArea);
    setTabOrder(outputArea, copyButton);
    setTabOrder(copyButton, saveButton);
    setTabOrder(saveButton, closeButton);
    setTabOrder(closeButton, languageList);

    // A handler's failure is reported where it happens, never unwound through Qt's own code.
    const auto guarded = [this](void (MainWindow::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception &failure) {
                ZeroneApplication::reportFailure(this, failure);
            }
        };
    };
    connect(inputArea, &ByteMemo::changed, this, &MainWindow::showInputCount);
    connect(outputArea, &ByteMemo::changed, this, &MainWindow::showOutputCount);
    connect(convertButton, &QPushButton::clicked, this, guarded(&MainWindow::convert));
    connect(pasteButton, &QPushButton::clicked, this, guarded(&MainWindow::pasteInput));
    connect(clearButton, &QPushButton::clicked, this, guarded(&MainWindow::clearInput));
    connect(copyButton, &QPushButton::clicked, this, guarded(&MainWindow::copyOutput));
    connect(saveButton, &QPushButton::clicked, this, guarded(&MainWindow::saveOutput));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Queued: a language file is applied in an event of its own, after the list has finished its change.
    connect(languageList, &QComboBox::currentIndexChanged, this, guarded(&MainWindow::applyChosenLanguage),
            Qt::QueuedConnection);
}

// The text areas are named by their group boxes' captions, which a language file may change. The lists and
// the counters are tied to the labels beside them (tieLabel) and named by what they show.
void MainWindow::nameForScreenReaders()
{
    inputArea->setAccessibleName(
        inputGroup->title().remove(QRegularExpression(QStringLiteral("&(?!&)"))).trimmed());
    outputArea->setAccessibleName(
        outputGroup->title().remove(QRegularExpression(QStringLiteral("&(?!&)"))).trimmed());
}

void MainWindow::languageApplied()
{
    nameForScreenReaders();
}

void MainWindow::fillLanguageList()
{
    languageListing->folder = ProgramFolder::path() + QLatin1Char('/');
    languageListing->list();
    {
        const QSignalBlocker quiet(languageList); // filling the chooser applies nothing
        for (const QString &path : std::as_const(languageListing->files)) {
            QString name = path.mid(path.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\:]"))) + 1);
            if (name == QLatin1String("Custom.ini"))
                continue;
            const qsizetype ini = name.indexOf(QLatin1String(".ini"));
            if (ini >= 0)
                name.remove(ini, 4);
            languageList->addItem(name);
        }
        const QString english = QStringLiteral("English");
        languageList->setCurrentIndex(-1);
        for (int i = 0; i < languageList->count(); ++i) {
            if (QLocale().toLower(languageList->itemText(i)) == QLocale().toLower(english)) {
                languageList->setCurrentIndex(i);
                break;
            }
        }
    }
    m_currentLanguage = QStringLiteral("English");
}

void MainWindow::showInputCount()
{
    showCount(inputCount, inputCountLabel, QPoint(224, 22), inputArea->byteCount());
}

void MainWindow::showOutputCount()
{
    showCount(outputCount, outputCountLabel, QPoint(88, 22), outputArea->byteCount());
}

void MainWindow::convert()
{
    // The output area is emptied first, as its counter shows. Digits come from the input's bytes as they
    // are needed; a decoded text goes into the storage the output held, so converting again writes to
    // memory already in use instead of fresh pages.
    const int kind = kindList->currentIndex();
    ByteString output = outputArea->takeText();
    if (kind == KindText) {
        outputArea->setSource(std::make_shared<EncodedDigits>(inputArea->share()));
        return;
    }
    convertText(kind, inputArea->text(), output);
    outputArea->setText(std::move(output));
}

void MainWindow::pasteInput()
{
    inputArea->paste();
}

void MainWindow::clearInput()
{
    inputArea->clear();
}

void MainWindow::copyOutput()
{
    outputArea->selectAll();
    outputArea->copy();
}

void MainWindow::saveOutput()
{
    if (!saveDialog->execute(this))
        return;
    const QString path = saveDialog->fileName;
    try {
        saveBytes(path, *outputArea->source()); // digits not stored are written without storing them
    } catch (const SaveError &failure) {
        Dialogs::current().messageBox(this, QString::fromStdString(failure.what()));
        return;
    }
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    Dialogs::current().messageBox(this, QStringLiteral("File saved in ") + QDir::toNativeSeparators(folder));
}

void MainWindow::applyChosenLanguage()
{
    if (languageList->currentIndex() < 0)
        return;
    m_currentLanguage = languageList->currentText();
    if (const auto file = openLanguageFile(m_currentLanguage + QLatin1String(".ini")))
        applyLanguage({this}, *file);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        convertButton->click(); // the default button
        return;
    }
    // An access letter typed alone acts while a button has the focus; text areas and lists take letters.
    if (plain && qobject_cast<QAbstractButton *>(focusWidget()) && !event->text().isEmpty() &&
        activateAccessKey(event->text().at(0)))
        return;
    QWidget::keyPressEvent(event);
}

bool MainWindow::activateAccessKey(QChar letter)
{
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(letter.toUpper().unicode())));
    for (QObject *component : m_components) {
        if (auto *b = qobject_cast<QAbstractButton *>(component)) {
            if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == wanted) {
                b->animateClick();
                return true;
            }
        } else if (auto *box = qobject_cast<QGroupBox *>(component)) {
            if (QKeySequence::mnemonic(box->title()) == wanted) {
                box->setFocus(Qt::ShortcutFocusReason); // passes the focus to its first focusable control
                return true;
            }
        }
    }
    return false;
}
