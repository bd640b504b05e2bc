#pragma once

#include "core/base/FakeClock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/shell/WindowManager.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick::test {

// A fresh settings store, provider container and fake clock per test, and the log lines.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QCoro::waitFor(SpUtil::initAt(dir.path() + QStringLiteral("/settings.json")));
        // The sink captures this fixture, so it must be removed before the fixture dies. Lines
        // logged while the store was opening are not collected.
        LogUtil::setSink([this](LogUtil::Level level, const QString &text) { logs.append({ level, text }); });
    }
    void TearDown() override
    {
        LogUtil::setSink({});
        SpUtil::flush();
        SpUtil::resetForTests();
    }
    bool logged(const QString &text) const
    {
        // Matches part of a line at any level, so an empty text matches as soon as one line
        // exists.
        for (const auto &[level, line] : logs) {
            if (line.contains(text)) {
                return true;
            }
        }
        return false;
    }
    // Reopens the store from its file, as a restart would.
    void restart()
    {
        // Pending writes must reach the file before the store is dropped, or the reopened one
        // would miss them.
        SpUtil::flush();
        SpUtil::resetForTests();
        QCoro::waitFor(SpUtil::initAt(dir.path() + QStringLiteral("/settings.json")));
    }

    // Declared first and so destroyed last: the folder outlives the providers and the clock.
    QTemporaryDir dir;
    ScopedProviderContainer providers;
    ScopedFakeClock clock { QDateTime(QDate(2025, 3, 9), QTime(9, 0)) };
    QList<std::pair<LogUtil::Level, QString>> logs;
};

// A window that records what is asked of it.
class FakeWindowManager : public WindowManager
{
public:
    QRectF rect { 0, 0, 100, 100 };
    QSizeF minimum;
    QList<DisplayInfo> screens { { QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1920, 1040) } };
    bool throwOnDisplays = false;
    bool maximizedFlag = false, fullScreenFlag = false, minimizedFlag = false, visibleFlag = false;
    bool prevent = false;
    int destroyed = 0, focused = 0, centred = 0;
    // Holds only the calls that append their name, in order; setSize, center, unmaximize and
    // restore leave no entry.
    QStringList calls;

    bool isMaximized() const override { return maximizedFlag; }
    bool isFullScreen() const override { return fullScreenFlag; }
    bool isMinimized() const override { return minimizedFlag; }
    bool isVisible() const override { return visibleFlag; }
    QRectF bounds() const override { return rect; }
    void setBounds(const QRectF &b) override
    {
        rect = b;
        calls << QStringLiteral("setBounds");
    }
    void setSize(const QSizeF &s) override { rect.setSize(s); }
    void setMinimumSize(const QSizeF &s) override { minimum = s; }
    // Centres on the first display's work area, pulled inside it as the real window is.
    void center() override
    {
        ++centred;
        const QRectF area = centerArea();
        rect.moveCenter(area.center());
        // The outer max wins when the window is wider than the area: 2000 on 1920 centres at -40,
        // min gives -80, max gives 0, so the left edge stays visible.
        rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() - rect.width())));
        rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() - rect.height())));
    }
    QRectF centerArea() const override
    {
        if (screens.isEmpty()) {
            return QRectF(0, 0, 1920, 1040);
        }
        const DisplayInfo &d = screens.first();
        // A display without a work area counts as its full size at the origin.
        return QRectF(d.visiblePosition.value_or(QPointF(0, 0)), d.visibleSize.value_or(d.size));
    }
    void maximize() override
    {
        maximizedFlag = true;
        calls << QStringLiteral("maximize");
    }
    void unmaximize() override { maximizedFlag = false; }
    void minimize() override
    {
        minimizedFlag = true;
        calls << QStringLiteral("minimize");
    }
    void restore() override { minimizedFlag = false; }
    void show() override
    {
        visibleFlag = true;
        calls << QStringLiteral("show");
    }
    void hide() override
    {
        visibleFlag = false;
        calls << QStringLiteral("hide");
    }
    void focus() override
    {
        ++focused;
        calls << QStringLiteral("focus");
    }
    void destroy() override
    {
        // Only counts, so the state stays readable afterwards.
        ++destroyed;
        calls << QStringLiteral("destroy");
    }
    void setPreventClose(bool p) override { prevent = p; }
    bool isPreventClose() const override { return prevent; }
    QList<DisplayInfo> displays() const override
    {
        if (throwOnDisplays) {
            throw std::runtime_error("no displays");
        }
        return screens;
    }

    // Back to a fresh window (QObjects cannot be reassigned).
    void reset()
    {
        // These values repeat the field initialisers and must change with them; signal connections
        // survive a reset.
        rect = QRectF(0, 0, 100, 100);
        minimum = QSizeF();
        screens = { { QSizeF(1920, 1080), QPointF(0, 0), QSizeF(1920, 1040) } };
        throwOnDisplays = maximizedFlag = fullScreenFlag = minimizedFlag = visibleFlag = prevent = false;
        destroyed = focused = centred = 0;
        calls.clear();
    }

    void emitMoved() { Q_EMIT moved(); }
    void emitResized() { Q_EMIT resized(); }
    void emitCloseRequested() { Q_EMIT closeRequested(); }
    // Leaves maximizedFlag alone; set it first if the receiver reads it.
    void emitMaximized() { Q_EMIT maximized(); }
    void emitUnmaximized() { Q_EMIT unmaximized(); }
};

} // namespace tarnwick::test
