// "quelvar SCRIPT" with the data libraries: a database reached through a
// tnsnames.ora alias, CSV tables, XML files and PL/SQL tokens in one job.
#include "quelvar_run_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

TEST(QuelvarScriptData, AJobQueriesTheDatabaseAndWritesTablesAndXml)
{
    testsupport::TempDir registry;
    testsupport::TempDir data;
    testsupport::TempDir work;
    // A copy of the simulated database behind an alias of the job's own.
    const QString db = work.file(QStringLiteral("orcl.db"));
    ASSERT_TRUE(QFile::copy(e2etest::homeOf(QStringLiteral("12c")) + QStringLiteral("/db/orcl.db"), db));
    work.write(QStringLiteral("tnsnames.ora"),
               QStringLiteral("# job database\nJOBDB =\n  (DESCRIPTION =\n    (SQLITE_FILE = %1)\n  )\n").arg(db).toUtf8());
    work.write(QStringLiteral("in.csv"), QByteArray("name,score\r\ncarl,7\r\nanna,9\r\nbert,8\r\n"));

    QProcessEnvironment env = e2etest::environmentWithoutDisplayOrOracle();
    env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
    env.insert(QStringLiteral("TNS_ADMIN"), work.path());
    env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), registry.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.file(QStringLiteral("config")));
    work.write(QStringLiteral("job.p2s"), QByteArray(
        "var s := TOraSession.Create('scott/tiger@jobdb');\r\n"
        "var other := TOraSession.Create('system/manager@JOBDB');\r\n"
        "s.ExecSQL('create table job (id integer, name text)');\r\n"
        "s.ExecSQLP('insert into job values (:id, :name)', [1, 'first']);\r\n"
        "s.ExecSQL('begin');\r\n"
        "s.ExecSQLP('insert into job values (:id, :name)', [2, 'second']);\r\n"
        "LogAdd('before commit: ' + other.ExecQuery('select count(*) from job').Field[0].AsString);\r\n"
        "s.Commit;\r\n"
        "LogAdd('after commit: ' + other.ExecQuery('select count(*) from job').Field[0].AsString);\r\n"
        "var q := other.ExecQueryP('select name from job where id >= :low order by id', [1]);\r\n"
        "while not q.EOF do begin LogAdd('row: ' + q.FieldByName('NAME').AsString); q.Next; end;\r\n"
        "try\r\n"
        "  TOraSession.Create('scott/Secr3tWord@jobdb');\r\n"
        "except\r\n"
        "  LogAdd('refused: ' + GetError(ErrPlain));\r\n"
        "end;\r\n"
        "var t := TMemStore.Create;\r\n"
        "t.LoadFromFile('in.csv');\r\n"
        "t.SortRows('name');\r\n"
        "t.SaveAsCSV('out.csv', True, ';', #10);\r\n"
        "var d := TXMLParser.Create;\r\n"
        "d.Name := 'scores';\r\n"
        "var r: integer;\r\n"
        "for r := 0 to t.RowCount - 1 do\r\n"
        "  d.AddChildByName('score').Attribute['name'] := t.Cells[r, 0];\r\n"
        "d.SaveXML('scores.xml');\r\n"
        "var e := TXMLParser.Create;\r\n"
        "e.LoadXML('scores.xml');\r\n"
        "LogAdd('xml: ' + IntToStr(e.NodeCount) + ' ' + e.Node[0].Attribute['name']);\r\n"
        "var p := TPLSQLParser.Create('begin update job set name = ''x''; end;');\r\n"
        "LogAdd('tokens: ' + IntToStr(p.Count) + ' ' + p.Token[p.FindFirstIdentifier('job')]);\r\n"));

    const e2etest::Outcome outcome = e2etest::runQuelvar(env, work.path(), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=job.p2s")});
    const QString log = StringCollection->LoadStr(work.file(QStringLiteral("job.log")));
    ASSERT_EQ(outcome.exitCode, 0) << log.toStdString() << outcome.errors.toStdString();
    QStringList lines = runlogtest::runLogLines(log);
    ASSERT_GE(lines.size(), 2) << log.toStdString();
    lines = lines.mid(1, lines.size() - 2);
    for (QString &line : lines)
        line = line.mid(11);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("before commit: 1"), QStringLiteral("after commit: 2"), QStringLiteral("row: first"),
                                  QStringLiteral("row: second"),
                                  QStringLiteral("refused: ORA-01017: invalid username/password; logon denied"),
                                  QStringLiteral("xml: 3 anna"), QStringLiteral("tokens: 19 job")}))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Secr3tWord")));
    EXPECT_FALSE(outcome.errors.contains(QStringLiteral("Secr3tWord")));
    EXPECT_EQ(testsupport::readAll(work.file(QStringLiteral("out.csv"))), QByteArray("name;score\nanna;9\nbert;8\ncarl;7\n"));
}
