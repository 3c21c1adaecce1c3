#include "Dialogs.h"

#include "CompositorFocus.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QMessageBox *makeBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    auto *box = new QMessageBox(icon, QString::fromLatin1(Dialogs::Title), text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

class RealDialogs final : public Dialogs
{
public:
    void messageBox(QWidget *parent, const QString &text) override
    {
        makeBox(parent, QMessageBox::NoIcon, text)->exec();
    }
    void errorBox(QWidget *parent, const QString &text) override
    {
        makeBox(parent, QMessageBox::Critical, text)->exec();
    }
    std::optional<QString> saveFileName(QWidget *parent, const SaveDialogOptions &options) override
    {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(options.filter.split(QStringLiteral(";;")));
        dialog.selectNameFilter(dialog.nameFilters().value(0));
        dialog.setDefaultSuffix(options.defaultSuffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setSizeGripEnabled(true);
        if (!options.proposedPath.isEmpty()) {
            // Opens in the nearest folder of the remembered path that exists, with the rest of the path as
            // the name, so that Enter chooses exactly the remembered path again, even when a folder on the
            // way is missing.
            const QString remembered = QFileInfo(options.proposedPath).absoluteFilePath();
            QString folder = QFileInfo(remembered).path();
            while (!QFileInfo(folder).isDir() && folder != QFileInfo(folder).path())
                folder = QFileInfo(folder).path();
            dialog.setDirectory(folder);
            dialog.selectFile(QDir(folder).relativeFilePath(remembered));
        }
        const int answer = dialog.exec();
        // What follows the dialog (a box) opens only once the window below has the focus back.
        CompositorFocus::awaitFocusBack(parent);
        if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

Dialogs *installed = nullptr;

} // namespace

Dialogs &Dialogs::current()
{
    static RealDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs *dialogs)
{
    installed = dialogs;
}

bool SaveDialog::execute(QWidget *parent)
{
    const auto chosen = Dialogs::current().saveFileName(parent, {m_filter, m_defaultExtension, m_fileName});
    if (!chosen || chosen->isEmpty())
        return false;
    m_fileName = *chosen;
    // The dialog adds the extension to a name that has none; make sure of it whatever answered.
    if (!m_defaultExtension.isEmpty() && !QFileInfo(m_fileName).fileName().contains(QLatin1Char('.')))
        m_fileName += QLatin1Char('.') + m_defaultExtension;
    return true;
}
