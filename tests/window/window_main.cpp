#include "ApplicationStart.h"
#include "common/TestEnvironment.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>

namespace {
// The display this test draws on. Several window sessions may run side by side
// (scripts/with-window-session.sh --sessions N names their displays in
// TARNWICK_WINDOW_TEST_DISPLAYS): ctest then gives each test one of them as its resource
// x_display ("id:INDEX,slots:1"), and two tests never share one. Empty, having said why, when
// the display ctest gave is not one of the session's.
QByteArray sessionDisplay()
{
    const QByteArray given = qgetenv("CTEST_RESOURCE_GROUP_0_X_DISPLAY");
    if (given.isEmpty()) {
        return qgetenv("TARNWICK_WINDOW_TEST_DISPLAY");
    }
    bool ok = false;
    const int index = given.startsWith("id:") ? given.mid(3, given.indexOf(',') - 3).toInt(&ok) : -1;
    QList<QByteArray> displays = qgetenv("TARNWICK_WINDOW_TEST_DISPLAYS").split(' ');
    displays.removeAll(QByteArray());
    if (displays.isEmpty() && ok && index == 0) {
        return qgetenv("TARNWICK_WINDOW_TEST_DISPLAY");
    }
    if (!ok || index < 0 || index >= displays.size()) {
        std::fprintf(stderr, "ctest gave the display %s, but the window session has %d\n", given.constData(),
            int(displays.size()));
        return {};
    }
    return displays[index];
}
} // namespace

int main(int argc, char **argv)
{
    // Listing the tests (ctest's discovery) needs no display.
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    }
    // Only the display of a window session made for the tests: input sent to a user's own
    // desktop would land in whatever window has the focus there.
    const QByteArray display = listing ? QByteArray() : sessionDisplay();
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (display.isEmpty()) {
        std::fputs("The real-window tests run in a window session: "
                   "scripts/with-window-session.sh ctest -L window\n",
            stderr);
        return 2;
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
    }
    tarnwick::test::prepareProcessEnvironment();
    QApplication app(argc, argv);
    tarnwick::ApplicationStart::prepare();
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The application's window and its database worker are still running: the results are
    // written, so the process ends without tearing them down under each other.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
