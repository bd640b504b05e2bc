// Pictures of the focus history (its page and the focus page's side panel, the add dialog) and of
// the white-noise control and its choice.
#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/focus/FocusHistoryNotifier.h"
#include "core/focus/TomatoController.h"
#include "core/focus/WhiteNoise.h"
#include "core/shell/PageIndex.h"
#include "ui/focus/FocusHistoryAddRecordDialog.h"
#include "ui/focus/TomatoPage.h"
#include "ui/focus/WhiteNoiseWidget.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace tarnwick::shots {

namespace {

// A signed-in day with three records, as the server would send them (no server runs here).
void seedFocusHistory()
{
    const QDate today = Clock::instance().today();
    const auto at = [today](int h, int m) { return QDateTime(today, QTime(h, m)).toMSecsSinceEpoch(); };
    FocusHistoryState s;
    s.selectedDate = QDateTime(today, QTime(0, 0));
    s.isLoggedIn = true;
    s.records = {
        { FocusHistoryRecord {
            QStringLiteral("s1"), 1, 1500, at(8, 30), at(8, 55), QStringLiteral("写季度总结") } },
        { FocusHistoryRecord {
            QStringLiteral("s2"), 1, 1500, at(9, 5), at(9, 30), QStringLiteral("阅读《人类简史》第三章") } },
        { FocusHistoryRecord { QStringLiteral("s3"), 2, 2712, at(14, 0), at(14, 45), QString() } },
    };
    s.totalFocusLength = 5712;
    globalProviderContainer().read(focusHistoryProvider).set(s);
}

void forgetFocusHistory()
{
    FocusHistoryState s;
    s.selectedDate = QDateTime(Clock::instance().today(), QTime(0, 0));
    globalProviderContainer().read(focusHistoryProvider).set(s);
}

void showFocusTab(ShotContext &c)
{
    showWorkspacePage(c, PageIndex::focus);
}

// The focus tab with the history panel of a signed-in day.
void focusHistoryPanel(ShotContext &c)
{
    seedFocusHistory();
    showFocusTab(c);
    c.afterwards(forgetFocusHistory);
}

// The history as a page of its own (a route on a narrow window).
void focusHistoryRoute(ShotContext &c)
{
    seedFocusHistory();
    c.navigator->pushNamed(QStringLiteral("focusHistory"));
    c.afterwards(forgetFocusHistory);
}

// The add dialog over the panel.
void focusHistoryAdd(ShotContext &c)
{
    focusHistoryPanel(c);
    FocusHistoryAddRecordDialog::show(
        c.page(), Clock::instance().today(), [](const FocusHistoryManualRecordResult &) {});
}

// A running work period with "森林" chosen: the cover in the title bar.
void focusWhiteNoise(ShotContext &c)
{
    showFocusTab(c);
    TomatoController &timer = globalProviderContainer().read(tomatoTimerControllerProvider);
    timer.start();
    auto &noise = globalProviderContainer().read(whiteNoiseProvider);
    const qint64 index = noise.value().currentIndex;
    noise.updateIndex(2);
    noise.updateSilentState(false);
    c.afterwards([index] {
        globalProviderContainer().read(whiteNoiseProvider).updateSilentState(true);
        globalProviderContainer().read(whiteNoiseProvider).updateIndex(index);
        globalProviderContainer().read(tomatoTimerControllerProvider).stopAndSwitchToWork();
    });
}

// The choice of silence and the ten noises.
void focusWhiteNoiseSheet(ShotContext &c)
{
    focusWhiteNoise(c);
    // The focus tab is built when first shown.
    if (waitUntilShown(c, Screen { {}, QStringLiteral("WhiteNoiseWidget") }).isEmpty()) {
        for (WhiteNoiseWidget *control : c.window->findChildren<WhiteNoiseWidget *>()) {
            if (control->isVisible()) {
                control->openChoice();
            }
        }
    }
}

// The task the paused period is bound to: one with a description, for the card's second line.
const QString kFocusTask = QStringLiteral("准备演示文稿");

// Brings the timer to a saved period: paused after `elapsed` seconds of work.
void restorePausedWork(qint64 elapsed)
{
    const qint64 now = Clock::instance().nowMs();
    const QJsonObject saved { { QStringLiteral("startTime"), now - elapsed * 1000 },
        { QStringLiteral("phase"), 0 }, { QStringLiteral("type"), 0 }, { QStringLiteral("runningState"), 1 },
        { QStringLiteral("elapsed"), elapsed }, { QStringLiteral("sequence"), 1 },
        { QStringLiteral("lastSaveTime"), now } };
    QCoro::waitFor(SpUtil::putString(
        TomatoController::kSavedState, QString::fromUtf8(QJsonDocument(saved).toJson(QJsonDocument::Compact))));
    globalProviderContainer().read(tomatoTimerControllerProvider).restoreFromLocal();
}

} // namespace

void focusPausedOnTask(ShotContext &c)
{
    auto &bound = globalProviderContainer().read(currentFocusTodoIndexIdProvider);
    const QString before = bound.value();
    bound.setTodoIndexId(seededId(kFocusTask));
    showFocusTab(c);
    restorePausedWork(5 * 60);
    c.afterwards([before] {
        // Taken back to a period of no length first, so that the stop records nothing.
        restorePausedWork(0);
        globalProviderContainer().read(tomatoTimerControllerProvider).stopAndSwitchToWork();
        globalProviderContainer().read(currentFocusTodoIndexIdProvider).setTodoIndexId(before);
    });
}

QString focusTaskLacks(QWidget *page)
{
    const auto *focus = qobject_cast<TomatoPage *>(page);
    return focus && focus->taskTitle() == kFocusTask ? QString() : QStringLiteral("the bound task on its card");
}

std::vector<Shot> focusShots()
{
    const Screen panel { focusHistoryPanel, QStringLiteral("FocusHistoryPage"), {}, true };
    const Screen route { focusHistoryRoute, QStringLiteral("FocusHistoryPage") };
    const Screen add { focusHistoryAdd, QStringLiteral("dialogFrame") };
    const Screen noise { focusWhiteNoise, QStringLiteral("WhiteNoiseWidget"), {}, true };
    const Screen noiseSheet { focusWhiteNoiseSheet, QStringLiteral("sheetFrame") };
    return {
        { QStringLiteral("focus-history-panel"), panel },
        { QStringLiteral("dark-focus-history-panel"), panel, kWide, true },
        { QStringLiteral("narrow-focus-history"), route, kNarrow },
        { QStringLiteral("dark-narrow-focus-history"), route, kNarrow, true },
        { QStringLiteral("focus-history-add"), add },
        { QStringLiteral("dark-focus-history-add"), add, kWide, true },
        { QStringLiteral("focus-white-noise"), noise },
        { QStringLiteral("dark-focus-white-noise"), noise, kWide, true },
        { QStringLiteral("focus-white-noise-sheet"), noiseSheet },
        { QStringLiteral("dark-narrow-focus-white-noise-sheet"), noiseSheet, kNarrow, true },
    };
}

} // namespace tarnwick::shots
