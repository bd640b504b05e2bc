#include "ui/schedule/ScheduleEventList.h"

#include "core/categories/StreamState.h"
#include "core/lists/TaskListModel.h"
#include "core/lists/TaskRowsModel.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"

#include <QIdentityProxyModel>

#include <algorithm>

namespace tarnwick {

// The tasks of the shown events, one row per event.
class ScheduleEventRowStream : public StreamState<QList<TodoWithCategory>>
{
public:
    void show(QList<TodoWithCategory> rows) { setValue(std::move(rows)); }
};

// Adds what the task rows do not know of the events: which rows are later occurrences, and a key
// per occurrence (one task can cover a day twice).
class ScheduleEventRowMarks : public QIdentityProxyModel
{
public:
    ScheduleEventRowMarks(const MyEventList &events, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_events(events)
    {
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = index.row();
        if (row >= 0 && row < m_events.size()) {
            if (role == TaskListModel::LaterRepeatRole) {
                return m_events.at(row).isRepeatCopy;
            }
            if (role == TaskListModel::KeyRole) {
                return QIdentityProxyModel::data(index, role).toString() + QLatin1Char('@')
                    + QString::number(m_events.at(row).startTime);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    const MyEventList &m_events;
};

namespace {
// The rows of the day page and of the selected day's list.
TaskItemOptions normalRows()
{
    TaskItemOptions options;
    options.showCategory = true;
    options.showTomatoIcon = false;
    options.showSub = false;
    options.slidable = true;
    // A day's list: a task's date is the day's, its time is what tells the rows apart.
    options.showDate = false;
    return options;
}
} // namespace

ScheduleEventList::ScheduleEventList(const QString &keyPrefix, int bottomSpace, QWidget *parent)
    : ScheduleEventList(keyPrefix, normalRows(), QMargins(16, 8, 16, bottomSpace), parent)
{
    setFooter(MemoNoteListView::makeFooter(this));
}

ScheduleEventList::ScheduleEventList(
    const QString &keyPrefix, const TaskItemOptions &options, const QMargins &padding, QWidget *parent)
    : ProxyDropableReorderableListView(parent)
    , m_stream(std::make_unique<ScheduleEventRowStream>())
    , m_model(new TaskRowsModel(*m_stream, coreDataOperations(), keyPrefix, this))
    , m_marks(new ScheduleEventRowMarks(m_events, this))
{
    setObjectName(QStringLiteral("schedule_event_list"));
    m_marks->setSourceModel(m_model);
    m_delegate = new TaskItemDelegate(*m_model, options, this);
    setModel(m_marks);
    setItemDelegate(m_delegate);
    QListView *view = rowsView();
    view->setResizeMode(QListView::Adjust);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    m_input = new TaskRowInput(view, *m_model, *m_delegate, this);
    m_input->keepPainterInStep();
    setPadding(padding);
    // The rows keep the day's order: a move asked for changes nothing.
    setOnReorder([](int, int) {});
}

ScheduleEventList::~ScheduleEventList() = default;

namespace {
bool sameScheduleRows(const MyEventList &a, const MyEventList &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const MyEvent &x, const MyEvent &y) {
        return x.startTime == y.startTime && x.endTime == y.endTime && x.isRepeatCopy == y.isRepeatCopy
            && x.todoWithCategory == y.todoWithCategory;
    });
}
} // namespace

void ScheduleEventList::setEvents(MyEventList events)
{
    // The page hands the day's events on every change of its state; the same rows (the schedule
    // shares an unchanged task's row between its lists) keep their scroll position and an open
    // swipe pane.
    if (m_stream->value() && sameScheduleRows(events, m_events)) {
        return;
    }
    m_events = std::move(events);
    QList<TodoWithCategory> rows;
    rows.reserve(m_events.size());
    for (const MyEvent &e : std::as_const(m_events)) {
        rows.append(*e.todoWithCategory);
    }
    m_stream->show(std::move(rows));
}

QRect ScheduleEventList::rowRect(int row) const
{
    return rowsView()->visualRect(m_marks->index(row, 0));
}

} // namespace tarnwick
