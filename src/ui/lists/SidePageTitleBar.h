#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace tarnwick {

class CaptionRoom;

// The top bar of the pages the side panel opens: the title in the middle, the back arrow at the
// left on small windows (where the page is a pushed route) and the close control at the right
// on wider ones (where it is a dialog). Where the bar lies under the window's caption buttons (a
// page pushed over the whole window) its controls end before them.
class SidePageTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit SidePageTitleBar(const QString &title, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    // A page that is a part of the workspace (not a pushed route or a dialog) has nothing to go
    // back to or close: the back arrow and the close control stay hidden.
    void setNavigationVisible(bool visible);
    QLabel *titleLabel() const { return m_title; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    QToolButton *m_back;
    QLabel *m_title;
    QWidget *m_close = nullptr;
    CaptionRoom *m_captionRoom = nullptr;
    bool m_navigation = true;
};

} // namespace tarnwick
