#include "common/TestEnvironment.h"
#include "core/db/Database.h"
#include "core/shell/AppIdentity.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    tarnwick::test::prepareProcessEnvironment();
    QCoreApplication app(argc, argv);
    tarnwick::applyApplicationIdentity();
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A test may leave work on the database worker (a download it asked for opening the file):
    // let it end and the worker stop before the statics it uses are torn down, which under the
    // sanitizers reads freed memory and can hang the exit's leak check.
    tarnwick::Database::closeAll();
    return result;
}
