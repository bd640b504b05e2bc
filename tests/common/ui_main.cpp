#include "common/TestEnvironment.h"
#include "core/shell/AppIdentity.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    // Set before the application object: test discovery may start this binary without ctest's
    // environment, and there is no display on build machines.
    tarnwick::test::prepareProcessEnvironment();
    QApplication app(argc, argv);
    tarnwick::applyApplicationIdentity();
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A page under test may have started work on the database worker that is still running
    // when the last test ends; tearing down the process's statics under it crashes a test that
    // passed. The results are written by now, so the process ends without that teardown.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
