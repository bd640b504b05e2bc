#include "RealWindow.h"
#include "WindowTestPaths.h"

#include "core/db/DBHelper.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/shell/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Where things are inside the application's window, relative to its top-left corner, learnt
// from a window of this process: the same code, fonts and size as the executable's own.
struct WindowMap
{
    QSize size;
    QList<QPoint> welcomeButtons;
    // What the window showed before each press on a welcome page (two of them look alike).
    QList<QImage> welcomePages;
    QPoint add;
    QPoint title;
    QPoint send;
    QPoint close;
    QRect sidePanel;
    QColor sidePanelBackground;
};

QPoint inWindow(const QWidget *window, const QWidget *widget)
{
    return widget->mapTo(window, widget->rect().center());
}

// The journey through this process's own first start, recording where each control was.
std::optional<WindowMap> mapFirstStart(MainWindow *window)
{
    WindowMap map;
    map.size = window->size();
    QList<QPoint> pressed;
    if (!passWelcomePages(window, &pressed, &map.welcomePages)) {
        return std::nullopt;
    }
    for (const QPoint &global : pressed) {
        map.welcomeButtons << global - window->mapToGlobal(QPoint(0, 0));
    }
    TaskLeftSliderWidget *panel = nullptr;
    if (!waitUntil([&] { return (panel = findShown<TaskLeftSliderWidget>(window)) != nullptr; })) {
        return std::nullopt;
    }
    map.sidePanel = QRect(panel->mapTo(window, QPoint(0, 0)), panel->size());
    map.sidePanelBackground = panel->palette().color(QPalette::Window);
    auto *add = findShown<QToolButton>(window, QStringLiteral("listAdd"));
    auto *close = findShown<QToolButton>(window, QStringLiteral("captionClose"));
    if (!add || !close) {
        return std::nullopt;
    }
    map.add = inWindow(window, add);
    map.close = inWindow(window, close);
    click(add);
    MyInputWidget *entry = nullptr;
    if (!waitUntil(
            [&] { return (entry = findShown<MyInputWidget>(window)) && entry->titleField()->hasFocus(); })) {
        return std::nullopt;
    }
    // Where the panel has settled.
    QPoint title;
    QPoint send;
    waitUntil([&] {
        const QPoint t = inWindow(window, entry->titleField());
        const QPoint s = inWindow(window, entry->sendButton());
        const bool still = t == title && s == send;
        title = t;
        send = s;
        return still;
    });
    map.title = title;
    map.send = send;
    entry->closePanel();
    waitUntil([&] { return !findShown<MyInputWidget>(window); });
    return map;
}

// What xdotool prints for `arguments` (empty when it fails or finds nothing).
QByteArray runXdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(5000);
    return process.readAllStandardOutput();
}

// The executable on a profile of its own, its X window found by its process id.
class AppProcess
{
public:
    explicit AppProcess(const QString &profile)
        : m_profile(profile)
    {
    }
    ~AppProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "config", "data", "cache", "runtime" }) {
            QDir().mkpath(m_profile + QLatin1Char('/') + QLatin1String(name));
        }
        QFile::setPermissions(m_profile + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("HOME"), m_profile);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_profile + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_profile + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_profile + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_profile + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("TARNWICK_EXIT_AFTER_FIRST_PAINT"));
        env.remove(QStringLiteral("TARNWICK_EXIT_AFTER_FIRST_ROWS"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(TARNWICK_APP_BINARY), {});
        return m_process.waitForStarted(10000);
    }
    // The window's place on the screen once it is shown and painted.
    std::optional<QRect> waitForWindow()
    {
        QRect found;
        const bool shown = waitUntil(
            [&] {
                if (m_process.state() != QProcess::Running) {
                    return true;
                }
                // The process's shown windows by their _NET_WM_PID. xdotool's search reads a
                // pattern after its options unless it ends the command, so the geometry is asked
                // for on its own.
                const QByteArray ids = runXdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(m_process.processId()) });
                const QByteArray window = ids.split('\n').value(0).trimmed();
                if (window.isEmpty()) {
                    return false;
                }
                const QByteArray geometry = runXdotool({ QStringLiteral("getwindowgeometry"),
                    QStringLiteral("--shell"), QString::fromLatin1(window) });
                QHash<QString, int> values;
                for (const QByteArray &line : geometry.split('\n')) {
                    const QList<QByteArray> pair = line.split('=');
                    if (pair.size() == 2) {
                        values.insert(QString::fromLatin1(pair[0]), pair[1].toInt());
                    }
                }
                if (values.value(QStringLiteral("WIDTH")) < 100) {
                    return false;
                }
                found = QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                    values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
                return !isFlat(census(grabScreen(found)));
            },
            30000);
        if (!shown || m_process.state() != QProcess::Running) {
            return std::nullopt;
        }
        return found;
    }
    // Waits for the end of the process; its exit code, or nullopt when it did not end.
    std::optional<int> waitForExit()
    {
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 30000)) {
            return std::nullopt;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? std::optional<int>(m_process.exitCode())
                                                              : std::nullopt;
    }
    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }
    QString databasePath() const
    {
        // The application's data folder, under the profile's data home instead of this process's.
        const QString ours = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return QDir(m_profile + QStringLiteral("/data"))
            .filePath(QDir(ours).relativeFilePath(DBHelper::databasePath()));
    }

private:
    QString m_profile;
    QProcess m_process;
};

// A click that changes what the window shows; waits until the screen shows the change.
bool clickAndSeeChange(const QRect &window, QPoint at)
{
    const QImage before = grabScreen(window);
    clickAt(window.topLeft() + at);
    return waitUntil([&] { return grabScreen(window) != before; });
}

// The titles of the tasks (type 1) stored in a database file.
QStringList storedTaskTitles(const QString &path)
{
    QStringList titles;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return titles;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT title FROM Todo WHERE type = 1", -1, &statement, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            titles << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
    } else {
        ADD_FAILURE() << sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return titles;
}

} // namespace

// The executable on a fresh profile, driven through the X server: the welcome pages, a task
// typed into the entry panel and sent, the close button (which quits without a tray, after
// writing). The task is in the database file; started again, the window paints its side panel.
TEST(AppSmoke, TaskTypedIntoTheExecutableIsStoredAndRestartPaints)
{
    MainWindow *own = startWindow();
    if (!own) {
        GTEST_SKIP() << kOwnProcess;
    }
    const std::optional<WindowMap> map = mapFirstStart(own);
    ASSERT_TRUE(map) << "the journey through this process's own window failed";
    own->hide();
    ASSERT_TRUE(waitUntil([&] { return !own->windowHandle() || !own->windowHandle()->isExposed(); }));

    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    {
        AppProcess app(profile.path());
        ASSERT_TRUE(app.start());
        const std::optional<QRect> window = app.waitForWindow();
        ASSERT_TRUE(window) << "the application's window did not show: " << app.output().toStdString();
        ASSERT_EQ(window->size(), map->size) << "the map is of another window size";
        for (int page = 0; page < map->welcomeButtons.size(); ++page) {
            // Each welcome page shows before its button is pressed: as this process's window
            // showed it, not merely something new (the second and third pages look alike).
            QImage seen;
            ASSERT_TRUE(waitUntil([&] {
                seen = grabSteadyScreen(*window);
                return shareAlike(seen, map->welcomePages.at(page)) > 0.99;
            })) << "welcome page "
                << page + 1 << " did not show; picture "
                << keepPicture(seen, QStringLiteral("welcome")).toStdString();
            clickAt(window->topLeft() + map->welcomeButtons.at(page));
        }
        ASSERT_TRUE(clickAndSeeChange(*window, map->add)) << "the add button did not open the entry panel";
        const QImage empty = grabScreen(*window);
        clickAt(window->topLeft() + map->title);
        typeText(QStringLiteral("Call the plumber pz8"));
        ASSERT_TRUE(waitUntil([&] { return grabScreen(*window) != empty; })) << "typing showed nothing";
        ASSERT_TRUE(clickAndSeeChange(*window, map->send)) << "the send button did nothing";
        clickAt(window->topLeft() + map->close);
        EXPECT_EQ(app.waitForExit(), std::optional<int>(0)) << app.output().toStdString();
        EXPECT_TRUE(storedTaskTitles(app.databasePath()).contains(QStringLiteral("Call the plumber pz8")))
            << storedTaskTitles(app.databasePath()).join(QStringLiteral(", ")).toStdString();
    }
    {
        AppProcess again(profile.path());
        ASSERT_TRUE(again.start());
        const std::optional<QRect> window = again.waitForWindow();
        ASSERT_TRUE(window) << "the restarted application's window did not show: "
                            << again.output().toStdString();
        const QRect panel = map->sidePanel.translated(window->topLeft());
        ColourCensus seen;
        EXPECT_TRUE(waitUntil([&] {
            seen = census(grabScreen(panel));
            return showsContentOn(seen, map->sidePanelBackground);
        })) << "after a restart the side panel is not painted: mostly "
            << seen.dominant.name().toStdString() << "; picture "
            << keepPicture(seen.image, QStringLiteral("restart-side-panel")).toStdString();
        clickAt(window->topLeft() + map->close);
        EXPECT_EQ(again.waitForExit(), std::optional<int>(0)) << again.output().toStdString();
    }
}
