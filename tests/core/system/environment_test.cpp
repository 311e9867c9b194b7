/*
 * Exercises environment lookup, temporary files, file size and date queries, and version fields
 * against real files in a scratch folder. The temp file tests redirect TMPDIR, which is shared by
 * the whole process, so they save the old value first and put it back afterwards. The version test
 * writes a small text file beside a dummy program, from which the lookups take their values.
 */
#include "core/system/environment.h"
#include "core/system/systemexception.h"
#include "core/system/versioninfo.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

TEST(Environment, ReadsVariables)
{
    qputenv("QUELVAR_TEST_VARIABLE", "some value");
    EXPECT_EQ(GetEnvVar("QUELVAR_TEST_VARIABLE"), "some value");
    qunsetenv("QUELVAR_TEST_VARIABLE");
    EXPECT_EQ(GetEnvVar("QUELVAR_TEST_VARIABLE"), "");
    EXPECT_EQ(GetEnvVar(""), "");
}

TEST(Environment, UniqueTempFilesAreCreatedPrivateAndDistinct)
{
    testsupport::TempDir dir;
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    EXPECT_EQ(GetTempDirectory(), QDir(dir.path()).absolutePath() + "/");

    // The set drops duplicates, so a size of 50 after 50 calls proves that no name was handed out
    // twice.
    std::set<QString> names;
    for (int i = 0; i < 50; ++i)
        names.insert(GetUniqueTempFileName("QVR", "tmp"));
    const QString bare = GetUniqueTempFileName("X", "");
    qputenv("TMPDIR", previous);

    EXPECT_EQ(names.size(), 50u);
    // The folder is compared in canonical form, with symbolic links resolved, and escaped so that
    // its dots match literally.
    const QRegularExpression shape("^" + QRegularExpression::escape(QDir(dir.path()).canonicalPath())
                                   + "/QVRtmp[0-9A-F]+\\.tmp$");
    for (const QString &name : names) {
        EXPECT_TRUE(shape.match(name).hasMatch()) << name.toStdString();
        const QFileInfo info(name);
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        // The mask keeps the user, group and other bits and drops Qt's separate owner bits, so
        // equality means that group and others have no access.
        EXPECT_EQ(QFile::permissions(name) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
    EXPECT_FALSE(QFileInfo(bare).fileName().contains('.')) << bare.toStdString();
}

TEST(Environment, UniqueTempFileInAnUnwritableFolderRaises)
{
    const QByteArray previous = qgetenv("TMPDIR");
    // Not even root can create files below /proc at such a path, so the failure does not depend on
    // who runs the test.
    qputenv("TMPDIR", "/proc/no-such-folder");
    EXPECT_THROW(GetUniqueTempFileName("QVR", "tmp"), InOutException);
    qputenv("TMPDIR", previous);
}

TEST(Environment, FileSizeAndDate)
{
    testsupport::TempDir dir;
    const QString file = dir.write("sized.bin", QByteArray(1234, 'x'));
    const QDateTime written = QFileInfo(file).lastModified();
    qint64 size = 0;
    QDateTime date;
    GetFileSizeAndDate(file, size, date);
    EXPECT_EQ(size, 1234);
    EXPECT_EQ(date, written);
    // Matching ignores case: "*.BIN" finds sized.bin.
    EXPECT_EQ(GetFileSizeInt64(dir.file("*.BIN")), 1234); // a wildcard finds the first match
    EXPECT_EQ(GetFileDate(dir.file("s?zed.bin")), written);

    // An unmatched pattern and an empty name fail like a plain missing file, and the message
    // quotes the argument as given, wildcards included.
    for (const QString &missing : {dir.file("missing.bin"), dir.file("*.none"), QString()}) {
        try {
            GetFileSizeInt64(missing);
            ADD_FAILURE() << missing.toStdString();
        } catch (const SystemException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("file not found: \"%1\" is missing").arg(missing));
        }
    }
}

TEST(VersionInfo, ReadsFieldsFromTheSideFile)
{
    testsupport::TempDir dir;
    const QString program = dir.write("tool", "binary");
    // The side file is named after the program plus ".version". The "#" line and the blank line
    // are skipped, blanks around "=" are dropped, and the first "=" splits the line, so
    // ProductName yields "Tool=X".
    dir.write("tool.version", "# fields of the tool\nCompanyName=Karvel\nFileVersion = 12.0.0.1\n"
                              "LegalCopyright=(c) Karvel\n\nProductName=Tool=X\n");
    const std::pair<int, const char *> cases[] = {
        {0, "Karvel"},   {1, "no entry"}, {2, "12.0.0.1"}, {4, "(c) Karvel"}, {5, "(c) Karvel"},
        {7, "Tool=X"},   {9, "no entry"}, {10, "12.0(1)"}, {11, "1"},         {12, "no entry"},
        {-1, ""},        {13, ""},
    };
    for (const auto &[kind, value] : cases)
        EXPECT_EQ(GetFileVersionInfoValue(program, kind), QString::fromLatin1(value)) << kind;
    EXPECT_EQ(GetFileVersion(program), "12.0.0.1");
    EXPECT_EQ(GetFileVersionShort(program), "12.0(1)");

    // No side file: no version resource at all.
    const QString other = dir.write("other", "binary");
    // Kind 2 is valid, yet the result is empty rather than "no entry", which needs an existing
    // side file.
    EXPECT_EQ(GetFileVersionInfoValue(other, 2), "");
    EXPECT_EQ(GetFileVersionShort(other), "");
}
