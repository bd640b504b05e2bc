#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace tarnwick {

// Paints a focus record as a card (the task's title over the times, type and length) with a
// delete button at its end, and reports a press of that button with the record's id.
class FocusHistoryRecordDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kCardHeight = 72;
    static constexpr int kGap = 12;

    FocusHistoryRecordDelegate(std::function<void(const QString &id)> onDelete, QObject *parent = nullptr);

    // Where the delete button of a row in `option.rect` lies.
    static QRect deleteRect(const QRect &row);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    std::function<void(const QString &)> m_onDelete;
};

} // namespace tarnwick
