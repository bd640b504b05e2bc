/*
 * Carries out the request that a launch brings along as a JSON payload. handle() only queues the
 * work on the application's event loop; perform() then goes back to the main page and picks a step
 * from the payload's "route" and "message" texts. A task to open comes first and ends the work if
 * it has an id; otherwise the message decides, which push intents do not get to. The steps write
 * selections into the shared provider container, push a route or open a dialog.
 */
#include "ui/shell/LaunchIntentHandler.h"

#include "core/base/LogUtil.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/detail/DetailState.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/lists/ListState.h"
#include "core/schedule/CalendarState.h"
#include "core/shell/HomeWidgetUtil.h"
#include "core/shell/NativeApi.h"
#include "core/shell/PageIndex.h"
#include "core/shell/Translations.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/PageUtil.h"

#include <QCoreApplication>
#include <QPointer>

namespace tarnwick {

namespace {
// A missing key and a JSON null both come back as nullopt, so callers have one case of absence to
// test. An empty string may still come through, which is why ids are also tested with isEmpty().
std::optional<QString> textOf(const QJsonObject &payload, const QString &key)
{
    const QJsonValue v = payload.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    return LaunchIntent::textOf(v);
}

// The whole text has to be a number that fits 64 bits: "12" gives 12, while "12a", "3.5", an empty
// text and an absent one give nullopt, not 0.
std::optional<qint64> strictInt(const std::optional<QString> &text)
{
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The old id goes first and the new one comes last, so whatever reacts to the detail type in
// between does not pair it with the task selected before.
void selectTask(const QString &id)
{
    auto &c = globalProviderContainer();
    c.read(currentTodoIndexIdProvider).clear();
    c.read(currentDetailTypeProvider).set(1);
    c.read(currentTodoIndexIdProvider).setCurrentTodoIndexId(id);
}

// Pushes the detail route on windows that are not large; true when it did.
bool pushDetail(Navigator *nav)
{
    QPointer<Navigator> guard(nav);
    if (Responsive::isMedium(nav)) {
        // The push waits for the event loop, so true means queued, not yet shown. With nav as the
        // context object, Qt drops the call if the navigator is deleted first.
        QMetaObject::invokeMethod(
            nav,
            [guard] {
                if (guard)
                    guard->pushNamed(QStringLiteral("mediumdetailpage"));
            },
            Qt::QueuedConnection);
        return true;
    }
    if (Responsive::isSmall(nav)) {
        QMetaObject::invokeMethod(
            nav,
            [guard] {
                if (guard)
                    guard->pushNamed(QStringLiteral("smalldetailpage"));
            },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}

// Throws the stored exception again to get at its type and text. The pointer must not be null; the
// callers pass std::current_exception() from inside a catch block, where it is set.
QString describeIntent(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

// perform() starts this without awaiting it, so a failure has no caller to reach and is logged
// here. The type is taken by value because the coroutine can outlive the caller's string once it
// suspends.
QCoro::Task<void> hideCardMenu(QString type, qint64 cardId)
{
    try {
        co_await NativeApi().actionMoreHide(type, cardId);
    } catch (...) {
        LogUtil::e(QStringLiteral("启动意图：隐藏卡片菜单失败: ") + describeIntent(std::current_exception()));
    }
}
} // namespace

void LaunchIntentHandler::handle(const LaunchIntent &intent)
{
    // The lambda copies the intent, since the caller's object may be gone by the time the event
    // loop runs it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [intent] {
            // Nothing may leave an event handler by an exception; the intent's work just ends.
            try {
                perform(intent);
            } catch (...) {
                LogUtil::e(QStringLiteral("处理启动意图失败: ") + describeIntent(std::current_exception()));
            }
        },
        Qt::QueuedConnection);
}

void LaunchIntentHandler::perform(const LaunchIntent &intent)
{
    Navigator *nav = Navigator::root();
    // Without a root navigator the intent is dropped; nothing here keeps it for later.
    if (!nav) {
        return;
    }
    const QJsonObject &payload = intent.payload;
    const auto route = textOf(payload, QStringLiteral("route"));
    try {
        // Closes all open pages, so a detail pushed further down lies directly over the main page
        // and leaving it leads back there.
        nav->go(QStringLiteral("/"));
    } catch (...) {
        // The intent's own step still runs on whatever page is shown.
        LogUtil::e(QStringLiteral("启动意图：返回主页失败: ") + describeIntent(std::current_exception()));
    }
    const auto message = textOf(payload, QStringLiteral("message"));
    // An absent text equals no string, so a payload without these keys gives false. The message
    // counts only from a widget, the route from any source.
    const bool wantsTask = route == QStringLiteral("todoDetail")
        || (intent.source == LaunchIntentSource::widget && message == QStringLiteral("openTodo"));
    if (wantsTask) {
        const auto id = textOf(payload, QStringLiteral("todoIndexId"));
        // Without an id the code goes on to the messages below; a widget's "openTodo" matches none
        // of them, so nothing more happens.
        if (id && !id->isEmpty()) {
            selectTask(*id);
            if (!pushDetail(nav)) {
                LogUtil::d(QStringLiteral("LaunchIntent handled on large screen: todoId=") + *id
                    + QStringLiteral(" (no push, side panel shows detail)"));
            }
            return;
        }
    }
    if (intent.source == LaunchIntentSource::push || !message) {
        return;
    }
    auto &c = globalProviderContainer();
    if (*message == QLatin1String("selectCategory")) {
        const auto formId = textOf(payload, QStringLiteral("formID"));
        if (!formId) {
            return;
        }
        // The callback holds its own copy of the form id, as it can run after perform() has
        // returned. Form id "42" is stored under "category_id_from_form_id_42"; without a chosen
        // category the value is "inbox".
        DialogUtil::showCategorySelectDialog(nav, [formId](std::optional<ChosenCategory> chosen) {
            SpUtil::putString(QStringLiteral("category_id_from_form_id_") + *formId,
                chosen ? chosen->categoryIndexId : QStringLiteral("inbox"));
            // Comes after the write, so a widget that reads its category on this update finds the
            // new one.
            HomeWidgetUtil::update(QStringLiteral("selectCategory"));
            ToastUtil::showSuccess(
                QStringLiteral("已选择『") + (chosen ? chosen->title : t().inbox) + QStringLiteral("』"));
        });
    } else if (*message == QLatin1String("openCategory")) {
        c.read(listTabIndexProvider).set(0);
        // An empty category id needs the mode beside it: "all" sets it together with
        // TaskPageShowWhat::all, while "inbox" and a missing id both set it together with
        // TaskPageShowWhat::category.
        const QString category = textOf(payload, QStringLiteral("categoryIndexId")).value_or(QString());
        if (category == QLatin1String("all")) {
            c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
            c.read(currentCategoryIndexIdProvider).setShowCategoryId(QString());
        } else {
            c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
            c.read(currentCategoryIndexIdProvider)
                .setShowCategoryId(category == QLatin1String("inbox") ? QString() : category);
        }
    } else if (*message == QLatin1String("widgetCompleteFail")) {
        const QString id = textOf(payload, QStringLiteral("todoIndexId")).value_or(QString());
        if (id.isEmpty()) {
            return;
        }
        selectTask(id);
        pushDetail(nav);
        ToastUtil::showError(QStringLiteral("该重复任务本次无法在卡片完成，请在App内完成"));
    } else if (*message == QLatin1String("monthcalendar")) {
        c.read(pageIndexProvider).savePageIndex(2);
        const auto y = strictInt(textOf(payload, QStringLiteral("year")));
        const auto m = strictInt(textOf(payload, QStringLiteral("month")));
        const auto d = strictInt(textOf(payload, QStringLiteral("day")));
        if (y && m && d) {
            const QDate date(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
            // Queued, so the date is set one pass of the event loop after the page switch. If a
            // part is missing or not a number, the page still switches and the date stays as it
            // was.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [date] {
                    globalProviderContainer().read(scheduleRunningProvider).saveSelectedDate(QDateTime(date, QTime(0, 0)));
                    globalProviderContainer()
                        .read(calendarControllerProvider)
                        .update([date](CalendarController cc) {
                            cc.displayDate = date;
                            return cc;
                        });
                },
                Qt::QueuedConnection);
        }
    } else if (*message == QLatin1String("todoinsert")) {
        // Clears a parent left over from earlier input, so the panel does not start with it.
        c.read(inputtingCoreDataProvider).setParentIndexId(QString());
        PageUtil::openPage(nav, QStringLiteral("myinputwidget"));
    } else if (*message == QLatin1String("setting")) {
        const QString type = textOf(payload, QStringLiteral("type")).value_or(QString());
        // Only the card call needs a numeric id; the settings page opens either way and does not
        // wait for that call to finish.
        if (const auto cardId = strictInt(textOf(payload, QStringLiteral("appWidgetId")))) {
            hideCardMenu(type, *cardId);
        }
        nav->pushNamed(QStringLiteral("simplewidget"));
    }
}

} // namespace tarnwick
