// Dates a script writes as text and reads back, run with "quelvar SCRIPT" in
// the C, American and German locales: the same dates, the same texts.
#include "quelvar_run_support.h"
#include "../script/runtime/runlog_lines.h"

#include "core/text/stringcollection.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace quelvarscriptdates {

const char *const DateScript = R"(var d, back: TDateTime;
var v: variant;
d := EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 7, 0);
LogAdd(FormatDateTime('yyyy-mm-dd', d));
LogAdd(FormatDateTime('dd.mm.yyyy hh:nn:ss', d));
back := StrToDate(DateToStr(EncodeDate(2021, 5, 1)));
LogAdd(FormatDateTime('yyyy-mm-dd', back));
back := StrToDateTime(DateTimeToStr(d));
LogAdd(FormatDateTime('dd.mm.yyyy hh:nn:ss', back));
back := To_Date(DateTimeToStr(d));
LogAdd(FormatDateTime('yyyy-mm-dd hh:nn:ss', back));
back := VarToDateTime(DateToStr(EncodeDate(1950, 12, 31)));
LogAdd(FormatDateTime('yyyy-mm-dd', back));
VarCast(v, DateTimeToStr(d), varDate);
LogAdd(FormatDateTime('dd.mm.yyyy hh:nn:ss', v));
back := StrToTime('10:30');
LogAdd(FormatDateTime('hh:nn:ss', back + StrToTime(TimeToStr(EncodeTime(1, 2, 3, 0)))));
if FormatDateTime('d mmmm yyyy', StrToDateTime(DateTimeToStr(d))) = FormatDateTime('d mmmm yyyy', d) then
  LogAdd('d mmmm yyyy reads back');
if FormatDateTime('c', StrToDateTime(FormatDateTime('c', d))) = FormatDateTime('c', d) then
  LogAdd('c reads back');
if Pos('2024', FormatDateTime('c', d)) > 0 then
  LogAdd('c keeps the century');
)";

class QuelvarScriptDates : public ::testing::TestWithParam<const char *>
{
};

TEST_P(QuelvarScriptDates, ReadBackTheSameInEveryLocale)
{
    testsupport::TempDir registry;
    testsupport::TempDir data;
    testsupport::TempDir runtime;
    testsupport::TempDir work;
    QProcessEnvironment env = e2etest::isolatedEnvironment(registry, data, runtime);
    for (const char *name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANGUAGE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QLatin1String(GetParam()));
    work.write(QStringLiteral("dates.p2s"), QByteArray(DateScript));
    const e2etest::Outcome outcome = e2etest::runQuelvar(env, work.path(), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=dates.p2s")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    QStringList lines = runlogtest::runLogLines(StringCollection->LoadStr(work.file(QStringLiteral("dates.log"))));
    ASSERT_GE(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    lines = lines.mid(1, lines.size() - 2); // without the started and the finished line
    const QString none(11, QLatin1Char(' '));
    QStringList expected;
    for (const char *text : {"2024-02-29", "29.02.2024 13:45:07", "2021-05-01", "29.02.2024 13:45:07",
                             "2024-02-29 13:45:07", "1950-12-31", "29.02.2024 13:45:07", "11:32:03",
                             "d mmmm yyyy reads back", "c reads back", "c keeps the century"})
        expected.append(none + QLatin1String(text));
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, QuelvarScriptDates, ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.index == 0 ? "C" : info.index == 1 ? "enUS" : "deDE");
                         });

} // namespace quelvarscriptdates

namespace quelvarscriptprint {

// An unattended run prints through Qt's print support: without a printer set
// up, the page goes to a PDF file beside it.
TEST(QuelvarScriptPrint, HtmlPrintWritesAPdfWhereNoPrinterIsSetUp)
{
    testsupport::TempDir registry;
    testsupport::TempDir data;
    testsupport::TempDir runtime;
    testsupport::TempDir work;
    QProcessEnvironment env = e2etest::isolatedEnvironment(registry, data, runtime);
    env.insert(QStringLiteral("CUPS_SERVER"), work.file(QStringLiteral("no-cups.sock")));
    work.write(QStringLiteral("page.html"), "<html><body><h1>Orders</h1><p>Printed by a script.</p></body></html>");
    work.write(QStringLiteral("print.p2s"),
               "HTMLPrint('page.html');\r\n"
               "try HTMLPrint('missing.html'); except LogAdd(GetError(ErrPlain)); end;\r\n");
    const e2etest::Outcome outcome =
        e2etest::runQuelvar(env, work.path(), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=print.p2s")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_TRUE(testsupport::readAll(work.file(QStringLiteral("page.pdf"))).startsWith("%PDF"));
    const QString log = StringCollection->LoadStr(work.file(QStringLiteral("print.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("The HTML file \"missing.html\" does not exist"))) << log.toStdString();
}

// Without a printer the PDF goes beside the HTML file under a free name: a
// PDF already there is the user's and stays as it was; the log says where the
// new one went. A PDF that cannot be written is a script error, and an
// address is refused as what it is.
TEST(QuelvarScriptPrint, HtmlPrintNeverReplacesAFileAndSaysWhereItsPdfWent)
{
    testsupport::TempDir registry;
    testsupport::TempDir data;
    testsupport::TempDir runtime;
    testsupport::TempDir work;
    QProcessEnvironment env = e2etest::isolatedEnvironment(registry, data, runtime);
    env.insert(QStringLiteral("CUPS_SERVER"), work.file(QStringLiteral("no-cups.sock")));
    const QByteArray html = "<html><body><p>Orders</p></body></html>";
    work.write(QStringLiteral("page.html"), html);
    work.write(QStringLiteral("page.pdf"), "the user's own PDF");
    // A name whose PDF fits the file system's limit while the next free name
    // does not: the only name left to write is the user's file.
    const QString stem(250, QLatin1Char('n'));
    work.write(stem + QStringLiteral(".html"), html);
    work.write(stem + QStringLiteral(".pdf"), "another PDF of the user's");
    work.write(QStringLiteral("print.p2s"),
               "HTMLPrint('page.html');\r\n"
               "try HTMLPrint('" + stem.toUtf8() + ".html'); LogAdd('printed anyway');\r\n"
               "except LogAdd('failed: ' || GetError(ErrPlain)); end;\r\n"
               "try HTMLPrint('https://example.com/page.html');\r\n"
               "except LogAdd('address: ' || GetError(ErrPlain)); end;\r\n");
    const e2etest::Outcome outcome =
        e2etest::runQuelvar(env, work.path(), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=print.p2s")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(testsupport::readAll(work.file(QStringLiteral("page.pdf"))), QByteArray("the user's own PDF"));
    const QString written = work.file(QStringLiteral("page (2).pdf"));
    EXPECT_TRUE(testsupport::readAll(written).startsWith("%PDF"));
    EXPECT_EQ(testsupport::readAll(work.file(stem + QStringLiteral(".pdf"))), QByteArray("another PDF of the user's"));

    const QString log = StringCollection->LoadStr(work.file(QStringLiteral("print.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("HTMLPrint: \"page.html\" was written to the PDF file \"%1\"").arg(written)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("failed: The PDF file \"%1/%2 (2).pdf\" cannot be written").arg(work.path(), stem)))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("printed anyway"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("address: \"https://example.com/page.html\" is an address")))
        << log.toStdString();
    // Nothing else appeared beside the files.
    EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 3);
}

} // namespace quelvarscriptprint
