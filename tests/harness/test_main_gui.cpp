#include "core/tasks/joinedthread.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // GUI tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt's pool threads end before the application object, so that their clean-up
    // is over before the leak check at the end.
    EndGlobalPoolThreads();
    return result;
}
