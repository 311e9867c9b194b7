// The Oracle library on the simulated database, and the alias lookup it uses.
#include "datalibs_test_support.h"

#include "oracleapi/install/formsapistate.h"
#include "oracleapi/tns/tnsnames.h"
#include "script/runtime/libraries/oraclelibrary.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

using datalibtest::DataLibraryTest;

// An alias ORCL over a copy of the simulated database (SQLite with the
// standard users), found through TNS_ADMIN.
class OracleTest : public DataLibraryTest
{
protected:
    // The base fixture runs first because everything here uses m_files. The database, tnsnames.ora
    // and TNS_ADMIN all refer to that one directory, so the relative SQLITE_FILE of ORCL names the
    // database created here.
    void SetUp() override
    {
        DataLibraryTest::SetUp();
        const QString db = m_files.file(QStringLiteral("orcl.db"));
        {
            QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            sqlite.setDatabaseName(db);
            ASSERT_TRUE(sqlite.open());
            QSqlQuery q(sqlite);
            // FORD has a NULL hired date and KING a salary of 2.5, so the tests can tell null from
            // a value and rounding from truncation. Row counts in the transaction test start from
            // these two rows.
            for (const char *sql : {"CREATE TABLE users (name TEXT PRIMARY KEY, password TEXT NOT NULL)",
                                    "INSERT INTO users VALUES ('SCOTT', 'tiger'), ('SYSTEM', 'manager')",
                                    "CREATE TABLE emp (id INTEGER, name TEXT, sal NUMBER, hired TEXT)",
                                    "INSERT INTO emp VALUES (1, 'KING', 2.5, '2020-01-02 03:04:05'), (2, 'FORD', 3, NULL)"})
                ASSERT_TRUE(q.exec(QString::fromLatin1(sql)));
        }
        // The braces above end the life of the database handle and the query first. Qt requires
        // that before a connection is removed, otherwise it warns that the connection is still in
        // use.
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        // The three entries cover two names sharing one description, an entry that is commented
        // out and must stay invisible, and REMOTE, which resolves but has no SQLITE_FILE.
        writeTnsNames(QStringLiteral("# aliases\r\nORCL, other =\r\n  (DESCRIPTION =\r\n    (SQLITE_FILE = orcl.db)\r\n  )\r\n"
                                     "#HIDDEN = (x)\r\nREMOTE = (DESCRIPTION = (ADDRESS = (HOST = nowhere)))\r\n"));
        m_oldAdmin = qgetenv("TNS_ADMIN");
        qputenv("TNS_ADMIN", m_files.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // either state is restored as unset.
        if (m_oldAdmin.isEmpty())
            qunsetenv("TNS_ADMIN");
        else
            qputenv("TNS_ADMIN", m_oldAdmin);
        DataLibraryTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not its caller. The file is closed when f goes out
    // of scope, so the text is on disk before a lookup reads it.
    void writeTnsNames(const QString &text)
    {
        QFile f(m_files.file(QStringLiteral("tnsnames.ora")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QByteArray m_oldAdmin;
};

// An alias counts only in the first column: the indented NOTANALIAS is skipped, and so are
// comments, even one holding an equals sign. Values are found by key regardless of case
// (sqlite_file) and at depth, as E inside D gives F.
TEST(TnsNames, EntriesOpenAtTheStartOfALine)
{
    const QList<TNSEntry> entries = ParseTNSNames(QStringLiteral(
        "# comment = (x)\nA, B =\n (DESCRIPTION = (SQLITE_FILE = /x/y.db) # note\n )\n  NOTANALIAS = 1\nC=(D=(E=F))\n"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(TNSDescriptionValue(entries.at(0).description, QStringLiteral("sqlite_file")), QStringLiteral("/x/y.db"));
    EXPECT_EQ(entries.at(1).names, QStringList{QStringLiteral("C")});
    EXPECT_EQ(TNSDescriptionValue(entries.at(1).description, QStringLiteral("E")), QStringLiteral("F"));
}

TEST(TnsNames, WithoutTnsAdminOrAnActiveHomeTheFileIsAnError)
{
    // An active home is a second source for the file name, so the error could not be provoked.
    if (!CurrentOracleHome.isEmpty())
        GTEST_SKIP() << "a home is active in this process";
    const QByteArray old = qgetenv("TNS_ADMIN");
    qunsetenv("TNS_ADMIN");
    // A failed lookup returns its message in place of a name, wrapped as <TNS-Exception:...>, so
    // callers have to check for that form. Both results are taken while the variable is unset, and
    // it is restored before they are judged.
    const QString name = GetTNSFileName();
    const QStringList aliases = GetTNSAliasList();
    if (!old.isEmpty())
        qputenv("TNS_ADMIN", old);
    EXPECT_TRUE(name.startsWith(QStringLiteral("<TNS-Exception:")) && name.endsWith(QLatin1Char('>'))) << name.toStdString();
    EXPECT_TRUE(aliases.isEmpty());
}

TEST(OraStatements, ConnectStringsAndMarkersSplitAsTheDatabaseReadsThem)
{
    // The first slash ends the user and the last @ starts the alias. What lies between is the
    // password, which may therefore contain both characters: ti/g@r.
    const OraConnectString c = OraConnectString::parse(QStringLiteral("scott/ti/g@r@orcl"));
    EXPECT_EQ(c.user, QStringLiteral("scott"));
    EXPECT_EQ(c.password, QStringLiteral("ti/g@r"));
    EXPECT_EQ(c.alias, QStringLiteral("orcl"));
    // A name counts once, in its first spelling, so :A adds nothing after :a. The := operator,
    // quoted texts, quoted identifiers, both comment styles and the double colon in x::e yield no
    // parameter, which leaves Result, a and b.
    EXPECT_EQ(OraParameterNames(QStringLiteral("begin :Result := f(:a, ':x', \":y\", :A); -- :c\n /* :d */ x::e :b; end;")),
              (QStringList{QStringLiteral("Result"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(OracleTest, AliasesComeFromTheTnsFile)
{
    EXPECT_EQ(GetTNSFileName(), QDir(m_files.path()).filePath(QStringLiteral("tnsnames.ora")));
    // Aliases keep the order and the spelling of the file, and each name of a shared entry is
    // listed separately.
    EXPECT_EQ(GetTNSAliasList(), (QStringList{QStringLiteral("ORCL"), QStringLiteral("other"), QStringLiteral("REMOTE")}));
}

TEST_F(OracleTest, QueriesReadRowsBothWays)
{
    // The script walks forward to EOF, steps back, rewinds, then executes the same query object
    // twice more. The field f is fetched before the second execution so that its later use shows
    // that old fields are refused.
    const Lines out = lines(QStringLiteral(
        "var s := TOraSession.Create('Scott/tiger@orcl');\r\n"
        "var q := s.ExecQuery('select id, name, sal, hired from emp order by id');\r\n"
        "LogAdd(q.FieldCount);\r\n"
        "while not q.EOF do begin\r\n"
        "  LogAdd(q.FieldByName('NAME').AsString + '|' + q.Field[2].AsString + '|' + IntToStr(q.FieldByName('sal').AsInteger));\r\n"
        "  q.Next;\r\nend;\r\n"
        "q.Prior; LogAdd(q.FieldByName('name').AsString); LogAdd(q.FieldByName('hired').IsNull);\r\n"
        "q.First; LogAdd(FloatToStr(q.FieldByName('sal').AsNumber) + '|' + IntToStr(Trunc(q.FieldByName('hired').AsDate)));\r\n"
        "var f := q.FieldByName('id');\r\n"
        "q.ExecQueryP('select name from emp where id = :id', [2]);\r\n"
        "LogAdd(q.Field[0].AsString);\r\n"
        "try LogAdd(f.AsString); except LogAdd(GetError(ErrPlain)); end;\r\n"
        "q.ExecQuery('select * from emp where id > 5');\r\n"
        "LogAdd(q.EOF);\r\n"));
    // AsInteger rounds 2.5 to 3. Reaching EOF leaves the cursor on FORD, so Prior lands on KING,
    // whose date is not null (0). 43832 counts the days from 1899-12-30 to 2020-01-02, with the
    // time cut off. The last query has no rows, so EOF is true (-1) at once.
    EXPECT_EQ(out, (Lines{"4", "KING|2.5|3", "FORD|3|3",
                                "KING", "0", "2.5|43832", "FORD",
                                "Field is no longer valid: its query was executed again",
                                "-1"}));
}

// Parameters read their values the seven ways fields do, and their reference texts say the same.
TEST_F(OracleTest, ParametersAreDescribedAsFieldsAre)
{
    // Gives an empty string when the class or the member is not registered.
    const auto description = [this](const QString &className, const QString &member) {
        for (const script::HostClass &c : m_module->ScriptUnit().classes()) {
            for (const script::HostProperty &p : c.properties) {
                if (c.name == className && p.name == member)
                    return p.description;
            }
        }
        return QString();
    };
    for (const char *member : {"AsString", "AsInteger", "AsNumber", "AsDateTime", "AsDate", "AsFloat", "IsNull"}) {
        const QString name = QLatin1String(member);
        // Without this check two missing descriptions would compare as equal and the next line
        // would pass.
        EXPECT_FALSE(description(QStringLiteral("TOraField"), name).isEmpty()) << member;
        EXPECT_EQ(description(QStringLiteral("TOraParam"), name), description(QStringLiteral("TOraField"), name)) << member;
    }
}

TEST_F(OracleTest, StatementsBindByPositionAndTransactionsCommitOrRollBack)
{
    // Session t watches the same database from outside. It sees 3 rows right after the insert, so
    // a statement without begin is committed at once, and still 3 after the delete is rolled back.
    // The second Commit and the Rollback that follow a finished transaction raise nothing and undo
    // nothing.
    const Lines out = lines(QStringLiteral(
        "var s := TOraSession.Create;\r\n"
        "s.Connect('system/manager@ORCL');\r\n"
        "var t := TOraSession.Create('scott/tiger@orcl');\r\n"
        "LogAdd(VarIsNull(s.ExecSQLP('insert into emp (id, name) values (:id, :name)', [3, 'ADAMS', 'extra'])));\r\n"
        "LogAdd(t.ExecQuery('select count(*) c from emp').Field[0].AsInteger);\r\n"
        "LogAdd(s.ExecSQLP('select :a, :Result', [5, 7]));\r\n"
        "LogAdd(s.ParamByName('RESULT').AsString + '|' + s.ParamByName('a').AsString);\r\n"
        "s.ExecSQL('begin');\r\n"
        "s.ExecSQLP('delete from emp where id = :i', [3]);\r\n"
        "s.Rollback;\r\n"
        "LogAdd(t.ExecQuery('select count(*) c from emp').Field[0].AsInteger);\r\n"
        "s.ExecSQL('begin');\r\n"
        "s.ExecSQLP('update emp set name = :n where id = :i', ['SMITH', 1]);\r\n"
        "s.Commit; s.Commit; s.Rollback;\r\n"
        "LogAdd(t.ExecQueryP('select name from emp where id = :i', [1]).Field[0].AsString);\r\n"
        "try LogAdd(s.ParamByName('zz').AsString); except LogAdd(GetError(ErrPlain)); end;\r\n"));
    // ExecSQLP returns the parameter named Result (7), or null when the statement has none. Values
    // bind in marker order, the surplus 'extra' is ignored, and parameter names are found
    // regardless of case.
    EXPECT_EQ(out, (Lines{"-1", "3", "7", "7|5",
                                "3", "SMITH", "Parameter 'zz' not found"}));
}

TEST_F(OracleTest, MarkersInCommentsAndTextsAreNoParameters)
{
    // Each ExecQueryP call passes one value for its one real marker. If :d in the comment counted,
    // the value 1 would go to it and :i would be left without one. The #10 ends the line comment
    // so that the where clause takes effect.
    const Lines out = lines(QStringLiteral(
        "var s := TOraSession.Create('scott/tiger@orcl');\r\n"
        "LogAdd(s.ExecQuery('select name from emp where id = 1 -- :d').Field[0].AsString);\r\n"
        "LogAdd(s.ExecQuery('select name /* :d :e */ from emp where id = 1').Field[0].AsString);\r\n"
        "LogAdd(s.ExecQueryP('select name || '':x'' from emp -- :d' + #10 + 'where id = :i', [1]).Field[0].AsString);\r\n"
        "LogAdd(s.ExecQueryP('select '':t'' || name from emp where id = :i /* :c */', [2]).Field[0].AsString);\r\n"));
    EXPECT_EQ(out, (Lines{"KING", "KING", "KING:x", ":tFORD"}));
}

TEST_F(OracleTest, ConnectionAndQueryFailuresReachScripts)
{
    // The cases share the variables declared up front, so their order matters: q.Field[1] and the
    // final case use the q and s left by the case that ran 'select 1 a'. That query has one
    // column, so index 1 is already out of bounds. Freeing the session gives the same message as
    // passing nil.
    expectScriptErrors(QStringLiteral("var s: TOraSession; var q: TOraQuery; var n := TOraSession.Create;"),
                       {{QStringLiteral("s := TOraSession.Create('scott/wrong@orcl')"),
                         QStringLiteral("ORA-01017: invalid username/password; logon denied")},
                        {QStringLiteral("s := TOraSession.Create('nobody/tiger@orcl')"),
                         QStringLiteral("ORA-01017: invalid username/password; logon denied")},
                        {QStringLiteral("s := TOraSession.Create('scott/tiger@nowhere')"),
                         QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified")},
                        {QStringLiteral("n.ExecSQL('select 1')"), QStringLiteral("Session is not connected")},
                        {QStringLiteral("q := TOraQuery.Create(nil)"), QStringLiteral("Session is not defined")},
                        {QStringLiteral("s := TOraSession.Create('scott/tiger@orcl'); q := s.ExecQuery('select 1 a'); LogAdd(q.FieldByName('b').AsString)"),
                         QStringLiteral("Field 'b' not found")},
                        {QStringLiteral("LogAdd(q.Field[1].AsString)"), QStringLiteral("List index out of bounds (1)")},
                        {QStringLiteral("s.Free; q.ExecQuery('select 1')"), QStringLiteral("Session is not defined")}});
    // The rejected password must not reach the log along with the error.
    EXPECT_FALSE(m_module->LogText().contains(QStringLiteral("wrong")));
}

TEST_F(OracleTest, AnAliasWithoutADatabaseFileNeedsTheOciDriver)
{
    // With the driver present the logon would be attempted and fail with another message.
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
        GTEST_SKIP() << "an Oracle client driver is installed here";
    // The lower-case name still resolves to REMOTE, so the error is about the driver and not
    // ORA-12154.
    expectScriptErrors(QString(), {{QStringLiteral("TOraSession.Create('scott/tiger@remote')"),
                                    QStringLiteral("No Oracle database driver (QOCI) is installed")}});
}

TEST_F(OracleTest, FailedLogonsArriveWithTheirClassAndCode)
{
    // GetError without an argument puts the class in brackets before the message, while ErrPlain
    // in the other tests gives the message alone.
    const Lines out = lines(QStringLiteral(
        "try TOraSession.Create('scott/x@orcl'); except on E: Exception do LogAdd(E.ClassName); end;\r\n"
        "try TOraSession.Create('scott/x@orcl'); except LogAdd(GetError); end;\r\n"));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out.at(0), "EOraError");
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the message open.
    EXPECT_EQ(out.at(1).rfind("[EOraError] ORA-01017", 0), 0u) << out.at(1);
}
