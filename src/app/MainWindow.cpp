#include "MainWindow.h"

#include "BackgroundJob.h"
#include "ByteMemo.h"
#include "CaptionDirection.h"
#include "Captions.h"
#include "Conversion.h"
#include "Dialogs.h"
#include "EncodedDigits.h"
#include "FlatStyle.h"
#include "FolderListing.h"
#include "HotLink.h"
#include "MirroredPlace.h"
#include "ProgramFolder.h"
#include "SaveBytes.h"
#include "ScreenPlacement.h"
#include "TiedLabels.h"
#include "WindowFonts.h"
#include "ZeroneApplication.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <utility>

#ifndef ZERONE_WEB_ADDRESS
#define ZERONE_WEB_ADDRESS "https://example.org/"
#endif

namespace {

#include "close.xpm"

constexpr int Border = 8;

// Each control at its place in its parent (the window's inside its border), mirrored in a window laid out
// right to left.
void place(QWidget *w, int x, int y, int width, int height, bool topLevelChild = false)
{
    const int offset = topLevelChild ? Border : 0;
    placeAt(w, QRect(x + offset, y + offset, width, height));
}

QLabel *label(QWidget *parent, const QString &text, int x, int y, bool topLevelChild = false)
{
    auto *l = new QLabel(text, parent);
    l->adjustSize();
    placeAt(l, QPoint(x + (topLevelChild ? Border : 0), y + (topLevelChild ? Border : 0)));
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
    auto *m = new ByteMemo(memoFont(output), parent);
    place(m, x, y, width, height);
    m->setWordWrap(output);
    m->setAcceptsReturn(!output);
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
    setFont(uiFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The fonts are loaded before the first caption is set: setting it connects Qt's screen reader bridge to
    // the session bus, and the program's start makes that connection meanwhile.
    for (const QFont &face : {font(), memoFont(false), memoFont(true)})
        QFontMetrics(face).height();

    // The window follows its contents with the border; the user cannot resize it. Its size is set first, so
    // that a window laid out right to left mirrors every place within it.
    setFixedSize(532 + 2 * Border, 302 + 2 * Border);

    // Created in definition order, the order in which a language file is applied; each control's geometry
    // is relative to its parent.
    m_languageLabel =
        own(label(this, QStringLiteral("Choose language: "), 16, 280, true), ComponentName::languageLabel);
    m_webLink = own(new HotLink(this), ComponentName::webLink);
    m_webLink->setUrl(QUrl(QStringLiteral(ZERONE_WEB_ADDRESS)));
    const QUrl address = m_webLink->url();
    m_webLink->setText(address.host() + (address.path() == QLatin1String("/") ? QString() : address.path()));
    m_webLink->adjustSize();
    placeAt(m_webLink, QPoint(335 + Border, 280 + Border));
    m_webLabel = own(label(this, QStringLiteral("Web:"), 288, 280, true), ComponentName::webLabel);
    createInputGroup();
    createOutputGroup();
    m_closeButton = own(button(this, QStringLiteral("&Close"), 456, 277, true), ComponentName::closeButton);
    m_closeButton->setIcon(QIcon(QPixmap(close_xpm))); // drawn from the array: no image reader
    m_languageList = own(dropDown(this, 104, 277, 153, true), ComponentName::languageList);
    m_flatStyle = own(new FlatStyle(this), ComponentName::flatStyle);
    m_saveDialog = own(new SaveDialog(this), ComponentName::saveDialog);
    m_languageListing = own(new FolderListing(this), ComponentName::languageListing);
    m_languageListing->pattern = QStringLiteral("*.ini");
    drawCaptionsInTheirDirection(this);
    tieLabel(m_kindLabel, m_kindList);
    tieLabel(m_languageLabel, m_languageList);
    tieLabel(m_inputCountLabel, m_inputCount);
    tieLabel(m_outputCountLabel, m_outputCount);
    setTabOrderAndHandlers();

    placeOnScreen(this, QPoint(192, 107));

    m_languageRead = std::make_unique<BackgroundJob>(m_inputArea->viewport());
    m_save = std::make_unique<BackgroundJob>(m_outputArea->viewport());
    fillLanguageList();
    m_kindList->setCurrentIndex(0);
    showInputCount();
    nameForScreenReaders();
    m_kindList->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

bool MainWindow::isReadingLanguage() const
{
    return m_languageRead->isRunning();
}

bool MainWindow::isSaving() const
{
    return m_save->isRunning();
}

QString MainWindow::languageNote() const
{
    return m_languageRead->note();
}

QString MainWindow::saveNote() const
{
    return m_save->note();
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The window's icon is read from its images once the window's content is on the screen: the first
    // image read makes Qt look through its image format plugins, which costs the first paint several
    // milliseconds, and the icon shows nowhere inside the window.
    if (event->type() == QEvent::Paint && !m_iconAsked) {
        m_iconAsked = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                QIcon icon;
                for (int size : {16, 32, 48, 64, 256})
                    icon.addFile(QStringLiteral(":/zerone/icon-%1.png").arg(size), QSize(size, size));
                setWindowIcon(icon);
            },
            Qt::QueuedConnection);
    }
    return handled;
}

void MainWindow::createInputGroup()
{
    m_inputGroup =
        own(new QGroupBox(QStringLiteral("Input text / binary: "), this), ComponentName::inputGroup);
    place(m_inputGroup, 0, 0, 260, 271, true);
    m_inputCountLabel =
        own(label(m_inputGroup, QStringLiteral("N. of char(s): "), 160, 22), ComponentName::inputCountLabel);
    m_inputCount = own(label(m_inputGroup, QStringLiteral("0"), 224, 22), ComponentName::inputCount);
    m_kindLabel = own(label(m_inputGroup, QStringLiteral("Kind:"), 16, 22), ComponentName::kindLabel);
    m_inputArea = own(memo(m_inputGroup, 16, 41, 235, 188, false), ComponentName::inputArea);
    m_inputArea->setText("(put your text/binary here)\r\n");
    m_kindList = own(dropDown(m_inputGroup, 46, 19, 110), ComponentName::kindList);
    m_kindList->addItems({QStringLiteral("Text"), QStringLiteral("Binary")});
    m_kindList->setCurrentIndex(-1);
    m_pasteButton =
        own(button(m_inputGroup, QStringLiteral("Paste text ..."), 16, 236), ComponentName::pasteButton);
    m_clearButton =
        own(button(m_inputGroup, QStringLiteral("Clear ..."), 96, 236), ComponentName::clearButton);
    m_convertButton =
        own(button(m_inputGroup, QStringLiteral("Convert"), 176, 236), ComponentName::convertButton);
    FlatStyle::makeStillDefault(m_convertButton);
    QFont bold = m_convertButton->font();
    bold.setBold(true);
    m_convertButton->setFont(bold);
}

void MainWindow::createOutputGroup()
{
    m_outputGroup =
        own(new QGroupBox(QStringLiteral("Output text / binary: "), this), ComponentName::outputGroup);
    place(m_outputGroup, 272, 0, 260, 271, true);
    m_outputCountLabel =
        own(label(m_outputGroup, QStringLiteral("N. of char(s): "), 16, 22), ComponentName::outputCountLabel);
    m_outputCount = own(label(m_outputGroup, QStringLiteral("0"), 88, 22), ComponentName::outputCount);
    m_outputArea = own(memo(m_outputGroup, 16, 40, 235, 191, true), ComponentName::outputArea);
    m_copyButton =
        own(button(m_outputGroup, QStringLiteral("Copy text ..."), 16, 238), ComponentName::copyButton);
    m_saveButton = own(button(m_outputGroup, QStringLiteral("Save ..."), 96, 238), ComponentName::saveButton);
}

void MainWindow::setTabOrderAndHandlers()
{
    setTabOrder(m_kindList, m_pasteButton);
    setTabOrder(m_pasteButton, m_inputArea);
    setTabOrder(m_inputArea, m_clearButton);
    setTabOrder(m_clearButton, m_convertButton);
    setTabOrder(m_convertButton, m_outputArea);
    setTabOrder(m_outputArea, m_copyButton);
    setTabOrder(m_copyButton, m_saveButton);
    setTabOrder(m_saveButton, m_closeButton);
    setTabOrder(m_closeButton, m_languageList);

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
    connect(m_inputArea, &ByteMemo::changed, this, &MainWindow::showInputCount);
    connect(m_outputArea, &ByteMemo::changed, this, &MainWindow::showOutputCount);
    connect(m_convertButton, &QPushButton::clicked, this, guarded(&MainWindow::convert));
    connect(m_pasteButton, &QPushButton::clicked, this, guarded(&MainWindow::pasteInput));
    connect(m_clearButton, &QPushButton::clicked, this, guarded(&MainWindow::clearInput));
    connect(m_copyButton, &QPushButton::clicked, this, guarded(&MainWindow::copyOutput));
    connect(m_saveButton, &QPushButton::clicked, this, guarded(&MainWindow::saveOutput));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Queued: a language file is applied in an event of its own, after the list has finished its change.
    connect(m_languageList, &QComboBox::currentIndexChanged, this, guarded(&MainWindow::applyChosenLanguage),
            Qt::QueuedConnection);
}

// The text areas are named by their group boxes' captions, which a language file may change. The lists and
// the counters are tied to the labels beside them (tieLabel) and named by what they show.
void MainWindow::nameForScreenReaders()
{
    m_inputArea->setAccessibleName(withoutAccessKeys(m_inputGroup->title()).trimmed());
    m_outputArea->setAccessibleName(withoutAccessKeys(m_outputGroup->title()).trimmed());
}

void MainWindow::languageApplying()
{
    m_countsDeferred = true;
}

void MainWindow::languageApplied()
{
    m_countsDeferred = false;
    if (std::exchange(m_inputCountDue, false))
        showInputCount();
    if (std::exchange(m_outputCountDue, false))
        showOutputCount();
    nameForScreenReaders();
}

void MainWindow::fillLanguageList()
{
    m_languageListing->folder = ProgramFolder::path() + QLatin1Char('/');
    m_languageListing->list();
    {
        const QSignalBlocker quiet(m_languageList); // filling the chooser applies nothing
        for (const QString &path : std::as_const(m_languageListing->files)) {
            QString name = path.mid(
                std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')}) + 1);
            if (name == QLatin1String("Custom.ini"))
                continue;
            const qsizetype ini = name.indexOf(QLatin1String(".ini"));
            if (ini >= 0)
                name.remove(ini, 4);
            m_languageList->addItem(name);
        }
        const QString english = QStringLiteral("English");
        m_languageList->setCurrentIndex(-1);
        for (int i = 0; i < m_languageList->count(); ++i) {
            if (QLocale().toLower(m_languageList->itemText(i)) == QLocale().toLower(english)) {
                m_languageList->setCurrentIndex(i);
                break;
            }
        }
    }
    m_currentLanguage = QStringLiteral("English");
}

void MainWindow::showInputCount()
{
    if (m_countsDeferred) {
        m_inputCountDue = true;
        return;
    }
    showCount(m_inputCount, m_inputCountLabel, QPoint(224, 22), m_inputArea->byteCount());
}

void MainWindow::showOutputCount()
{
    if (m_countsDeferred) {
        m_outputCountDue = true;
        return;
    }
    showCount(m_outputCount, m_outputCountLabel, QPoint(88, 22), m_outputArea->byteCount());
}

void MainWindow::convert()
{
    // The output area is emptied first, as its counter shows. Digits come from the input's bytes as they
    // are needed; a decoded text goes into the storage the output held, so converting again writes to
    // memory already in use instead of fresh pages.
    const int kind = m_kindList->currentIndex();
    ByteString output = m_outputArea->takeText();
    if (kind == KindText) {
        m_outputArea->setSource(std::make_shared<EncodedDigits>(m_inputArea->share()));
        return;
    }
    convertText(kind, m_inputArea->text(), output);
    m_outputArea->setText(std::move(output));
}

void MainWindow::pasteInput()
{
    m_inputArea->paste();
}

void MainWindow::clearInput()
{
    m_inputArea->clear();
}

void MainWindow::copyOutput()
{
    m_outputArea->selectAll();
    m_outputArea->copy();
}

// The output as it is when Save is chosen is written on a thread of its own; the window goes on meanwhile,
// and Escape stops the save, leaving the old file as it was. The box comes once it has ended.
void MainWindow::saveOutput()
{
    if (!m_saveDialog->execute(this))
        return;
    const QString path = m_saveDialog->fileName();
    struct Saved
    {
        std::atomic<bool> done{false}; // every byte written
        std::optional<QString> failure;
        std::exception_ptr otherFailure; // out of memory
    };
    auto saved = std::make_shared<Saved>();
    m_save->start(
        [saved, path, source = m_outputArea->source()](BackgroundJob::Progress &progress) {
            try {
                // Digits not stored are written without storing them.
                saved->done = saveBytes(path, *source, {&progress.stop, &progress.done});
            } catch (const SaveError &failure) {
                saved->failure = failure.message();
            } catch (...) {
                saved->otherFailure = std::current_exception();
            }
        },
        [](std::size_t written) {
            return QStringLiteral("Saving %1 MB... Esc stops").arg(double(written) / 1e6, 0, 'f', 1);
        },
        [this, saved, path](bool) {
            if (saved->otherFailure) {
                try {
                    std::rethrow_exception(saved->otherFailure);
                } catch (const std::exception &failure) {
                    ZeroneApplication::reportFailure(this, failure);
                }
            } else if (saved->failure) {
                Dialogs::current().messageBox(this, *saved->failure);
            } else if (saved->done) {
                const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
                Dialogs::current().messageBox(this, QStringLiteral("File saved in ") +
                                                        QDir::toNativeSeparators(folder));
            }
        });
}

// The file is read and parsed on a thread of its own, keeping only what applies to the window, and applied
// once it is there; choosing again or Escape drops it.
void MainWindow::applyChosenLanguage()
{
    if (m_languageList->currentIndex() < 0)
        return;
    m_currentLanguage = m_languageList->currentText();
    const std::optional<QString> path = languageFilePath(m_currentLanguage + QLatin1String(".ini"));
    if (!path) {
        m_languageRead->cancel(); // a file chosen before is dropped
        return;
    }
    struct Read
    {
        std::optional<LanguageFile> file;
        std::exception_ptr failure;
    };
    auto read = std::make_shared<Read>();
    m_languageRead->start(
        [read, path = *path, keep = keepFor({this})](BackgroundJob::Progress &progress) {
            try {
                read->file = readLanguageFile(path, keep, &progress.stop);
            } catch (...) {
                read->failure = std::current_exception();
            }
        },
        [](std::size_t) { return QStringLiteral("Reading the language file... Esc stops"); },
        [this, read](bool stopped) {
            try {
                if (read->failure)
                    std::rethrow_exception(read->failure);
                if (!stopped && read->file)
                    applyLanguage({this}, *read->file);
            } catch (const std::exception &failure) {
                ZeroneApplication::reportFailure(this, failure);
            }
        });
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_convertButton->click(); // the default button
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
