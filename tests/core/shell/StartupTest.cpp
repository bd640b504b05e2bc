#include "ShellTestSupport.h"

#include "core/me/GlobalSetting.h"
#include "core/shell/AutoStartBackend.h"
#include "core/shell/DesktopAutoStartService.h"
#include "core/shell/InitAppUtil.h"
#include "core/shell/PackageUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QDir>
#include <QFile>
#include <QUuid>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class FakeAutoStart : public AutoStartBackend
{
public:
    explicit FakeAutoStart(bool answer, int *setups) : m_answer(answer), m_setups(setups) {}
    void setup(const AutoStartRegistration &r) override
    {
        ++*m_setups;
        registration = r;
    }
    bool enable() override { return m_answer; }
    bool disable() override { return m_answer; }
    AutoStartRegistration registration;

private:
    bool m_answer;
    int *m_setups;
};

class StartupTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        QCoro::waitFor(PackageUtil::init());
        ToastUtil::setSink([this](ToastType, const QString &m) { toasts << m; });
    }
    void TearDown() override
    {
        ToastUtil::setSink({});
        DesktopAutoStartService::setBackendForTests(nullptr);
        ShellFixture::TearDown();
    }
    QStringList toasts;
    int setups = 0;
};
} // namespace

// The window starts hidden only for a login start with show mode 1; only a whole
// "--autostart" argument counts.
TEST_F(StartupTest, StartHiddenTruthTable)
{
    EXPECT_TRUE(InitAppUtil::computeStartHidden(true, 1));
    EXPECT_FALSE(InitAppUtil::computeStartHidden(true, 0));
    EXPECT_FALSE(InitAppUtil::computeStartHidden(false, 1));
    EXPECT_FALSE(InitAppUtil::computeStartHidden(false, 0));
    EXPECT_TRUE(InitAppUtil::hasAutostartArgument({"tarnwick", "-x", "--autostart"}));
    EXPECT_FALSE(InitAppUtil::hasAutostartArgument({"tarnwick", "--autostart=1"}));
    EXPECT_FALSE(InitAppUtil::hasAutostartArgument({"--autostart"}));
    // A hidden start needs a tray to come back from; without one the window starts minimised.
    using W = InitAppUtil::StartWindow;
    EXPECT_EQ(InitAppUtil::startWindow(false, true), W::shown);
    EXPECT_EQ(InitAppUtil::startWindow(false, false), W::shown);
    EXPECT_EQ(InitAppUtil::startWindow(true, true), W::hidden);
    EXPECT_EQ(InitAppUtil::startWindow(true, false), W::minimised);
}

// The first start makes a version-4 device id; later starts keep it.
TEST_F(StartupTest, DeviceIdIsMadeOnce)
{
    QCoro::waitFor(InitAppUtil::appInit());
    const QString id = SpUtil::getString(InitAppUtil::kDeviceIdKey, {});
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    restart();
    QCoro::waitFor(InitAppUtil::appInit());
    EXPECT_EQ(SpUtil::getString(InitAppUtil::kDeviceIdKey, {}), id);
}

// The launch-at-login migration marks itself done only after a successful registration, and a
// refusal shows no toast at start-up.
TEST_F(StartupTest, LaunchAtLoginMigration)
{
    DesktopAutoStartService::setBackendForTests(std::make_unique<FakeAutoStart>(false, &setups));
    QCoro::waitFor(InitAppUtil::migrateLaunchAtLogin());
    EXPECT_FALSE(SpUtil::getBool(InitAppUtil::kAutostartMigratedKey, false));
    EXPECT_TRUE(toasts.isEmpty());

    auto ok = std::make_unique<FakeAutoStart>(true, &setups);
    FakeAutoStart *backend = ok.get();
    DesktopAutoStartService::setBackendForTests(std::move(ok));
    QCoro::waitFor(InitAppUtil::migrateLaunchAtLogin());
    EXPECT_TRUE(SpUtil::getBool(InitAppUtil::kAutostartMigratedKey, false));
    EXPECT_EQ(backend->registration.args, QStringList{"--autostart"});
    EXPECT_EQ(backend->registration.packageName, QStringLiteral("com.veltrane.tarnwick.windows"));
    // Set up once per process, however many calls.
    QCoro::waitFor(DesktopAutoStartService::instance().setEnabled(false));
    EXPECT_EQ(setups, 2); // one per installed backend
}

// A refusal answers false with the refusal toast; the settings switch then puts the old value
// back.
TEST_F(StartupTest, RefusalTogglesBack)
{
    DesktopAutoStartService::setBackendForTests(std::make_unique<FakeAutoStart>(false, &setups));
    auto &settings = globalProviderContainer().read(globalSettingProvider);
    QCoro::waitFor(settings.saveDesktopLaunchAtStartup(false));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("设置失败：系统阻止了开机自启动变更")});
    EXPECT_TRUE(settings.value().desktopLaunchAtStartup);
    EXPECT_TRUE(SpUtil::getBool(GlobalSetting::kDesktopLaunchAtStartup, false));
}

// The Exec line quotes what needs quoting, escapes inside quotes and as a desktop-entry
// string, and doubles "%".
TEST(AutoStartEntryTest, ExecQuoting)
{
    const QStringList args{"--autostart"};
    EXPECT_EQ(XdgAutoStartBackend::execLine("/usr/bin/tarnwick", args), "/usr/bin/tarnwick --autostart");
    EXPECT_EQ(XdgAutoStartBackend::execLine("/opt/My Apps/tarnwick", args), "\"/opt/My Apps/tarnwick\" --autostart");
    EXPECT_EQ(XdgAutoStartBackend::execLine("/o/a\"b$c`d", args), "\"/o/a\\\\\"b\\\\$c\\\\`d\" --autostart");
    EXPECT_EQ(XdgAutoStartBackend::execLine("/o/back\\slash", args), "\"/o/back\\\\\\\\slash\" --autostart");
    EXPECT_EQ(XdgAutoStartBackend::execLine("/o/100%/t", args), "/o/100%%/t --autostart");
    EXPECT_EQ(XdgAutoStartBackend::execLine("/o/new\nline", args), "\"/o/new\\nline\" --autostart");
}

// Enabling writes the entry under XDG_CONFIG_HOME/autostart; disabling removes it; a folder
// that cannot be written answers false.
TEST(AutoStartEntryTest, WritesAndRemovesEntry)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    XdgAutoStartBackend backend;
    backend.setup({"Tarnwick", "/opt/t w/tarnwick", "pkg", {"--autostart"}});
    ASSERT_TRUE(backend.enable());
    QFile file(dir.path() + "/autostart/tarnwick.desktop");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=Tarnwick\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/t w/tarnwick\" --autostart\n"));
    file.close();
    EXPECT_TRUE(backend.disable());
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(backend.disable());

    QFile blocker(dir.path() + "/autostart");
    QDir(dir.path() + "/autostart").removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(backend.enable());
    qputenv("XDG_CONFIG_HOME", previous);
}
