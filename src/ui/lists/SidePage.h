#pragma once

#include "core/lists/StatusLists.h"
#include "core/model/TodoWithCategory.h"

#include <QRect>
#include <QWidget>

class QStackedWidget;

namespace tarnwick {

class MyToggleSwitch;
class ProxyDropableReorderableListView;
class SidePageDelegate;
class SidePageModel;
class TaskRowInput;

// The four pages the side panel opens, one family: the trash, the archive, the completed and
// the given-up items.
enum class SidePageKind { deleted, archived, completed, deprecated };

// One page of the family: the items of its list grouped by day, newest day first, each day with
// a batch button that acts on the whole day after a confirmation. The lists, the grouping and
// every write belong to the task services; the page chooses what to show and what to call.
class SidePage : public QWidget
{
    Q_OBJECT
public:
    // What tells the pages apart.
    struct Traits
    {
        QString className; // the route's class name
        QString title;
        QString daySuffix;
        QString expansionPrefix;
        QString batchText;
        QString choiceTitle;
        QStringList choices;
        int dangerousChoice;
        bool hasKindSwitch;
        bool showYear;
    };
    static const Traits &traits(SidePageKind kind);

    explicit SidePage(SidePageKind kind, QWidget *parent = nullptr);

    SidePageKind kind() const { return m_kind; }
    SidePageModel *model() const { return m_model; }
    ProxyDropableReorderableListView *list() const { return m_list; }
    SidePageDelegate *delegate() const { return m_delegate; }
    // Taps a day's title row as the user would: the batch button or the rest of the row.
    void tapGroupTitle(int group, bool onBatchButton);
    // The day title of a group, as the page words it.
    QString dayTitle(QDate day) const;

    // The rows' input (clicks, menus, keys, swipe panes).
    TaskRowInput *input() const { return m_input; }

private:
    void follow();
    // Opens a row's item in the detail, where the user sees it (`origin`: the row on the screen).
    void openItem(const TodoWithCategory &item, const QRect &origin);
    void titleRowTapped(const QModelIndex &index, const QPoint &pos, bool activated);
    void showBatchChoice(int group);
    void confirm(int group, int choice);
    QWidget *kindSwitch();

    SidePageKind m_kind;
    const Traits &m_traits;
    DayGroupedListStream *m_stream;
    SidePageModel *m_model;
    SidePageDelegate *m_delegate;
    QStackedWidget *m_body;
    ProxyDropableReorderableListView *m_list;
    TaskRowInput *m_input;
    QWidget *m_emptyPage;
    QWidget *m_errorPage = nullptr;
    QList<MyToggleSwitch *> m_switches;
};

} // namespace tarnwick
