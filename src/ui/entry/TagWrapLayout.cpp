/*
 * Places items in wrapping rows, with one routine for measuring and placing. heightForWidth() runs
 * arrange() without applying and setGeometry() runs it with applying, so the height asked for and
 * the rows shown follow the same breaks. The layout owns its items but not the widgets in them,
 * and items that report themselves empty, such as those of hidden widgets, take no space in a row.
 */
#include "ui/entry/TagWrapLayout.h"

#include <QWidget>

namespace tarnwick {

TagWrapLayout::TagWrapLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TagWrapLayout::~TagWrapLayout()
{
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void TagWrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *TagWrapLayout::takeAt(int index)
{
    // Null for an index out of range lets callers empty the layout with a takeAt(0) loop.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize TagWrapLayout::sizeHint() const
{
    // One row as wide as all chips; the height follows the width given.
    int w = 0;
    int h = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize s = item->sizeHint();
        w += s.width() + (w > 0 ? m_gap : 0);
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

QSize TagWrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TagWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TagWrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // The items of the row being filled, placed once its height is known: each is centred in
    // its row (a small mark beside a chip sits on the chip's middle).
    QList<QPair<QLayoutItem *, QPoint>> row;
    const auto placeRow = [&] {
        if (apply) {
            for (const auto &[item, at] : std::as_const(row)) {
                const QSize s = item->sizeHint();
                item->setGeometry(QRect(QPoint(at.x(), at.y() + (rowHeight - s.height()) / 2), s));
            }
        }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize s = item->sizeHint();
        // right() is the last pixel inside, hence the + 1. With a width of 100 and a gap of 8, a
        // chip of 50 puts the next at 58, where one of 42 still fits and one of 43 wraps. The
        // first item of a row is exempt, so an item wider than the area is not preceded by an
        // empty row.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            placeRow();
            x = area.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        row.append({ item, QPoint(x, y) });
        x += s.width() + m_gap;
        rowHeight = std::max(rowHeight, s.height());
    }
    placeRow();
    const QMargins m = contentsMargins();
    // y began below the top margin, so that margin is already counted. With no margins, two rows
    // of 28 and a gap of 8 give 64.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace tarnwick
