#pragma once

#include <QStyledItemDelegate>

namespace tarnwick {

// Paints the rows of a side page: a day's title row (expand arrow, title, batch button) and an
// item row (a mark of its kind and state, the title and its category). All text is plain text.
class SidePageDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SidePageDelegate(QString batchText, QObject *parent = nullptr);

    static constexpr int kHeaderHeight = 44;
    static constexpr int kRowHeight = 52;
    static constexpr int kInset = 16;

    // Where a title row's batch button lies within the row.
    static QRect batchButtonRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString m_batchText;
};

} // namespace tarnwick
