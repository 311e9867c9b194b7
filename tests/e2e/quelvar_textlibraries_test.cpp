// A scheduled script that works with files, texts, lists, regular
// expressions, dates, variants and INI files, run by "quelvar SCRIPT".
#include "e2e_test_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const char *const JobScript = R"(var L, M: TStringList; B: TStringBuilder; R: TRegExpr; I: TIniFile;
    s: string; p, h: integer; d: TDateTime; v: variant;
L := TStringList.Create; L.Sorted := True; L += 'b'; L += 'a'; L.Add('b'); LogAdd(L.CommaText);
B := TStringBuilder.Create; B.Append('x'); B.AppendArray(['y', 'z']); LogAdd(B.Text); B.Free;
LogAdd(SubStr('abcdef', -1) || Instr('abcabc', 'b', 0) || Lpad('7', 3, '0') || Ctrim('xxaxx', 'x'));
s := 'x := foo(1);'; LogAdd(Replace_PLSQL_word(s, 'FOO', 'bar')); LogAdd(s);
p := 0; LogAdd(GetNextWord('ab cd', '', p) || '/' || p);
LogAdd(WildcardSearch('Order 42', '#?', 1));
R := TRegExpr.Create('\d+'); if R.Exec('a1b22') then repeat LogAdd(R.Match) until not R.ExecNext; R.Free;
LogAdd(IntToHex(255) || To_Char(12) || To_Char(True) || To_Number('5'));
M := StringToList('one'#13#10'two'); LogAdd(M.Count); M.Free;
d := IncMonth(StrToDateTime('2021-01-31')); LogAdd(FormatDateTime('yyyy-MM-dd', d));
v := VarArrayOf([1, 'a']); LogAdd(VarArrayHighBound(v, 1)); VarCast(v, '12', 3); LogAdd(v + 1);
CreateDirectory('out/sub'); h := FileCreate('out/sub/f.txt'); FileWrite(h, 'AB'); FileClose(h);
LogAdd(GetFileSize('out/sub/f.txt')); M := GetFileList('out', '*.txt', True); LogAdd(M.Count); M.Free;
I := TIniFile.Create('out/job.ini'); I.WriteInteger('Run', 'Count', 3); LogAdd(I.ReadInteger('Run', 'count', 0)); I.Free;
RemoveDirectory('out', True); LogAdd(DirectoryExists('out'));
try CreateCOMObject('{00020906-0000-0000-C000-000000000046}'); except LogAdd(GetError(ErrPlain)); end;
var y, mo, dd: integer;
LogAdd(FloatToStr(EncodeDate(2021, 3, 4)) || '/' || DayOfWeek(EncodeDate(2021, 3, 4)) || '/' || FormatDateTime('hh:mm', EncodeTime(10, 20, 0, 0)));
DecodeDate(EncodeDate(2024, 2, 29), y, mo, dd); LogAdd(Format('%d-%d-%d', [y, mo, dd]));
if IsLeapYear(2024) and not IsLeapYear(1900) then LogAdd('leap');
LogAdd(StringOfChar('-', 3) || TrimLeft('  a') || TrimRight('b  ') || '|');
v := 5; VarClear(v); if VarIsEmpty(v) and VarIsNull(Null) then LogAdd('cleared');
LogAdd(VarToStr(VarAsType('12', varInteger) + 1) || '/' || varString);
)";

} // namespace

TEST(QuelvarTextLibrariesRun, AScheduledScriptUsesTheTextAndFileLibraries)
{
    testsupport::TempDir registry;
    testsupport::TempDir data;
    testsupport::TempDir work;
    work.write(QStringLiteral("job.p2s"), QByteArray(JobScript));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"NLS_LANG", "FORMS_PATH", "TNS_ADMIN", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
    env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), registry.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.file(QStringLiteral("config")));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work.path());
    process.start(QStringLiteral(QUELVAR_QUELVAR), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=job.p2s")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    e2etest::expectNoSanitizerReport(errors);
    QStringList lines = runlogtest::runLogLines(StringCollection->LoadStr(work.file(QStringLiteral("job.log"))));
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString() << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    lines = lines.mid(1, lines.size() - 2);
    for (QString &line : lines)
        line = line.mid(11);
    const QStringList expected{
        QStringLiteral("a,b"), QStringLiteral("xyz"), QStringLiteral("ef5007a"), QStringLiteral("1"),
        QStringLiteral("x := bar(1);"), QStringLiteral("ab/3"), QStringLiteral("7"), QStringLiteral("1"),
        QStringLiteral("22"), QStringLiteral("FF12True5"), QStringLiteral("2"), QStringLiteral("2021-02-28"),
        QStringLiteral("1"), QStringLiteral("13"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"),
        QStringLiteral("0"), QStringLiteral("COM objects are not available on this platform"),
        QStringLiteral("44259/5/10:20"), QStringLiteral("2024-2-29"), QStringLiteral("leap"), QStringLiteral("---ab|"),
        QStringLiteral("cleared"), QStringLiteral("13/256"),
    };
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines.at(i), expected.at(i)) << "line " << i;
}
