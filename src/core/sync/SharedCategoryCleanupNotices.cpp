// After a clean-up of a lost shared tree: what shows or holds a record that became a new one
// follows it, and what the user is told was kept.

#include "core/sync/SharedCategoryCleanupInternal.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/focus/CurrentFocusTodoNotifier.h"

#include <stdexcept>

namespace tarnwick {

namespace sharedcleanup {

// What shows or holds a record that is now a new one follows it: the open detail page and its
// saves still to come, the task the focus timer is bound to, the category the list shows.
QCoro::Task<void> followNewIds(SharedCategorySubtreeDeleteResult result)
{
    if (!result.newTodoIdOf.isEmpty()) {
        DetailFieldSaver::instance().followIds(result.newTodoIdOf);
    }
    try {
        ProviderContainer &c = globalProviderContainer();
        if (!result.newTodoIdOf.isEmpty()) {
            c.read(currentTodoIndexIdProvider).followIds(result.newTodoIdOf);
            CurrentFocusTodoNotifier &focus = c.read(currentFocusTodoIndexIdProvider);
            if (result.newTodoIdOf.contains(focus.value())) {
                QCoro::Task<void> binding = focus.setTodoIndexId(result.newTodoIdOf.value(focus.value()));
                co_await binding;
            }
        }
        if (!result.newCategoryIdOf.isEmpty()
            && c.read(currentShowWhatProvider).value() == TaskPageShowWhat::category) {
            CurrentCategoryIndexIdNotifier &shown = c.read(currentCategoryIndexIdProvider);
            if (result.newCategoryIdOf.contains(shown.value())) {
                shown.setShowCategoryId(result.newCategoryIdOf.value(shown.value()));
            }
        }
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("delete shared subtree: following the new ids failed: ")
            + QString::fromUtf8(e.what()));
    }
}

} // namespace sharedcleanup

QString SharedCategoryCleanupUtil::keptWording(SharedCategorySubtreeDeleteResult result)
{
    QStringList kept;
    if (result.keptInInboxCount > 0) {
        kept.append(QStringLiteral("%1 条未同步的修改已另存到收集箱").arg(result.keptInInboxCount));
    }
    if (result.keptTopCategoryCount > 0) {
        kept.append(QStringLiteral("%1 个未同步的清单已另存为顶层清单").arg(result.keptTopCategoryCount));
    }
    return kept.join(QStringLiteral("，"));
}

QString SharedCategoryCleanupUtil::removalNotice(QString title, SharedCategorySubtreeDeleteResult result)
{
    QString text = QStringLiteral("您已被创建者从『") + (title.isEmpty() ? QStringLiteral("该清单") : title)
        + QStringLiteral("』移出共享清单，已为您清理本地数据");
    if (const QString kept = keptWording(result); !kept.isEmpty()) {
        text += QStringLiteral("；") + kept;
    }
    return text + QStringLiteral("。");
}

} // namespace tarnwick
