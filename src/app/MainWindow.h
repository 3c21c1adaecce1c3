#pragma once
// The one window. Data flows one way: the input area's bytes and the Kind index go through convertText into
// the output area; every change of an area updates its counter; Copy and Save take the output area's bytes
// as they stand. Components carry fixed names (also their Qt object names) because language files refer to
// them; `components()` lists them in the order a language file is applied.

#include "ApplyLanguage.h"

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class BackgroundJob;
class ByteMemo;
class FlatStyle;
class FolderListing;
class HotLink;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class SaveDialog;

// The names by which language files address the window and its components. Language files in users' hands
// use them: they are a file format and never change.
namespace ComponentName {
inline constexpr char window[] = "frmMain";
inline constexpr char languageLabel[] = "Label5";
inline constexpr char webLink[] = "JvHotLink1";
inline constexpr char webLabel[] = "Label6";
inline constexpr char inputGroup[] = "GroupBox1";
inline constexpr char inputCountLabel[] = "Label1";
inline constexpr char inputCount[] = "lblnI";
inline constexpr char kindLabel[] = "Label3";
inline constexpr char inputArea[] = "memInput";
inline constexpr char kindList[] = "cbInput";
inline constexpr char pasteButton[] = "Button3";
inline constexpr char clearButton[] = "Button4";
inline constexpr char convertButton[] = "Button1";
inline constexpr char outputGroup[] = "GroupBox2";
inline constexpr char outputCountLabel[] = "Label2";
inline constexpr char outputCount[] = "Label4";
inline constexpr char outputArea[] = "memOutput";
inline constexpr char copyButton[] = "Button5";
inline constexpr char saveButton[] = "Button7";
inline constexpr char closeButton[] = "BitBtn1";
inline constexpr char languageList[] = "cbLang";
inline constexpr char flatStyle[] = "XPMenu1";
inline constexpr char saveDialog[] = "savedlg";
inline constexpr char languageListing[] = "ffile";
} // namespace ComponentName

class MainWindow : public QWidget, public LanguageWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QWidget *languageWidget() override { return this; }
    std::vector<QObject *> languageComponents() const override { return m_components; }
    void languageApplying() override;
    void languageApplied() override;

    // Owned components in definition order, parents before the controls they contain.
    const std::vector<QObject *> &components() const { return m_components; }
    // The language chosen last; "English" after start-up.
    const QString &currentLanguage() const { return m_currentLanguage; }
    // Whether a chosen language file is still being read, or the output still being saved.
    bool isReadingLanguage() const;
    bool isSaving() const;
    // The note shown while either goes on, or empty.
    QString languageNote() const;
    QString saveNote() const;

    // The controls and components, for the program's own code and its tests.
    QLabel *languageLabel() const { return m_languageLabel; }
    QLabel *webLabel() const { return m_webLabel; }
    QLabel *inputCountLabel() const { return m_inputCountLabel; }
    QLabel *inputCount() const { return m_inputCount; }
    QLabel *kindLabel() const { return m_kindLabel; }
    QLabel *outputCountLabel() const { return m_outputCountLabel; }
    QLabel *outputCount() const { return m_outputCount; }
    HotLink *webLink() const { return m_webLink; }
    QGroupBox *inputGroup() const { return m_inputGroup; }
    QGroupBox *outputGroup() const { return m_outputGroup; }
    ByteMemo *inputArea() const { return m_inputArea; }
    ByteMemo *outputArea() const { return m_outputArea; }
    QComboBox *kindList() const { return m_kindList; }
    QComboBox *languageList() const { return m_languageList; }
    QPushButton *pasteButton() const { return m_pasteButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *convertButton() const { return m_convertButton; }
    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    FlatStyle *flatStyle() const { return m_flatStyle; }
    SaveDialog *saveDialog() const { return m_saveDialog; }
    FolderListing *languageListing() const { return m_languageListing; }

public slots:
    void showInputCount();
    void showOutputCount();
    void convert();
    void pasteInput();
    void clearInput();
    void copyOutput();
    void saveOutput();
    void applyChosenLanguage();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createInputGroup();
    void createOutputGroup();
    void setTabOrderAndHandlers();
    void nameForScreenReaders();
    bool activateAccessKey(QChar letter);
    void fillLanguageList();
    template <typename T> T *own(T *component, const char *name);

    QString m_currentLanguage;
    // While a language file is applied, the counters are shown once at its end: a file may change each of
    // many lines, each a change of its own.
    bool m_countsDeferred = false, m_inputCountDue = false, m_outputCountDue = false;
    bool m_iconAsked = false;
    QLabel *m_languageLabel = nullptr, *m_webLabel = nullptr, *m_inputCountLabel = nullptr,
           *m_inputCount = nullptr, *m_kindLabel = nullptr, *m_outputCountLabel = nullptr,
           *m_outputCount = nullptr;
    HotLink *m_webLink = nullptr;
    QGroupBox *m_inputGroup = nullptr, *m_outputGroup = nullptr;
    ByteMemo *m_inputArea = nullptr, *m_outputArea = nullptr;
    QComboBox *m_kindList = nullptr, *m_languageList = nullptr;
    QPushButton *m_pasteButton = nullptr, *m_clearButton = nullptr, *m_convertButton = nullptr,
                *m_copyButton = nullptr, *m_saveButton = nullptr, *m_closeButton = nullptr;
    FlatStyle *m_flatStyle = nullptr;
    SaveDialog *m_saveDialog = nullptr;
    FolderListing *m_languageListing = nullptr;
    std::vector<QObject *> m_components;
    // The language file being read, and the save going on, each on a thread of its own.
    std::unique_ptr<BackgroundJob> m_languageRead, m_save;
};
