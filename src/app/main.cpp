#include "ApplicationStart.h"
#include "GuardedApplication.h"
#include "core/base/LogUtil.h"
#include "core/base/MemoryPolicy.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/shell/InitAppUtil.h"
#include "core/shell/LaunchIntentService.h"
#include "core/shell/SingleInstance.h"
#include "ui/shell/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <functional>

using namespace tarnwick;

namespace {
// For the start-up benchmarks: quit right after the first paint that `shows` accepts, saying
// `marker` and the wall-clock time (ms since the epoch) when that frame was done on standard
// output, so that a benchmark can leave the ending of the process out.
class ExitAfterPaint : public QObject
{
public:
    ExitAfterPaint(const char *marker, std::function<bool(QObject *)> shows, QObject *parent)
        : QObject(parent)
        , m_marker(marker)
        , m_shows(std::move(shows))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done && m_shows(watched)) {
            m_done = true;
            QMetaObject::invokeMethod(
                this,
                [marker = m_marker] {
                    std::printf("%s %lld\n", marker, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const char *m_marker;
    std::function<bool(QObject *)> m_shows;
    bool m_done = false;
};

// The viewport of a task list that holds rows.
bool isTaskRowsViewport(QObject *watched)
{
    const auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
    return view && view->viewport() == watched && view->model()
        && view->model()->inherits("tarnwick::TaskListModel") && view->model()->rowCount() > 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread exists: long task lists reuse the memory of the last read.
    MemoryPolicy::applyAtStart();
    // 1. The toolkit, and the one argument that matters.
    GuardedApplication app(argc, argv);
    ApplicationStart::prepare();
    // One running application per profile: a later start hands its request to the first one
    // (which comes forward) and ends, before it has read or written anything.
    auto *instance = new SingleInstance(QFileInfo(DBHelper::databasePath()).absolutePath(), &app);
    if (instance->acquire() == SingleInstance::Role::later) {
        const SingleInstance::HandOver message { QCoreApplication::arguments(),
            LaunchIntentService::instance().takeBuffered() };
        if (instance->handOver(message)) {
            return 0;
        }
        LogUtil::e(QStringLiteral("Tarnwick 已在运行，但没有响应这次启动"));
        std::fputs("Tarnwick 已在运行，但没有响应这次启动。\n", stderr);
        return 1;
    }
    const ApplicationStart::Started started
        = ApplicationStart::start(InitAppUtil::hasAutostartArgument(QCoreApplication::arguments()), instance);
    MainWindow *window = started.window;

    if (qEnvironmentVariableIsSet("TARNWICK_EXIT_AFTER_FIRST_PAINT")) {
        window->installEventFilter(new ExitAfterPaint("first-paint", [](QObject *) { return true; }, &app));
    }
    if (qEnvironmentVariableIsSet("TARNWICK_EXIT_AFTER_FIRST_ROWS")) {
        // The whole application is watched: the list's viewport is made long after this.
        app.installEventFilter(new ExitAfterPaint("first-rows", &isTaskRowsViewport, &app));
    }
    const int code = app.exec();
    SpUtil::flush();
    if (ApplicationStart::startAgainRequested()) {
        // The profile's lock goes first, or the new start would hand itself over to this one.
        delete instance;
        QStringList arguments = QCoreApplication::arguments().mid(1);
        arguments.removeAll(QStringLiteral("--autostart"));
        QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    }
    return code;
}
