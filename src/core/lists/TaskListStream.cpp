/*
 * Ties the grouped task list to the providers it depends on. One snapshot of the inputs yields
 * both a key string and a build, which is a query plus the function that groups its rows; the
 * stream receives both as callbacks. The providers followed are the ones the snapshot reads, so a
 * new input needs a follow() call, and a place in the key if it shapes the list.
 */
#include "core/lists/TaskListStream.h"

#include "core/account/UserInfo.h"
#include "core/calendar/CurrentDayStream.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/lists/ListState.h"
#include "core/lists/TodoSettingNotifier.h"

namespace tarnwick {

TaskListInputs currentTaskListInputs(ProviderContainer &c)
{
    return TaskListInputs { .userId = c.read(userInfoProvider).value().userId,
        .showWhat = c.read(currentShowWhatProvider).value(),
        .categoryIndexId = c.read(currentCategoryIndexIdProvider).value(),
        .tagIndexId = c.read(currentTagIndexIdProvider).value(),
        .timeSelected = c.read(currentTimeSelectedProvider).value(),
        .setting = c.read(todoSettingProvider).value(),
        .today = c.read(currentDayStreamProvider).current() };
}

namespace {

QString streamKeyOf(const TaskListInputs &in)
{
    const TodoSetting &s = in.setting;
    // The separator keeps neighbouring fields apart, so 1 and 23 do not read like 12 and 3. The
    // quadrant, note order and date wording settings are left out, so changing them leaves the key
    // as it is.
    return QStringList { QString::number(in.userId), QString::number(int(in.showWhat)), in.categoryIndexId,
        in.tagIndexId, in.timeSelected, QString::number(s.orderType), QString::number(s.importantTop),
        QString::number(s.showComplete), QString::number(s.showDeprecated), in.today.toString(Qt::ISODate) }
        .join(QChar(0x1f));
}

} // namespace

std::unique_ptr<TaskListStream> makeTaskListStream(ProviderContainer &c)
{
    // The inputs are read from the container on every (re)build; they all outlive the stream.
    ProviderContainer *container = &c;
    auto stream = std::make_unique<TaskListStream>(
        c.read(coreDataQueryServiceProvider), [container] { return streamKeyOf(currentTaskListInputs(*container)); },
        [container] {
            const TaskListInputs in = currentTaskListInputs(*container);
            // The grouping function holds its own copy of the inputs, so rows are grouped by the
            // same inputs their query was made from, even if a provider has changed since.
            return TaskListStream::Build { TaskGroupBuilder::query(in),
                [in](QList<TodoWithCategory> &&rows) { return TaskGroupBuilder::build(std::move(rows), in); } };
        });
    stream->follow(&c.read(userInfoProvider));
    stream->follow(&c.read(currentShowWhatProvider));
    stream->follow(&c.read(currentCategoryIndexIdProvider));
    stream->follow(&c.read(currentTagIndexIdProvider));
    stream->follow(&c.read(currentTimeSelectedProvider));
    stream->follow(&c.read(todoSettingProvider));
    stream->follow(&c.read(currentDayStreamProvider), &CurrentDayStream::dayChanged);
    return stream;
}

} // namespace tarnwick
