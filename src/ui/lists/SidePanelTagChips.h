#pragma once

#include "core/model/Tag.h"

#include <QWidget>

namespace tarnwick {

// The side panel's tags as chips that wrap, followed by a chip that adds a tag. One view paints
// them all, however many tags there are. A tap on a tag shows its items in the task list; a
// secondary click offers editing and deleting it.
class SidePanelTagChips : public QWidget
{
    Q_OBJECT
public:
    explicit SidePanelTagChips(QWidget *parent = nullptr);

    // The chips' places for a width: one per tag, then the add chip.
    QList<QRect> chipRects(int width) const;
    const QList<Tag> &tags() const { return m_tags; }
    // Taps chip `index` (the add chip is the last) as the user would.
    void tapChip(int index);
    // The chip under `pos`, -1 for none.
    int chipAt(const QPoint &pos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    QSize chipSize(int index) const;

    QList<Tag> m_tags;
    QString m_error;
};

} // namespace tarnwick
