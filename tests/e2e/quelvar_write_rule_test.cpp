// Every writer of the script libraries runs by "quelvar SCRIPT" against the
// files the one write rule is about: a read-only file, a file of another
// owner, a writable file in a folder the user may not write, a Windows-1252
// file and files with their own line breaks. Each writer writes a file of its
// own; afterwards the test reads every file's bytes, mode and owner.
#include "quelvar_run_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace writerulee2e {

constexpr uid_t Nobody = 65534;

// A writer: its name in the log, the file it writes in the case folder and
// the statement that writes it (%1 the case folder, %2 the samples).
struct Writer
{
    const char *name;
    const char *file;
    const char *statement;
};

const Writer Writers[] = {
    {"API_SaveModule", "api_savemodule.fmb", "API_SaveModule(f, '%1/api_savemodule.fmb')"},
    {"Form_Save", "form_save.fmb", "Form_Save(f, '%1/form_save.fmb')"},
    {"Menu_Save", "menu_save.mmb", "Menu_Save(m, '%1/menu_save.mmb')"},
    {"ObjectLib_Save", "objectlib_save.olb", "ObjectLib_Save(o, '%1/objectlib_save.olb')"},
    {"PLSQLLib_Save", "plsqllib_save.pll", "PLSQLLib_Save(p, '%1/plsqllib_save.pll')"},
    {"RepAPI_SaveModule", "repapi_savemodule.rdf", "RepAPI_SaveModule(r, '%1/repapi_savemodule.rdf')"},
    {"RepAPI_SaveRex", "repapi_saverex.rex", "RepAPI_SaveRex(r, '%1/repapi_saverex.rex')"},
    {"API_ConvertFile", "api_convertfile.fmt", "API_ConvertFile('%1/api_convertfile.fmb')"},
    {"SaveForm", "saveform.fmb", "c.SaveForm('%1/saveform.fmb')"},
    {"SaveAsFMT", "saveasfmt.fmt", "c.SaveAsFMT('%1/saveasfmt.fmt')"},
    {"SaveOriginalFMT", "saveoriginalfmt.fmt", "c.SaveOriginalFMT('%1/saveoriginalfmt.fmt')"},
    {"SaveColors", "savecolors.ini", "c.SaveColors('%1/savecolors.ini')"},
    {"TStringList.SaveToFile", "stringlist.txt",
     "sl := TStringList.Create; sl.LoadFromFile('%1/stringlist.txt'); sl.Add('Grüße'); sl.SaveToFile('%1/stringlist.txt')"},
    {"TStringBuilder.SaveToFile", "stringbuilder.txt",
     "B := TStringBuilder.Create; B.LoadFromFile('%1/stringbuilder.txt'); B.Append('Grüße'); "
     "B.SaveToFile('%1/stringbuilder.txt')"},
    {"TStringBuilder.AppendToFile", "stringbuilder_append.txt",
     "B := TStringBuilder.Create; B.Text := 'Grüße'; B.AppendToFile('%1/stringbuilder_append.txt')"},
    {"TPLSQLParser.SaveToFile", "parser.sql",
     "prs := TPLSQLParser.Create; prs.LoadFromFile('%1/parser.sql'); prs.ReplaceIdentifiers('old', 'new'); "
     "prs.SaveToFile('%1/parser.sql')"},
    {"SaveString", "savestring.txt", "SaveString(LoadString('%1/savestring.txt') + 'Grüße', '%1/savestring.txt')"},
    {"SaveAppendString", "saveappendstring.txt", "SaveAppendString('Grüße', '%1/saveappendstring.txt')"},
    {"TMemStore.SaveAsCSV", "memstore.csv", "t := TMemStore.Create; t.AddColumn('A'); t.SaveAsCSV('%1/memstore.csv')"},
    {"TXMLParser.SaveXML", "savexml.xml", "x := TXMLParser.Create; x.XML := '<a/>'; x.SaveXML('%1/savexml.xml')"},
    {"TIniFile.WriteString", "inifile.ini", "I := TIniFile.Create('%1/inifile.ini'); I.WriteString('S', 'k', 'v')"},
    {"ModuleLogSave", "modulelogsave.txt", "ModuleLogSave('%1/modulelogsave.txt')"},
    {"FileWrite", "filewrite.bin", "h := FileCreate('%1/filewrite.bin'); FileWrite(h, 'new'); FileClose(h)"},
    {"CopyFile", "copyfile.fmb", "CopyFile('%2/orders.fmb', '%1/copyfile.fmb')"},
    {"DeleteFile", "deletefile.txt", "Assert(DeleteFile('%1/deletefile.txt'), 'not deleted')"},
    {"Form_Delete", "form_delete.fmb", "Form_Delete('%1/form_delete.fmb', False)"},
};

const char *const Prologue = R"(
var f: FormsObject := API_LoadModule('%2/orders.fmb');
var m: FormsObject := Menu_Load('%2/orders_menu.mmb');
var o: FormsObject := ObjectLib_Load('%2/standard.olb');
var p: FormsObject := PLSQLLib_Load('%2/orders_lib.pll');
var r: integer := RepAPI_LoadModule('%2/emp_report.rdf');
var c: TOracleFormsColorAPI := API_GetFormsmoduleColors('%2/orders.fmb');
var sl: TStringList; var B: TStringBuilder; var prs: TPLSQLParser; var t: TMemStore; var x: TXMLParser;
var I: TIniFile; var h: integer;
)";

// What a writer did and what became of its file.
struct FileState
{
    bool exists = false;
    QByteArray bytes;
    mode_t mode = 0;
    uid_t owner = 0;
};

FileState stateOf(const QString &path)
{
    FileState state;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return state;
    state.exists = true;
    state.bytes = testsupport::readAll(path);
    state.mode = st.st_mode & 07777;
    state.owner = st.st_uid;
    return state;
}

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

void setOwner(const QString &path, uid_t owner)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0) << path.toStdString();
}

QByteArray windows1252Text()
{
    // The only non-ASCII byte lies far from both ends of the file.
    const QByteArray filler = QByteArray("line of plain text\r\n").repeated(5000);
    return filler + "caf\xE9\r\n" + filler;
}

class QuelvarWriteRule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const testsupport::TempDir *dir : {&m_registry, &m_data, &m_runtime, &m_logs})
            setMode(dir->path(), 0777);
        setMode(m_samples.path(), 0755);
        setMode(m_cases.path(), 0755);
        m_env = e2etest::isolatedEnvironment(m_registry, m_data, m_runtime);
        m_env.insert(QStringLiteral("HOME"), m_data.path());
        m_env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        m_env.remove(QStringLiteral("QUELVAR_ANSI_CODEPAGE"));
        m_env.insert(QStringLiteral("FORMS_PATH"), m_samples.path());
        e2etest::copySamples(m_samples);
        for (const QString &name : QDir(m_samples.path()).entryList(QDir::Files))
            setMode(m_samples.file(name), 0644);
    }

    // Whether the runs as another user can be made here; else why not.
    static QString noOtherUser()
    {
        if (::geteuid() != 0)
            return QStringLiteral("runs as another user need root");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return QStringLiteral("setpriv is not installed");
        return QString();
    }

    // A folder for one case with a file per writer holding content; the
    // conversion's source beside its target.
    QString prepareCase(const QString &name, const QByteArray &content, const QList<const Writer *> &writers)
    {
        const QString folder = m_cases.file(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const Writer *writer : writers) {
            const QString file = folder + QLatin1Char('/') + QLatin1String(writer->file);
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
        }
        EXPECT_TRUE(QFile::copy(m_samples.file(QStringLiteral("orders.fmb")),
                                folder + QStringLiteral("/api_convertfile.fmb")));
        writerulee2e::setMode(folder + QStringLiteral("/api_convertfile.fmb"), 0644);
        return folder;
    }

    // Runs the script by "quelvar SCRIPT", as root or as the user nobody, and
    // returns its run log.
    QString runScript(const QString &script, bool asNobody)
    {
        const QString scriptFile = m_samples.write(QStringLiteral("writers.p2s"), script.toUtf8());
        setMode(scriptFile, 0644);
        const QString log = m_logs.file(QStringLiteral("writers.log"));
        QFile::remove(log);

        QStringList arguments{QStringLiteral("HOMES=") + e2etest::homeOf(QStringLiteral("12c")), QStringLiteral("SCRIPT"),
                              QStringLiteral("RUN=") + scriptFile, QStringLiteral("LOG=") + log};
        QString program = QStringLiteral(QUELVAR_QUELVAR);
        if (asNobody) {
            arguments.prepend(program);
            arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups")} + arguments;
            program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        }
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_logs.path());
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(180000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        e2etest::expectNoSanitizerReport(errors);
        const QString text = StringCollection->LoadStr(log);
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString() << text.toStdString();
        return text;
    }

    // Runs one script with a block per writer and returns each writer's
    // outcome: "ok" or the error it raised.
    QMap<QString, QString> run(const QString &folder, const QList<const Writer *> &writers, bool asNobody)
    {
        QString script = QString::fromLatin1(Prologue);
        for (const Writer *writer : writers)
            script += QStringLiteral("try\r\n  %1;\r\n  LogAdd('%2: ok');\r\nexcept\r\n  LogAdd('%2: ' + GetError(ErrPlain));\r\nend;\r\n")
                          .arg(QString::fromUtf8(writer->statement), QLatin1String(writer->name));
        script = script.arg(folder, m_samples.path());
        const QString text = runScript(script, asNobody);
        QMap<QString, QString> outcomes;
        for (const QString &line : runlogtest::runLogLines(text)) {
            const QString trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(QStringLiteral(": "));
            if (colon > 0)
                outcomes.insert(trimmed.left(colon), trimmed.mid(colon + 2));
        }
        for (const Writer *writer : writers)
            EXPECT_TRUE(outcomes.contains(QLatin1String(writer->name))) << writer->name << "\n" << text.toStdString();
        return outcomes;
    }

    static QList<const Writer *> allWriters()
    {
        QList<const Writer *> all;
        for (const Writer &writer : Writers)
            all.append(&writer);
        return all;
    }

    static QList<const Writer *> writersNamed(const QStringList &names)
    {
        QList<const Writer *> some;
        for (const Writer &writer : Writers)
            if (names.contains(QLatin1String(writer.name)))
                some.append(&writer);
        return some;
    }

    // Every writer refused, each file as it was.
    void expectAllRefused(const QString &folder, const QMap<QString, QString> &outcomes, const QByteArray &content,
                          mode_t mode, uid_t owner)
    {
        for (const Writer &writer : Writers) {
            SCOPED_TRACE(writer.name);
            EXPECT_NE(outcomes.value(QLatin1String(writer.name)), QStringLiteral("ok"));
            const FileState state = stateOf(folder + QLatin1Char('/') + QLatin1String(writer.file));
            EXPECT_TRUE(state.exists);
            EXPECT_EQ(state.bytes, content);
            EXPECT_EQ(state.mode, mode);
            EXPECT_EQ(state.owner, owner);
        }
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_logs;
    testsupport::TempDir m_samples;
    testsupport::TempDir m_cases;
    QProcessEnvironment m_env;
};

} // namespace writerulee2e

using writerulee2e::QuelvarWriteRule;
using writerulee2e::Writer;

// A file without a write bit is neither replaced nor deleted, even by root.
TEST_F(QuelvarWriteRule, AReadOnlyFileIsRefusedByEveryWriter)
{
    const QByteArray content("old content\r\n");
    const QString folder = prepareCase(QStringLiteral("readonly"), content, allWriters());
    for (const Writer &writer : writerulee2e::Writers)
        writerulee2e::setMode(folder + QLatin1Char('/') + QLatin1String(writer.file), 0444);
    const QMap<QString, QString> outcomes = run(folder, allWriters(), false);
    expectAllRefused(folder, outcomes, content, 0444, ::geteuid());
}

// Another owner's file in a folder the user may write: the rename a
// temporary file would need is possible, but the file is not the user's to write.
TEST_F(QuelvarWriteRule, AFileOfAnotherOwnerIsRefusedByEveryWriter)
{
    if (const QString reason = noOtherUser(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    const QByteArray content("old content\r\n");
    const QString folder = prepareCase(QStringLiteral("otherowner"), content, allWriters());
    writerulee2e::setMode(folder, 0777);
    const QMap<QString, QString> outcomes = run(folder, allWriters(), true);
    expectAllRefused(folder, outcomes, content, 0644, 0);
    for (const Writer &writer : writerulee2e::Writers)
        EXPECT_TRUE(outcomes.value(QLatin1String(writer.name)).contains(QStringLiteral("Permission denied"))
                    || outcomes.value(QLatin1String(writer.name)).contains(QStringLiteral("read only"))
                    || QLatin1String(writer.name) == QLatin1String("DeleteFile"))
            << writer.name << ": " << outcomes.value(QLatin1String(writer.name)).toStdString();
}

// The user's own file in a folder the user may not write is written in
// place; it cannot be deleted.
TEST_F(QuelvarWriteRule, AWritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    if (const QString reason = noOtherUser(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    const QByteArray content("old content\r\n");
    const QString folder = prepareCase(QStringLiteral("readonlyfolder"), content, allWriters());
    for (const Writer &writer : writerulee2e::Writers)
        writerulee2e::setOwner(folder + QLatin1Char('/') + QLatin1String(writer.file), writerulee2e::Nobody);
    writerulee2e::setMode(folder, 0755);
    const QMap<QString, QString> outcomes = run(folder, allWriters(), true);
    for (const Writer &writer : writerulee2e::Writers) {
        SCOPED_TRACE(writer.name);
        const QString name = QLatin1String(writer.name);
        const bool deletes = name == QLatin1String("DeleteFile") || name == QLatin1String("Form_Delete");
        const writerulee2e::FileState state = writerulee2e::stateOf(folder + QLatin1Char('/') + QLatin1String(writer.file));
        EXPECT_TRUE(state.exists);
        EXPECT_EQ(state.mode, mode_t(0644));
        EXPECT_EQ(state.owner, writerulee2e::Nobody);
        if (deletes) {
            EXPECT_TRUE(outcomes.value(name).contains(QStringLiteral("Permission denied"))
                        || name == QLatin1String("DeleteFile"))
                << outcomes.value(name).toStdString();
            EXPECT_NE(outcomes.value(name), QStringLiteral("ok"));
            EXPECT_EQ(state.bytes, content);
        } else {
            EXPECT_EQ(outcomes.value(name), QStringLiteral("ok"));
            EXPECT_NE(state.bytes, content);
        }
    }
    // Nothing was left beside the files.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              qsizetype(std::size(writerulee2e::Writers)) + 1);
}

// Text writers write a Windows-1252 file back in Windows-1252, also when its
// only non-ASCII byte is far from both ends, and keep its line breaks.
TEST_F(QuelvarWriteRule, AWindows1252FileStaysWindows1252)
{
    const QList<const Writer *> writers = QuelvarWriteRule::writersNamed(
        {QStringLiteral("TStringList.SaveToFile"), QStringLiteral("TStringBuilder.SaveToFile"),
         QStringLiteral("TStringBuilder.AppendToFile"), QStringLiteral("TPLSQLParser.SaveToFile"),
         QStringLiteral("SaveString"), QStringLiteral("SaveAppendString")});
    const QByteArray content = writerulee2e::windows1252Text();
    const QString folder = prepareCase(QStringLiteral("cp1252"), content, writers);
    const QMap<QString, QString> outcomes = run(folder, writers, false);
    const QByteArray greeting("Gr\xFC\xDF" "e");
    const std::pair<const char *, QByteArray> expected[] = {
        {"TStringList.SaveToFile", content + greeting + "\r\n"},
        {"TStringBuilder.SaveToFile", content + greeting},
        {"TStringBuilder.AppendToFile", content + greeting},
        {"TPLSQLParser.SaveToFile", content},
        {"SaveString", content + greeting},
        {"SaveAppendString", content + greeting},
    };
    for (const auto &[name, bytes] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(outcomes.value(QLatin1String(name)), QStringLiteral("ok"));
        const QByteArray got = testsupport::readAll(folder + QLatin1Char('/')
                                                    + QLatin1String(QuelvarWriteRule::writersNamed({QLatin1String(name)}).first()->file));
        EXPECT_EQ(got.size(), bytes.size());
        EXPECT_TRUE(got == bytes) << got.right(40).toHex().toStdString();
    }
}

// A string list saves its lines with the line breaks of the file it loaded.
TEST_F(QuelvarWriteRule, AStringListKeepsTheLineBreaksOfItsFile)
{
    const QList<const Writer *> writers = QuelvarWriteRule::writersNamed({QStringLiteral("TStringList.SaveToFile")});
    for (const QByteArray &lineBreak : {QByteArray("\r\n"), QByteArray("\n")}) {
        SCOPED_TRACE(lineBreak.toHex().toStdString());
        const QByteArray content = "one" + lineBreak + "two" + lineBreak;
        const QString folder = prepareCase(QStringLiteral("breaks") + QString::number(lineBreak.size()), content, writers);
        const QMap<QString, QString> outcomes = run(folder, writers, false);
        EXPECT_EQ(outcomes.value(QStringLiteral("TStringList.SaveToFile")), QStringLiteral("ok"));
        EXPECT_EQ(testsupport::readAll(folder + QStringLiteral("/stringlist.txt")),
                  content + "Gr\xC3\xBC\xC3\x9F" "e" + lineBreak);
    }
}

// FileRead and FileWrite move bytes one to one under a UTF-8 locale: a binary
// module copied in chunks, and a UTF-8 text copied a byte at a time (which
// splits its characters), come out identical.
TEST_F(QuelvarWriteRule, FileReadAndFileWriteCopyBytesOneToOne)
{
    const QString text = m_samples.write(QStringLiteral("text.txt"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\n");
    writerulee2e::setMode(text, 0644);
    const QString copies = m_logs.path();
    const QString script = QStringLiteral(R"(
procedure CopyBytes(Source, Target: string; Chunk: integer);
var i, o: integer; s: string;
begin
  i := FileOpen(Source, fmOpenRead);
  o := FileCreate(Target);
  s := FileRead(i, Chunk);
  while s <> '' do
  begin
    FileWrite(o, s);
    s := FileRead(i, Chunk);
  end;
  FileClose(i);
  FileClose(o);
end;
CopyBytes('%1/orders.fmb', '%2/orders.fmb', 4096);
CopyBytes('%1/text.txt', '%2/text.txt', 1);
)").arg(m_samples.path(), copies);
    runScript(script, false);
    for (const char *name : {"orders.fmb", "text.txt"}) {
        SCOPED_TRACE(name);
        const QByteArray original = testsupport::readAll(m_samples.file(QLatin1String(name)));
        const QByteArray copy = testsupport::readAll(copies + QLatin1Char('/') + QLatin1String(name));
        EXPECT_EQ(copy.size(), original.size());
        EXPECT_TRUE(copy == original);
    }
}

// Root's 0666 files in a root-owned 1777 folder (as in /tmp), saved by another
// user: a rename over another user's file is refused there, so every writer
// writes in place; each file stays root's with its mode, and nothing is left
// beside them. Deleting is refused: only the owner may delete there.
TEST_F(QuelvarWriteRule, SharedFilesInAStickyFolderAreSavedByAnotherUserAndKeepTheirOwner)
{
    if (const QString reason = noOtherUser(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    const QByteArray content("old content\r\n");
    const QList<const Writer *> writers = writersNamed(
        {QStringLiteral("TStringList.SaveToFile"), QStringLiteral("TStringBuilder.SaveToFile"),
         QStringLiteral("TStringBuilder.AppendToFile"), QStringLiteral("TPLSQLParser.SaveToFile"),
         QStringLiteral("SaveString"), QStringLiteral("SaveAppendString"), QStringLiteral("TMemStore.SaveAsCSV"),
         QStringLiteral("TXMLParser.SaveXML"), QStringLiteral("TIniFile.WriteString"), QStringLiteral("ModuleLogSave"),
         QStringLiteral("FileWrite"), QStringLiteral("CopyFile"),
         QStringLiteral("DeleteFile")});
    const QString folder = prepareCase(QStringLiteral("sticky"), content, writers);
    for (const Writer *writer : writers)
        writerulee2e::setMode(folder + QLatin1Char('/') + QLatin1String(writer->file), 0666);
    writerulee2e::setMode(folder, 01777);
    const QMap<QString, QString> outcomes = run(folder, writers, true);
    for (const Writer *each : writers) {
        const Writer &writer = *each;
        SCOPED_TRACE(writer.name);
        const QString name = QLatin1String(writer.name);
        const bool deletes = name == QLatin1String("DeleteFile") || name == QLatin1String("Form_Delete");
        const writerulee2e::FileState state = writerulee2e::stateOf(folder + QLatin1Char('/') + QLatin1String(writer.file));
        EXPECT_TRUE(state.exists);
        EXPECT_EQ(state.mode, mode_t(0666));
        EXPECT_EQ(state.owner, uid_t(0));
        if (deletes) {
            EXPECT_NE(outcomes.value(name), QStringLiteral("ok"));
            EXPECT_EQ(state.bytes, content);
        } else {
            EXPECT_EQ(outcomes.value(name), QStringLiteral("ok"));
            EXPECT_NE(state.bytes, content);
        }
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              writers.size() + 1);
}

// RemoveDirectory(dir, True) as another user over a tree that holds one of
// root's files: refused, naming that file, and nothing of the tree is deleted.
TEST_F(QuelvarWriteRule, ATreeWithAnotherOwnersFileIsNotRemovedAtAll)
{
    if (const QString reason = noOtherUser(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    const QString tree = m_cases.file(QStringLiteral("tree"));
    const QStringList files{QStringLiteral("a.txt"), QStringLiteral("sub/b.txt"), QStringLiteral("z/c.txt")};
    for (const QString &file : files)
        m_cases.write(QStringLiteral("tree/") + file, "mine");
    writerulee2e::setMode(m_cases.path(), 0777);
    for (const QString &folder : {tree, tree + QStringLiteral("/sub"), tree + QStringLiteral("/z")})
        writerulee2e::setMode(folder, 0777);
    writerulee2e::setOwner(tree + QStringLiteral("/a.txt"), writerulee2e::Nobody);
    writerulee2e::setOwner(tree + QStringLiteral("/z/c.txt"), writerulee2e::Nobody);
    const QString text = runScript(QStringLiteral("try\r\n  RemoveDirectory('%1', True);\r\n  LogAdd('removed');\r\n"
                                                  "except\r\n  LogAdd('refused: ' + GetError(ErrPlain));\r\nend;\r\n")
                                       .arg(tree),
                                   true);
    EXPECT_TRUE(text.contains(QStringLiteral("refused: Cannot delete file \"%1/sub/b.txt\"").arg(tree))) << text.toStdString();
    for (const QString &file : files)
        EXPECT_TRUE(QFile::exists(tree + QLatin1Char('/') + file)) << file.toStdString();
}

// LOG= naming the script of the run is refused before the run, on one line
// with the usage exit code; the script is as it was and has not run.
TEST_F(QuelvarWriteRule, ALogThatIsTheRunsScriptIsRefusedBeforeTheRun)
{
    const QString marker = m_logs.file(QStringLiteral("ran.txt"));
    const QByteArray script = QStringLiteral("SaveString('ran', '%1');\r\n").arg(marker).toUtf8();
    const QString scriptFile = m_logs.write(QStringLiteral("x.p2s"), script);
    for (const QString &log : {scriptFile, QStringLiteral("x.p2s"), m_logs.path() + QStringLiteral("/./x.p2s")}) {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_logs.path());
        process.start(QStringLiteral(QUELVAR_QUELVAR),
                      {QStringLiteral("HOMES=") + e2etest::homeOf(QStringLiteral("12c")), QStringLiteral("SCRIPT"),
                       QStringLiteral("RUN=x.p2s"), QStringLiteral("LOG=") + log});
        ASSERT_TRUE(process.waitForFinished(180000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        e2etest::expectNoSanitizerReport(errors);
        EXPECT_EQ(process.exitCode(), 2) << errors.toStdString();
        // One line of the program's (the fixture's shared runtime folder makes Qt warn beside it).
        const QStringList lines = errors.trimmed().split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^(?!QStandardPaths: )")));
        EXPECT_EQ(lines.size(), 1) << errors.toStdString();
        EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("quelvar: "))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("is the script the run reads"))) << errors.toStdString();
        EXPECT_EQ(testsupport::readAll(scriptFile), script);
        EXPECT_FALSE(QFile::exists(marker));
    }
    EXPECT_TRUE(QDir(m_logs.path()).entryList(QStringList{QStringLiteral("crash-*")}, QDir::Files).isEmpty());
}
