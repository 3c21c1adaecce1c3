#include "MainWindow.h"

#include "ByteMemo.h"
#include "Captions.h"
#include "Conversion.h"
#include "Dialogs.h"
#include "FlatStyle.h"
#include "HotLink.h"
#include "LabelledComboBox.h"
#include "LanguageFiles.h"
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

template <typename T> T *TfrmMain::own(T *component, const char *name)
{
    component->setObjectName(QString::fromLatin1(name));
    m_components.push_back(component);
    return component;
}

TfrmMain::TfrmMain(QWidget *parent) : QWidget(parent)
{
    Q_INIT_RESOURCE(mainwindow);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Zerone 0.1"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(QStringLiteral(":/zerone/icon-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setFont(uiFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Created in definition order; each control's geometry is relative to its parent.
    Label5 = own(label(this, QStringLiteral("Choose language: "), 16, 280, true), "Label5");
    JvHotLink1 = own(new HotLink(this), "JvHotLink1");
    JvHotLink1->setUrl(QUrl(QStringLiteral(ZERONE_WEB_ADDRESS)));
    const QUrl address = JvHotLink1->url();
    JvHotLink1->setText(address.host() + (address.path() == QLatin1String("/") ? QString() : address.path()));
    JvHotLink1->move(335 + Border, 280 + Border);
    JvHotLink1->adjustSize();
    Label6 = own(label(this, QStringLiteral("Web:"), 288, 280, true), "Label6");

    GroupBox1 = own(new QGroupBox(QStringLiteral("Input text / binary: "), this), "GroupBox1");
    place(GroupBox1, 0, 0, 260, 271, true);
    Label1 = own(label(GroupBox1, QStringLiteral("N. of char(s): "), 160, 22), "Label1");
    lblnI = own(label(GroupBox1, QStringLiteral("0"), 224, 22), "lblnI");
    Label3 = own(label(GroupBox1, QStringLiteral("Kind:"), 16, 22), "Label3");
    memInput = own(memo(GroupBox1, 16, 41, 235, 188, false), "memInput");
    memInput->setText("(put your text/binary here)\r\n");
    cbInput = own(dropDown(GroupBox1, 46, 19, 110), "cbInput");
    cbInput->addItems({QStringLiteral("Text"), QStringLiteral("Binary")});
    cbInput->setCurrentIndex(-1);
    Button3 = own(button(GroupBox1, QStringLiteral("Paste text ..."), 16, 236), "Button3");
    Button4 = own(button(GroupBox1, QStringLiteral("Clear ..."), 96, 236), "Button4");
    Button1 = own(button(GroupBox1, QStringLiteral("Convert"), 176, 236), "Button1");
    Button1->setDefault(true);
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);

    GroupBox2 = own(new QGroupBox(QStringLiteral("Output text / binary: "), this), "GroupBox2");
    place(GroupBox2, 272, 0, 260, 271, true);
    Label2 = own(label(GroupBox2, QStringLiteral("N. of char(s): "), 16, 22), "Label2");
    Label4 = own(label(GroupBox2, QStringLiteral("0"), 88, 22), "Label4");
    memOutput = own(memo(GroupBox2, 16, 40, 235, 191, true), "memOutput");
    Button5 = own(button(GroupBox2, QStringLiteral("Copy text ..."), 16, 238), "Button5");
    Button7 = own(button(GroupBox2, QStringLiteral("Save ..."), 96, 238), "Button7");

    BitBtn1 = own(button(this, QStringLiteral("&Close"), 456, 277, true), "BitBtn1");
    BitBtn1->setIcon(QIcon(QStringLiteral(":/zerone/close.xpm")));
    cbLang = own(dropDown(this, 104, 277, 153, true), "cbLang");
    XPMenu1 = own(new FlatStyle(this), "XPMenu1");
    savedlg = own(new SaveDialog(this), "savedlg");
    ffile = own(new TFindFile(this), "ffile");
    ffile->Filter = QStringLiteral("*.ini");
    TieLabel(Label3, cbInput);
    TieLabel(Label5, cbLang);
    TieLabel(Label1, lblnI);
    TieLabel(Label2, Label4);

    setTabOrder(cbInput, Button3);
    setTabOrder(Button3, memInput);
    setTabOrder(memInput, Button4);
    setTabOrder(Button4, Button1);
    setTabOrder(Button1, memOutput);
    setTabOrder(memOutput, Button5);
    setTabOrder(Button5, Button7);
    setTabOrder(Button7, BitBtn1);
    setTabOrder(BitBtn1, cbLang);

    // A handler's failure is reported where it happens, never unwound through Qt's own code.
    const auto guarded = [this](void (TfrmMain::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception &failure) {
                ZeroneApplication::reportFailure(this, failure);
            }
        };
    };
    connect(memInput, &ByteMemo::changed, this, &TfrmMain::memInputChange);
    connect(memOutput, &ByteMemo::changed, this, &TfrmMain::memOutputChange);
    connect(Button1, &QPushButton::clicked, this, guarded(&TfrmMain::Button1Click));
    connect(Button3, &QPushButton::clicked, this, guarded(&TfrmMain::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guarded(&TfrmMain::Button4Click));
    connect(Button5, &QPushButton::clicked, this, guarded(&TfrmMain::Button5Click));
    connect(Button7, &QPushButton::clicked, this, guarded(&TfrmMain::Button7Click));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    // Queued: a language file is applied in an event of its own, after the list has finished its change.
    connect(cbLang, &QComboBox::currentIndexChanged, this, guarded(&TfrmMain::cbLangChange),
            Qt::QueuedConnection);

    // The window follows its contents with the border; the user cannot resize it.
    setFixedSize(532 + 2 * Border, 302 + 2 * Border);
    PlaceOnScreen(this, QPoint(192, 107));

    FormCreate();
    cbInput->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::FormCreate()
{
    Language();
    cbInput->setCurrentIndex(0);
    memInputChange();
    nameForScreenReaders();
}

// The text areas are named by their group boxes' captions, which a language file may change. The lists and
// the counters are tied to the labels beside them (TieLabel) and named by what they show.
void TfrmMain::nameForScreenReaders()
{
    memInput->setAccessibleName(
        GroupBox1->title().remove(QRegularExpression(QStringLiteral("&(?!&)"))).trimmed());
    memOutput->setAccessibleName(
        GroupBox2->title().remove(QRegularExpression(QStringLiteral("&(?!&)"))).trimmed());
}

void TfrmMain::languageApplied()
{
    nameForScreenReaders();
}

void TfrmMain::Language()
{
    ffile->Directory = ProgramFolder::path() + QLatin1Char('/');
    ffile->Execute();
    {
        const QSignalBlocker quiet(cbLang); // filling the chooser applies nothing
        for (const QString &path : std::as_const(ffile->Files)) {
            QString name = path.mid(path.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\:]"))) + 1);
            if (name == QLatin1String("Custom.ini"))
                continue;
            const qsizetype ini = name.indexOf(QLatin1String(".ini"));
            if (ini >= 0)
                name.remove(ini, 4);
            cbLang->addItem(name);
        }
        const QString english = QStringLiteral("English");
        cbLang->setCurrentIndex(-1);
        for (int i = 0; i < cbLang->count(); ++i) {
            if (QLocale().toLower(cbLang->itemText(i)) == QLocale().toLower(english)) {
                cbLang->setCurrentIndex(i);
                break;
            }
        }
    }
    FCurrentLanguage = QStringLiteral("English");
}

void TfrmMain::memInputChange()
{
    ShowCount(lblnI, Label1, QPoint(224, 22), memInput->byteCount());
}

void TfrmMain::memOutputChange()
{
    ShowCount(Label4, Label2, QPoint(88, 22), memOutput->byteCount());
}

namespace {

// The digits of a text, made when they are asked for: eight per byte need not exist to be drawn, counted,
// copied or served to another program. The text is shared with the input area, which edits a copy of its
// own from then on.
class EncodedDigits final : public ByteSource
{
public:
    explicit EncodedDigits(std::shared_ptr<const std::string> text) : m_text(std::move(text)) {}
    std::size_t size() const override { return m_text->size() * 8; }
    void read(std::size_t pos, std::size_t count, char *out) const override
    {
        EncodedDigitsAt(*m_text, pos, count, out);
    }
    bool plain() const override { return true; }

private:
    std::shared_ptr<const std::string> m_text;
};

} // namespace

void TfrmMain::Button1Click()
{
    // The output area is emptied first, as its counter shows. Digits come from the input's bytes as they
    // are needed; a decoded text goes into the storage the output held, so converting again writes to
    // memory already in use instead of fresh pages.
    const int kind = cbInput->currentIndex();
    ByteString output = memOutput->takeText();
    if (kind == KindText) {
        memOutput->setSource(std::make_shared<EncodedDigits>(memInput->share()));
        return;
    }
    ConvertText(kind, memInput->text(), output);
    memOutput->setText(std::move(output));
}

void TfrmMain::Button3Click()
{
    memInput->paste();
}

void TfrmMain::Button4Click()
{
    memInput->clear();
}

void TfrmMain::Button5Click()
{
    memOutput->selectAll();
    memOutput->copy();
}

void TfrmMain::Button7Click()
{
    if (!savedlg->execute(this))
        return;
    const QString path = savedlg->fileName;
    try {
        SaveBytes(path, *memOutput->source()); // digits not stored are written without storing them
    } catch (const SaveError &failure) {
        Dialogs::current().messageBox(this, QString::fromStdString(failure.what()));
        return;
    }
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    Dialogs::current().messageBox(this, QStringLiteral("File saved in ") + QDir::toNativeSeparators(folder));
}

void TfrmMain::cbLangChange()
{
    if (cbLang->currentIndex() < 0)
        return;
    FCurrentLanguage = cbLang->currentText();
    if (const auto file = OpenLanguageFile(FCurrentLanguage + QLatin1String(".ini")))
        ApplyLanguage({this}, *file);
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Button1->click(); // the default button
        return;
    }
    // An access letter typed alone acts while a button has the focus; text areas and lists take letters.
    if (plain && qobject_cast<QAbstractButton *>(focusWidget()) && !event->text().isEmpty() &&
        activateAccessKey(event->text().at(0)))
        return;
    QWidget::keyPressEvent(event);
}

bool TfrmMain::activateAccessKey(QChar letter)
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
