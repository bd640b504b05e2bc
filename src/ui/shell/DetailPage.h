#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tarnwick {

// Shows the detail page for the type of the item open for detail (task, memo or note), or a
// hint when nothing is open. The page is made when the pane first shows: beside the lists the
// pane stays hidden until an item is opened, and making the page is a good part of a start.
class DetailPage : public QWidget
{
    Q_OBJECT
public:
    explicit DetailPage(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    qint64 m_shownType = 0;
};

// The detail beside the lists on large windows and in the right drawer on medium ones.
class MediumDetailPage : public DetailPage
{
    Q_OBJECT
public:
    using DetailPage::DetailPage;
};

// The detail as a page of its own on small windows.
class SmallDetailPage : public DetailPage
{
    Q_OBJECT
public:
    using DetailPage::DetailPage;
};

} // namespace tarnwick
