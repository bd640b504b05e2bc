#pragma once

#include "core/categories/SharedCategoryAddAction.h"
#include "core/model/CategoryEntity.h"

#include <QMap>
#include <QWidget>

class QScrollArea;
class QToolButton;

namespace tarnwick {

class MyAnimatedVisibility;
class SideCategoryPinnedStrip;
class SideCategorySection;
class TaskLeftSliderItemWidget;

// The left pane of the task workspace: how tasks are drawn (list or four quadrants), what the
// task list shows (everything, a day range, the inbox, a category, a tag, or what is assigned
// to the user), the four side pages and the add menu. It holds no data of its own: every entry
// sets one of the shared selection states, which persist themselves.
class TaskLeftSliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TaskLeftSliderWidget(QWidget *parent = nullptr);

    // The entry with this title, if shown.
    TaskLeftSliderItemWidget *entry(const QString &title) const { return m_entries.value(title); }
    QList<TaskLeftSliderItemWidget *> entries() const { return m_entries.values(); }
    SideCategorySection *categorySection() const { return m_categories; }
    SideCategoryPinnedStrip *pinnedStrip() const { return m_pinned; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *searchButton() const { return m_search; }

    // Runs one entry of the add menu as if chosen.
    void runAddAction(SharedCategoryAddAction action);

    // The sign-in prompt of every action that needs an account.
    static void showLoginGuideDialog(QWidget *context);
    // The category dialog for a new sub-category of `parent`; a collapsed parent is expanded
    // before the child is created, so the new child is seen.
    static void showAddSubCategoryDialog(QWidget *context, const CategoryEntity &parent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TaskLeftSliderItemWidget *addEntry(const QString &title, const QString &icon, std::function<void()> onPressed,
        const QString &trailingIcon = {});
    void refresh();
    void showAddMenu();
    void joinByInviteCode();

    QScrollArea *m_scroll;
    QWidget *m_column;
    QWidget *m_header;
    QMap<QString, TaskLeftSliderItemWidget *> m_entries;
    SideCategoryPinnedStrip *m_pinned;
    SideCategorySection *m_categories;
    MyAnimatedVisibility *m_tags;
    QToolButton *m_add;
    QToolButton *m_search;
};

} // namespace tarnwick
