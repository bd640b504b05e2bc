#pragma once

#include "core/focus/RestMessageNotifier.h"
#include "core/focus/TomatoController.h"
#include "core/focus/TomatoSetting.h"
#include "core/tasks/TaskTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

namespace tarnwick::test {

// A work period handed to the recorder.
struct RecordedPeriod
{
    qint64 endTime;
    qint64 startTime;
    qint64 seconds;
    TomatoType type;
    bool operator==(const RecordedPeriod &) const = default;
};

// The task fixture with the focus timer's keys emptied, and a controller whose records and sounds
// are kept instead of written and played.
class FocusTest : public TaskDbTest
{
protected:
    static inline const QStringList kTimerKeys { TomatoController::kSavedState,
        TomatoController::kDefaultType, TomatoSettingState::kWorkLength, TomatoSettingState::kRestLength,
        TomatoSettingState::kRingWhenFinish, QStringLiteral("tomato_current_todo_index_id") };

    void SetUp() override
    {
        TaskDbTest::SetUp();
        clearTimerKeys();
    }

    // Empties the timer's keys, as on a fresh installation.
    static void clearTimerKeys()
    {
        for (const QString &key : kTimerKeys) {
            QCoro::waitFor(SpUtil::remove(key));
        }
    }

    void TearDown() override
    {
        m_controller.reset();
        TaskDbTest::TearDown();
    }

    static void putInt(const QString &key, qint64 value) { QCoro::waitFor(SpUtil::putInt(key, value)); }

    // A period saved by an earlier run, `agoMs` before now.
    void saveRun(qint64 phase, qint64 running, qint64 elapsed, qint64 type, qint64 agoMs)
    {
        const qint64 now = clock->nowMs();
        const QJsonObject saved { { QStringLiteral("startTime"),
                                      QString::number(now - agoMs - elapsed * 1000) },
            { QStringLiteral("phase"), phase }, { QStringLiteral("type"), type },
            { QStringLiteral("runningState"), running },
            { QStringLiteral("elapsed"), QString::number(elapsed) },
            { QStringLiteral("sequence"), QStringLiteral("4") },
            { QStringLiteral("lastSaveTime"), QString::number(now - agoMs) } };
        QCoro::waitFor(SpUtil::putString(TomatoController::kSavedState,
            QString::fromUtf8(QJsonDocument(saved).toJson(QJsonDocument::Compact))));
    }

    // One field of the saved period, -1 when nothing is saved.
    static qint64 savedField(const QString &name)
    {
        const QString text = SpUtil::getString(TomatoController::kSavedState, QString());
        if (text.isEmpty()) {
            return -1;
        }
        const QJsonValue v = QJsonDocument::fromJson(text.toUtf8()).object().value(name);
        return v.isString() ? v.toString().toLongLong() : v.toInteger(-1);
    }

    TomatoController &controller()
    {
        if (!m_controller) {
            m_controller = std::make_unique<TomatoController>(
                globalProviderContainer().read(tomatoSettingProvider),
                globalProviderContainer().read(restMessageProvider),
                [this](FocusRecordRequest r) {
                    records.append({ r.endTime, r.startTime, r.focusSeconds, r.type });
                    return recorded();
                },
                [this](bool workEnd) {
                    sounds.append(workEnd ? QStringLiteral("work") : QStringLiteral("rest"));
                });
        }
        return *m_controller;
    }
    const TomatoState &state() { return controller().value(); }
    // A record is asked for once the state holding its request is on disk: waits until every
    // request of the controller has been recorded.
    bool settleRecords()
    {
        return QTest::qWaitFor([this] { return controller().pendingRecords().isEmpty(); }, 10000);
    }
    static QCoro::Task<void> recorded() { co_return; }

    QList<RecordedPeriod> records;
    QStringList sounds;
    std::unique_ptr<TomatoController> m_controller;
};

} // namespace tarnwick::test
