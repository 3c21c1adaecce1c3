#pragma once
// A link label: shows a caption, opens its own web address (which a caption change never touches) with the
// system's default handler, and is blue and underlined while the pointer is over it.

#include <QLabel>
#include <QUrl>
#include <functional>

class QAccessibleInterface;

class HotLink : public QLabel
{
    Q_OBJECT
public:
    explicit HotLink(QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }

    // How addresses are opened; tests replace it. The default asks the desktop.
    using Opener = std::function<void(const QUrl &)>;
    static void setOpener(Opener opener);

    // Makes the link's accessible interface, for QAccessible::installFactory(); the program installs it
    // once at start-up.
    static QAccessibleInterface *accessibleFactory(const QString &className, QObject *object);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHot(bool hot);
    QUrl m_url;
};
