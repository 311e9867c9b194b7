// Byte compare of files: what a directory compare skips without loading.

#include "model/compare/comparetext.h"
#include "test_support.h"

#include <QDir>

#include <gtest/gtest.h>

namespace comparetexttest {

// The base file is 88000 bytes long, 22 per line times 4000, and each case holds a path to compare
// it with and the result expected.
TEST(SameFileContents, ComparesEveryByteOfRegularFiles)
{
    testsupport::TempDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // Longer than one block of the compare, so that a difference can lie in a later one.
    const QByteArray large = QByteArray("form F block B item I\n").repeated(4000);
    QByteArray lastByte = large;
    // This overwrites the final line break in place, so the length stays equal and only a compare
    // that reads to the end can see the difference.
    lastByte[lastByte.size() - 1] = 'x';
    QByteArray firstByte = large;
    firstByte[0] = 'x';
    const QString base = dir.write(QStringLiteral("base"), large);
    const QString empty = dir.write(QStringLiteral("empty"), {});

    struct Case
    {
        const char *name;
        QString other;
        bool same;
    };
    const Case cases[] = {
        {"equal bytes", dir.write(QStringLiteral("copy"), large), true},
        {"last byte differs", dir.write(QStringLiteral("last"), lastByte), false},
        {"first byte differs", dir.write(QStringLiteral("first"), firstByte), false},
        {"one byte longer", dir.write(QStringLiteral("longer"), large + '\n'), false},
        {"missing", dir.file(QStringLiteral("missing")), false},
        {"a folder", dir.file(QStringLiteral("folder")), false},
    };
    // Both argument orders run, so a missing file or a folder must give false as the first path as
    // well as the second.
    for (const Case &c : cases) {
        EXPECT_EQ(comparetext::SameFileContents(base, c.other), c.same) << c.name;
        EXPECT_EQ(comparetext::SameFileContents(c.other, base), c.same) << c.name;
    }
    // Two files without any bytes count as the same.
    EXPECT_TRUE(comparetext::SameFileContents(empty, dir.write(QStringLiteral("empty2"), {})));
    EXPECT_TRUE(comparetext::AllSameFileContents({base, cases[0].other, base}));
    // The odd one stands last, so a check that stopped after the first pair would wrongly pass.
    EXPECT_FALSE(comparetext::AllSameFileContents({base, cases[0].other, cases[1].other}));
}

} // namespace comparetexttest
