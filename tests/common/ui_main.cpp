#include "common/TestEnvironment.h"
#include "core/shell/AppIdentity.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    // Set before the application object: test discovery may start this binary without ctest's
    // environment, and there is no display on build machines.
    tarnwick::test::prepareProcessEnvironment();
    QApplication app(argc, argv);
    tarnwick::applyApplicationIdentity();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
