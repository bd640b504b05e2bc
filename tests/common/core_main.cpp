#include "common/TestEnvironment.h"
#include "core/shell/AppIdentity.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    tarnwick::test::prepareProcessEnvironment();
    QCoreApplication app(argc, argv);
    tarnwick::applyApplicationIdentity();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
