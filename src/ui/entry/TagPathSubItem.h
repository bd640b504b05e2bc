#pragma once

#include "core/model/Tag.h"

#include <QAbstractButton>

namespace tarnwick {

// One tag chip: the tag's title in its colour on that colour at 10 % in a pill, outlined while
// the list shows this tag. A tap shows the tag's items; a secondary click offers "修改" and
// "删除".
class TagPathSubItem : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TagPathSubItem(Tag tag, QWidget *parent = nullptr);

    const Tag &tag() const { return m_tag; }
    bool isSelectedTag() const;

    // The chip's look, shared with the suggestion strip of the entry panel.
    static QFont chipFont();
    static QSize chipSize(const QString &title);
    static void paintChip(QPainter &painter, const QRectF &rect, const Tag &tag, bool selected);

    QSize sizeHint() const override { return chipSize(m_tag.title); }

    // The secondary-click entries (0 edit, 1 delete), run as if chosen from the menu.
    void edit();
    void confirmDelete();

    // The secondary-click menu of a tag chip at `globalPos` ("修改", "删除"), for every view
    // that shows tag chips; `context` finds the window's modal host.
    static void showTagMenu(QWidget *context, const QPoint &globalPos, const Tag &tag);
    static void editTag(QWidget *context, const Tag &tag);
    static void confirmDeleteTag(QWidget *context, const Tag &tag);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Tag m_tag;
};

} // namespace tarnwick
