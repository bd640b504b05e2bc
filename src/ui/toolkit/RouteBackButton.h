#pragma once

#include <QPointer>
#include <QToolButton>

namespace tarnwick {

// The back arrow of a page that is also a column of the workspace (search, statistics): shown
// while the page is pushed over another one as a route, where nothing else leads back; hidden,
// taking no room, while the page is part of the workspace or shown in a dialog.
class RouteBackButton : public QToolButton
{
    Q_OBJECT
public:
    explicit RouteBackButton(QWidget *parent = nullptr);

    // The arrow pointing back, in the page bars' colour.
    static QIcon arrowIcon(qreal devicePixelRatio);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    QPointer<QWidget> m_watchedParent;
};

} // namespace tarnwick
