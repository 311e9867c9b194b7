#include "test_support.h"

#include <gtest/gtest.h>

// The harness itself: test data written into a temporary folder reads back whole.
TEST(TestSupport, WritesIntoNestedFoldersAndReadsBack)
{
    testsupport::TempDir dir;
    const QString path = dir.write("a/b/c.bin", QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(testsupport::readAll(path), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(path.startsWith(dir.path()));
}
