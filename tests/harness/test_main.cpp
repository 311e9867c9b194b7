#include "core/tasks/joinedthread.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt's pool threads end before the application object, so that their clean-up
    // is over before the leak check at the end.
    EndGlobalPoolThreads();
    return result;
}
