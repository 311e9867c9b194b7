// "quelvar SCRIPT" with the data libraries: a database reached through a
// tnsnames.ora alias, CSV tables, XML files and PL/SQL tokens in one job.
#include "quelvar_run_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

// One script run goes to its end, then its log and the files it wrote are checked. The script's
// two sessions open the same database file, so what one commits can be observed from the other.
TEST(QuelvarScriptData, AJobQueriesTheDatabaseAndWritesTablesAndXml)
{
    testsupport::TempDir registry;
    testsupport::TempDir data;
    testsupport::TempDir work;
    // A copy of the simulated database behind an alias of the job's own.
    const QString db = work.file(QStringLiteral("orcl.db"));
    // The script creates a table and commits rows, so it works on a copy and the shared sample
    // database stays as it was for other tests.
    ASSERT_TRUE(QFile::copy(e2etest::homeOf(QStringLiteral("12c")) + QStringLiteral("/db/orcl.db"), db));
    // The alias is upper case here while the script connects as both jobdb and JOBDB, so its
    // lookup has to ignore case. The comment line and the entry spread over several lines exercise
    // the file's parsing too.
    work.write(QStringLiteral("tnsnames.ora"),
               QStringLiteral("# job database\nJOBDB =\n  (DESCRIPTION =\n    (SQLITE_FILE = %1)\n  )\n").arg(db).toUtf8());
    // The rows are out of order and end in CR LF, so that the sorting and the line ends of the
    // saved table show up in out.csv.
    work.write(QStringLiteral("in.csv"), QByteArray("name,score\r\ncarl,7\r\nanna,9\r\nbert,8\r\n"));

    QProcessEnvironment env = e2etest::environmentWithoutDisplayOrOracle();
    env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
    // This has to come after the helper, which removes TNS_ADMIN, and makes the alias resolve from
    // the file written above.
    env.insert(QStringLiteral("TNS_ADMIN"), work.path());
    env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), registry.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.file(QStringLiteral("config")));
    // The first insert stands before the begin and is visible to the other session at once; the
    // second stays hidden until Commit. That gives a count of 1 before and 2 after. The third
    // login uses a wrong password on purpose, so its error text can be logged and the password
    // searched for afterwards.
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
    // With a single line the length below would be -1, which mid() takes as everything to the end,
    // so at least two lines are required. Nine lines give mid(1, 7), which drops the started and
    // the finished line.
    ASSERT_GE(lines.size(), 2) << log.toStdString();
    lines = lines.mid(1, lines.size() - 2);
    for (QString &line : lines)
        line = line.mid(11);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("before commit: 1"), QStringLiteral("after commit: 2"), QStringLiteral("row: first"),
                                  QStringLiteral("row: second"),
                                  QStringLiteral("refused: ORA-01017: invalid username/password; logon denied"),
                                  QStringLiteral("xml: 3 anna"), QStringLiteral("tokens: 19 job")}))
        << log.toStdString();
    // The refused password was part of the connect string, so neither the log nor the error output
    // may repeat it.
    EXPECT_FALSE(log.contains(QStringLiteral("Secr3tWord")));
    EXPECT_FALSE(outcome.errors.contains(QStringLiteral("Secr3tWord")));
    // Comparing raw bytes also catches a stray carriage return, which the line end #10 passed by
    // the script rules out.
    EXPECT_EQ(testsupport::readAll(work.file(QStringLiteral("out.csv"))), QByteArray("name;score\nanna;9\nbert;8\ncarl;7\n"));
}

// A query that would run for hours is cut short by a stop signal: the statement
// is interrupted on the database, the run halts inside the call that ran it (the
// script's handler sees no database error, no statement after it runs), its
// log is written and the program ends with the signal's exit code at once.
TEST(QuelvarScriptData, AStopSignalCancelsTheRunningQuery)
{
    // Both cases below share these folders and the database copy, so whatever one case leaves
    // behind is there for the next.
    testsupport::TempDir registry;
    testsupport::TempDir data;
    testsupport::TempDir work;
    const QString db = work.file(QStringLiteral("orcl.db"));
    ASSERT_TRUE(QFile::copy(e2etest::homeOf(QStringLiteral("12c")) + QStringLiteral("/db/orcl.db"), db));
    work.write(QStringLiteral("tnsnames.ora"),
               QStringLiteral("JOBDB = (DESCRIPTION = (SQLITE_FILE = %1))\n").arg(db).toUtf8());
    QProcessEnvironment env = e2etest::environmentWithoutDisplayOrOracle();
    env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
    env.insert(QStringLiteral("TNS_ADMIN"), work.path());
    env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), registry.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.file(QStringLiteral("config")));
    // The count yields its single row only after the whole recursion, so the call cannot return
    // early and the signal meets a statement still running.
    const QByteArray endless = "with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000000000) "
                               "select count(*) from c";
    // The same endless select runs once as a query and once inside a statement that returns no
    // rows, so both ways of executing must be interruptible.
    const struct
    {
        const char *name;
        QByteArray statement;
    } cases[] = {
        {"query", "var q := s.ExecQuery('" + endless + "');"},
        {"statement", "s.ExecSQL('create table t as " + endless + "');"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A marker left by the previous case would end the wait below at once, and the signal
        // would arrive before this script reached its statement.
        QFile::remove(work.file(QStringLiteral("started")));
        // The marker is made after the login and just before the statement. The handler and the
        // last line each log a text that must not appear, which shows how far the script got.
        work.write(QStringLiteral("long.p2s"), "var s := TOraSession.Create('scott/tiger@jobdb');\r\n"
                                               "Host('sh -c \"echo > started\"', True);\r\n"
                                               "try\r\n  " + c.statement + "\r\n"
                                               "except\r\n  LogAdd('handled ' + GetError(ErrPlain));\r\nend;\r\n"
                                               "LogAdd('after the query');\r\n");
        // runQuelvar blocks until the program ends, so the process is driven by hand here to send
        // a signal in the middle of the run.
        QProcess quelvar;
        quelvar.setProcessEnvironment(env);
        quelvar.setWorkingDirectory(work.path());
        quelvar.start(QStringLiteral(QUELVAR_QUELVAR), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=long.p2s")});
        ASSERT_TRUE(quelvar.waitForStarted());
        // Waits up to 600 times 100 ms, about a minute, for the marker. waitForFinished serves as
        // the pause and also notices a program that ended early.
        for (int round = 0; round < 600 && !QFileInfo::exists(work.file(QStringLiteral("started"))); ++round)
            if (quelvar.waitForFinished(100))
                break;
        ASSERT_TRUE(QFileInfo::exists(work.file(QStringLiteral("started")))) << quelvar.readAllStandardError().toStdString();
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(quelvar.processId()), SIGTERM);
        // The limit is far above the 5000 ms allowed below, so a slow stop is reported with its
        // time and only a real hang is killed.
        const bool ended = quelvar.waitForFinished(60000);
        if (!ended) {
            quelvar.kill();
            quelvar.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the query held the stop";
        const qint64 took = clock.elapsed();
        const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
        // A process that dies of the signal itself counts as CrashExit, so this shows that the
        // program handled SIGTERM and left by its own exit, with 128 + 15 = 143 on Linux.
        EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quelvar.exitCode(), 128 + SIGTERM) << errors.toStdString();
        const QString log = StringCollection->LoadStr(work.file(QStringLiteral("long.log")));
        EXPECT_TRUE(log.contains(QStringLiteral("*** Script execution aborted after running for "))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("handled "))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("after the query"))) << log.toStdString();
        EXPECT_LT(took, 5000);
        std::cout << "[          ] " << c.name << ": ended " << took << " ms after SIGTERM\n";
    }
}
