#pragma once
// The one window. Data flows one way: the input area's bytes and the Kind index go through ConvertText into
// the output area; every change of an area updates its counter; Copy and Save take the output area's bytes
// as they stand. Components carry fixed names (also their Qt object names) because language files refer to
// them; `components()` lists them in the order a language file is applied.

#include "ApplyLanguage.h"

#include <QWidget>
#include <string>
#include <vector>

class ByteMemo;
class HotLink;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class SaveDialog;
class TFindFile;
class FlatStyle;

class TfrmMain : public QWidget, public LanguageWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    QWidget *languageWidget() override { return this; }
    std::vector<QObject *> languageComponents() const override { return m_components; }
    void languageApplied() override;

    // Owned components in definition order, parents before the controls they contain.
    const std::vector<QObject *> &components() const { return m_components; }
    const QString &currentLanguage() const { return FCurrentLanguage; }

    QLabel *Label5, *Label6, *Label1, *lblnI, *Label3, *Label2, *Label4;
    HotLink *JvHotLink1;
    QGroupBox *GroupBox1, *GroupBox2;
    ByteMemo *memInput, *memOutput;
    QComboBox *cbInput, *cbLang;
    QPushButton *Button3, *Button4, *Button1, *Button5, *Button7, *BitBtn1;
    FlatStyle *XPMenu1;
    SaveDialog *savedlg;
    TFindFile *ffile;

public slots:
    void memInputChange();
    void memOutputChange();
    void Button1Click(); // Convert
    void Button3Click(); // Paste
    void Button4Click(); // Clear
    void Button5Click(); // Copy
    void Button7Click(); // Save
    void cbLangChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void nameForScreenReaders();
    bool activateAccessKey(QChar letter);
    void Language();
    template <typename T> T *own(T *component, const char *name);

    QString FCurrentLanguage;
    std::vector<QObject *> m_components;
};
