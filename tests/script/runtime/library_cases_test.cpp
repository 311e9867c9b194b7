// Runs every case in cases/ through the script module with all its libraries:
// a script followed by a "==== output" section with the texts it logs (without
// time and kind), and "==== file NAME" sections written beside the script
// before it runs ("%DIR%" in the script and the files stands for that folder).
// The alias ORCL reaches a stand-in database of its own with the table emp.

#include "../script_case_file.h"
#include "datalibs_test_support.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

QString casesDir()
{
    return QStringLiteral(QUELVAR_SOURCE_DIR "/tests/script/runtime/cases");
}

class LibraryCaseTest : public datalibtest::DataLibraryTest, public ::testing::WithParamInterface<std::string>
{
protected:
    void SetUp() override
    {
        DataLibraryTest::SetUp();
        {
            QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cases"));
            sqlite.setDatabaseName(m_files.file(QStringLiteral("orcl.db")));
            ASSERT_TRUE(sqlite.open());
            QSqlQuery q(sqlite);
            for (const char *sql : {"CREATE TABLE users (name TEXT PRIMARY KEY, password TEXT NOT NULL)",
                                    "INSERT INTO users VALUES ('SCOTT', 'tiger')",
                                    "CREATE TABLE emp (empno INTEGER, ename TEXT, sal NUMBER)",
                                    "INSERT INTO emp VALUES (7839, 'KING', 5000), (7902, 'FORD', 3000), "
                                    "(7934, 'MILLER', 1300)"})
                ASSERT_TRUE(q.exec(QString::fromLatin1(sql)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cases"));
        m_files.write(QStringLiteral("tnsnames.ora"), "ORCL = (DESCRIPTION = (SQLITE_FILE = orcl.db))\n");
        m_oldAdmin = qgetenv("TNS_ADMIN");
        qputenv("TNS_ADMIN", m_files.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (m_oldAdmin.isEmpty())
            qunsetenv("TNS_ADMIN");
        else
            qputenv("TNS_ADMIN", m_oldAdmin);
        DataLibraryTest::TearDown();
    }
    QByteArray m_oldAdmin;
};

TEST_P(LibraryCaseTest, LogsItsExpectedTexts)
{
    const scriptcases::CaseFile c = scriptcases::readCaseFile(casesDir(), QString::fromStdString(GetParam()));
    const QString dir = m_files.path();
    for (auto it = c.sections.cbegin(); it != c.sections.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("file ")))
            continue;
        // "\r" written as "<CR>" keeps the line ends of a file visible in the case.
        QString text = it.value();
        text.replace(QStringLiteral("%DIR%"), dir).replace(QStringLiteral("<CR>"), QStringLiteral("\r"));
        m_files.write(it.key().mid(5), text.toUtf8());
    }
    QString script = c.script;
    script.replace(QStringLiteral("%DIR%"), dir);
    QStringList logged;
    for (const std::string &line : lines(script))
        logged.append(QString::fromStdString(line));
    EXPECT_EQ(logged.join(QLatin1Char('\n')).replace(dir, QStringLiteral("%DIR%")).toStdString(),
              c.sections.value(QStringLiteral("output")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, LibraryCaseTest, ::testing::ValuesIn(scriptcases::caseFileNames(casesDir())),
                         scriptcases::caseTestName);

} // namespace
