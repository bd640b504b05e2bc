#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace tarnwick {

// The close button at the right end of a page's top bar: it closes the page's dialog (or pops
// the page). On small windows pages are routes with a back arrow, so it hides and takes no room.
// (Its left counterpart shows nothing anywhere, so pages simply leave that slot empty.)
class AppBarRightCloseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AppBarRightCloseWidget(QWidget *parent = nullptr);
    QToolButton *button() const { return m_button; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    QToolButton *m_button;
    QPointer<QWidget> m_window;
};

} // namespace tarnwick
