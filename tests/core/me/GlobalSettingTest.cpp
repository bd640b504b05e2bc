/*
 * Checks that the global settings fall back to their defaults and that the savers persist what
 * they are given. One test reads the settings through the provider and compares them, as a map,
 * with a literal table of defaults. The other runs a table of cases, each pairing a key with a
 * call that saves and a predicate that recognises the saved value; the predicate is applied to the
 * notifier and again to settings loaded after a restart. Both tests go through the shared key list
 * to see which keys the store holds.
 */
#include "core/me/GlobalSetting.h"

#include "../shell/ShellTestSupport.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class GlobalSettingTest : public ShellFixture
{
};

// Kept by hand: a key left out here is neither cleared between cases nor checked for stray writes.
// The launch-at-startup key has no case of its own below, but is still cleared and must stay
// absent in each case.
const QStringList kGlobalSettingKeys { GlobalSetting::kShowRestore, GlobalSetting::kToastPosition,
    GlobalSetting::kCompleteSound, GlobalSetting::kCompleteVibrate, GlobalSetting::kShowContent,
    GlobalSetting::kTitleMaxLine, GlobalSetting::kContentMaxLine, GlobalSetting::kFontFamily,
    GlobalSetting::kFontSize, GlobalSetting::kOpenTrob, GlobalSetting::kOpenTomato,
    GlobalSetting::kDesktopLaunchAtStartup, GlobalSetting::kDesktopAutostartShowMode,
    GlobalSetting::kDesktopCloseButtonBehavior };

} // namespace

// An empty store reads as the fourteen defaults, and reading writes nothing.
TEST_F(GlobalSettingTest, EmptyStoreGivesTheDefaults)
{
    const GlobalSetting s = globalProviderContainer().read(globalSettingProvider).value();
    const QVariantMap expected { { "showRestore", true }, { "toastPosition", 1 }, { "completeSound", true },
        { "completeVibrate", true }, { "showContent", true }, { "titleMaxLine", 1 }, { "contentMaxLine", 2 },
        { "fontFamily", 0 }, { "fontSize", 2 }, { "openTrob", true }, { "openTomato", true },
        { "desktopLaunchAtStartup", true }, { "desktopAutostartShowMode", 1 },
        { "desktopCloseButtonBehavior", 1 } };
    const QVariantMap actual = s.toMap();
    // Map keys come sorted, so the order of the table does not matter. The assertion stops the
    // test on a mismatch, since a missing field would otherwise convert to 0 and could pass for a
    // default such as fontFamily.
    ASSERT_EQ(actual.keys(), expected.keys());
    for (const QString &field : expected.keys()) {
        // The number conversion lets flags and integers share one check: true becomes 1.
        EXPECT_EQ(actual.value(field).toLongLong(), expected.value(field).toLongLong())
            << field.toStdString();
    }
    for (const QString &key : kGlobalSettingKeys) {
        // A lookup without an answer counts as present here, so it fails the test instead of
        // passing for an unwritten key.
        EXPECT_FALSE(SpUtil::contains(key).value_or(true)) << key.toStdString();
    }
}

// Each saver changes its own field and key only, and the value is there after a restart.
TEST_F(GlobalSettingTest, EachSaverWritesItsOwnKeyAndSurvivesARestart)
{
    struct Case
    {
        QString key;
        std::function<void(GlobalSettingNotifier &)> save;
        std::function<bool(const GlobalSetting &)> holds;
    };
    // Each saved value differs from its default, for example 3 against 1 for toastPosition; a
    // default would satisfy the predicate even if nothing had been saved.
    const QList<Case> cases {
        { GlobalSetting::kShowRestore, [](auto &n) { n.saveShowRestore(false); },
            [](const GlobalSetting &s) { return !s.showRestore; } },
        { GlobalSetting::kToastPosition, [](auto &n) { n.saveToastPosition(3); },
            [](const GlobalSetting &s) { return s.toastPosition == 3; } },
        { GlobalSetting::kCompleteSound, [](auto &n) { n.saveCompleteSound(false); },
            [](const GlobalSetting &s) { return !s.completeSound; } },
        { GlobalSetting::kCompleteVibrate, [](auto &n) { n.saveCompleteVibrate(false); },
            [](const GlobalSetting &s) { return !s.completeVibrate; } },
        { GlobalSetting::kShowContent, [](auto &n) { n.saveShowContent(false); },
            [](const GlobalSetting &s) { return !s.showContent; } },
        { GlobalSetting::kTitleMaxLine, [](auto &n) { n.saveTitleMaxLine(0); },
            [](const GlobalSetting &s) { return s.titleMaxLine == 0; } },
        { GlobalSetting::kContentMaxLine, [](auto &n) { n.saveContentMaxLine(3); },
            [](const GlobalSetting &s) { return s.contentMaxLine == 3; } },
        { GlobalSetting::kFontFamily, [](auto &n) { n.saveFontFamily(1); },
            [](const GlobalSetting &s) { return s.fontFamily == 1; } },
        { GlobalSetting::kFontSize, [](auto &n) { n.saveFontSize(5); },
            [](const GlobalSetting &s) { return s.fontSize == 5; } },
        { GlobalSetting::kOpenTrob, [](auto &n) { n.saveOpenTrob(false); },
            [](const GlobalSetting &s) { return !s.openTrob; } },
        { GlobalSetting::kOpenTomato, [](auto &n) { n.saveOpenTomato(false); },
            [](const GlobalSetting &s) { return !s.openTomato; } },
        { GlobalSetting::kDesktopAutostartShowMode, [](auto &n) { n.saveDesktopAutostartShowMode(0); },
            [](const GlobalSetting &s) { return s.desktopAutostartShowMode == 0; } },
        { GlobalSetting::kDesktopCloseButtonBehavior, [](auto &n) { n.saveDesktopCloseButtonBehavior(0); },
            [](const GlobalSetting &s) { return s.desktopCloseButtonBehavior == 0; } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Without this, the key written by the previous case would still be present and fail the
        // check for stray keys.
        for (const QString &key : kGlobalSettingKeys) {
            QCoro::waitFor(SpUtil::remove(key));
        }
        GlobalSettingNotifier notifier;
        const GlobalSetting before = notifier.value();
        c.save(notifier);
        EXPECT_TRUE(c.holds(notifier.value()));
        for (const QString &key : kGlobalSettingKeys) {
            EXPECT_EQ(SpUtil::contains(key).value_or(false), key == c.key) << key.toStdString();
        }
        restart();
        const GlobalSetting reloaded = GlobalSetting::load();
        EXPECT_TRUE(c.holds(reloaded));
        // Compares with the settings taken before the save, which shows that the reload brought
        // back a change and not the starting values.
        EXPECT_FALSE(reloaded == before);
    }
}
