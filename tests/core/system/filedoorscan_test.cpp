// Nothing in the program's sources opens a file for writing, renames, copies,
// deletes or plainly opens a user's file for reading except through the file
// door (src/core/system), save the few named exceptions below.
#include "filedoorscan.h"
#include "test_support.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace filedoorscantest {

using filedoorscan::Exception;

// Each with the reason it may go around the door.
const std::vector<Exception> &exceptions()
{
    static const std::vector<Exception> list = {
        {QStringLiteral("core/system/filewriting.cpp"), QStringLiteral("the door: writes and deletes")},
        {QStringLiteral("core/system/fileopening.cpp"), QStringLiteral("the door: opens for reading and handles")},
        {QStringLiteral("core/system/filecopying.cpp"), QStringLiteral("the door: copies and moves")},
        {QStringLiteral("core/system/filedeleting.cpp"), QStringLiteral("the door: trees and the run's own files")},
        {QStringLiteral("core/system/regularfile.cpp"), QStringLiteral("the door: regular files only, for modules")},
        {QStringLiteral("core/system/filereader.cpp"), QStringLiteral("the door: fast reads of regular files only")},
        {QStringLiteral("core/system/registrystore.cpp"),
         QStringLiteral("the registry store's own files and lock under the program's settings folder")},
        {QStringLiteral("^[^/]+/([^/]+/)*\\w*gen/"), QStringLiteral("build-time generator tools writing the build tree"),
         true},
        {QStringLiteral("core/process/childprocess.cpp"),
         QStringLiteral("the /proc entries of the run's own child processes")},
        {QStringLiteral("core/tasks/joinedthread.cpp"), QStringLiteral("the process's own /proc entries")},
        {QStringLiteral("shell/framework/helptopics.cpp"), QStringLiteral("the help contexts shipped beside the program")},
        {QStringLiteral("shell/framework/applicationframe.cpp"), QStringLiteral("files shipped in the program's own folder for its HTML panels")},
        {QStringLiteral("shell/settings/qvarsettings.cpp"), QStringLiteral("the language list shipped with the program")},
    };
    return list;
}

QStringList shown(const std::vector<filedoorscan::Finding> &findings)
{
    QStringList lines;
    for (const auto &finding : findings)
        lines << QStringLiteral("%1:%2: %3: %4").arg(finding.file).arg(finding.line).arg(finding.what, finding.text);
    return lines;
}

} // namespace filedoorscantest

// The scan over a small tree: every kind of call around the door is found, a
// write to a memory buffer, a comment and a file on the list are not.
TEST(FileDoorScan, FindsEveryCallAroundTheDoorAndNoMemoryBuffer)
{
    const testsupport::TempDir dir;
    dir.write(QStringLiteral("src/model/leaks.cpp"), R"(
void a(const QString &fn) { QFile::remove(fn); }
void b(QFile &file) { file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
void c(const QString &fn) {
    QFile out(fn);
    out.open(
        QIODevice::Append);
}
void d() { std::ofstream out("x"); QSaveFile save("y"); }
void e() { std::rename("a", "b"); ::unlink("c"); QDir("d").removeRecursively(); QFile::copy("e", "f"); }
void f() { fopen("x", "w"); ::open("x", O_WRONLY); }
void g(const QString &fn) { QFile in(fn); in.open(QIODevice::ReadOnly); }
)");
    dir.write(QStringLiteral("src/model/clean.cpp"), R"(
QByteArray picture(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly); // a memory buffer: QFile::remove(x) in a comment
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QString s; s.remove(0, 1); list.removeAt(2);
    list.erase(std::remove(list.begin(), list.end(), 3), list.end());
    return bytes;
}
)");
    dir.write(QStringLiteral("src/core/system/door.cpp"), "void w() { QFile::remove(x); }\n");
    dir.write(QStringLiteral("src/tool/picturegen/main.cpp"), "void w() { QFile::remove(x); }\n");
    const std::vector<filedoorscan::Exception> allowed = {
        {QStringLiteral("core/system/door.cpp"), QStringLiteral("the door")},
        {QStringLiteral("^[^/]+/([^/]+/)*\\w*gen/"), QStringLiteral("generators"), true},
    };
    const auto findings = filedoorscan::scanTree(dir.file(QStringLiteral("src")), allowed);
    const QStringList lines = filedoorscantest::shown(findings);
    QList<int> found;
    for (const auto &finding : findings) {
        EXPECT_EQ(finding.file, QStringLiteral("model/leaks.cpp")) << lines.join(QLatin1Char('\n')).toStdString();
        found << finding.line;
    }
    EXPECT_EQ(found, (QList<int>{2, 3, 6, 9, 10, 11, 12})) << lines.join(QLatin1Char('\n')).toStdString();
}

// One added remove or write-mode open in the program's sources fails the scan.
TEST(FileDoorScan, AnAddedRemoveOrWriteOpenIsFound)
{
    for (const char *added : {"    QFile::remove(name);", "    file.open(QIODevice::WriteOnly);",
                              "    QFile f(name); f.open(QFile::ReadWrite);",
                              "    const int fd = ::open(name, O_PATH | O_CLOEXEC);"}) {
        const QString text = QStringLiteral("void x(const QString &name, QFile &file)\n{\n%1\n}\n").arg(QLatin1String(added));
        EXPECT_EQ(filedoorscan::scanText(QStringLiteral("model/x.cpp"), text).size(), 1u) << added;
    }
}

// The program's sources: nothing goes around the door but the named exceptions.
TEST(FileDoorScan, NothingInTheSourcesGoesAroundTheDoor)
{
    const auto findings =
        filedoorscan::scanTree(QStringLiteral(QUELVAR_SOURCE_DIR "/src"), filedoorscantest::exceptions());
    EXPECT_TRUE(findings.empty()) << filedoorscantest::shown(findings).join(QLatin1Char('\n')).toStdString();
}
