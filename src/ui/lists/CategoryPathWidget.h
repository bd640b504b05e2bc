#pragma once

#include "core/model/CategoryEntity.h"

#include <QScrollArea>

class QHBoxLayout;

namespace tarnwick {

// The one-line header above the task lists and the note tab that shows where the list stands in
// the category tree: a frame with "全部分类" and, for a selected category, its chain from the
// root, then chips of the categories one level below. A click selects an element; a right
// click on a category opens its menu ("排序", "添加子分类", "成员", "修改", "删除").
//
// It keeps no state of its own: it follows the view kind, the selected category and the
// category streams, and is rebuilt from them on every change.
class CategoryPathWidget : public QScrollArea
{
    Q_OBJECT
public:
    explicit CategoryPathWidget(QWidget *parent = nullptr);

    // The texts shown, in order: the frame's elements (separators as ">") and then the chips,
    // as "[…]" (tests and assistive technology).
    QStringList shownTexts() const;

    // The category menu's entries, in order.
    static QStringList menuLabels();
    // Runs the menu entry `label` for `category` (the menu's choice, and tests).
    void runMenuEntry(const QString &label, const CategoryEntity &category);
    // The category menu at `globalPos` for `category`; nothing for "all" or the inbox.
    void _editCategoryOnPC(const CategoryEntity &category, const QPoint &globalPos);

    // What a click on an element or a chip selects.
    static void selectPathItem(const CategoryEntity &category);
    static void selectSubItem(const CategoryEntity &category);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void _showAddSubCategoryDialog(const CategoryEntity &parent);
    void _showLoginGuideDialog();

    QWidget *m_content;
    QHBoxLayout *m_row;
    QStringList m_texts;
};

} // namespace tarnwick
