#include "support/modalboxframe.h"
#include "support/testdirs.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testsupport::PrivateWindowDirectory windowDirectory;
    testsupport::InstallModalBoxFrame();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
