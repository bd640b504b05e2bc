#include "ApplicationStart.h"
#include "common/TestEnvironment.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    // Listing the tests (ctest's discovery) needs no display.
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    }
    // Only the display of a window session made for the tests: input sent to a user's own
    // desktop would land in whatever window has the focus there.
    const QByteArray display = qgetenv("TARNWICK_WINDOW_TEST_DISPLAY");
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
