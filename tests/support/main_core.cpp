#include "support/testdirs.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const testsupport::PrivateWindowDirectory windowDirectory;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
