// Scripts, their run logs and the files their libraries read and write, in the
// encodings a Linux user's other tools write: "quelvar SCRIPT RUN=..." under a
// UTF-8 locale and under a Latin-1 one.
#include "e2e_test_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textencodinge2e {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray r;
    for (int v : values)
        r.append(char(v));
    return r;
}

const QByteArray utf8Mark = bytes({0xEF, 0xBB, 0xBF});

// "Köln" as other programs write it.
struct Sample
{
    const char *name;
    QByteArray prefix; // the byte-order mark
    bool utf16Le;
    bool utf16Be;
    bool windows1252;
};

const Sample samples[] = {
    {"utf8", {}, false, false, false},       {"utf8mark", utf8Mark, false, false, false},
    {"utf16le", bytes({0xFF, 0xFE}), true, false, false}, {"utf16be", bytes({0xFE, 0xFF}), false, true, false},
    {"cp1252", {}, false, false, true},
};

QByteArray encodeSample(const Sample &s, const QString &text)
{
    if (s.utf16Le || s.utf16Be) {
        QByteArray out = s.prefix;
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            out.append(s.utf16Le ? low : high).append(s.utf16Le ? high : low);
        }
        return out;
    }
    return s.prefix + (s.windows1252 ? text.toLatin1() : text.toUtf8());
}

class QuelvarTextEncodingsRun : public ::testing::Test
{
protected:
    // The environment of a run under the locale: its own registry and data folders.
    QProcessEnvironment environment(const QString &locale) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"NLS_LANG", "FORMS_PATH", "TNS_ADMIN", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "QUELVAR_ANSI_CODEPAGE", "LANGUAGE", "LC_CTYPE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
        env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
        return env;
    }

    // The environment of a Latin-1 locale, made in a folder of the test where the
    // system has none; empty when it cannot be made.
    QProcessEnvironment latin1Environment()
    {
        const QString name = QStringLiteral("en_US.ISO-8859-1");
        QProcess make;
        make.start(QStringLiteral("localedef"),
                   {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"), QStringLiteral("ISO-8859-1"),
                    m_locales.file(name)});
        if (!make.waitForFinished(60000) || make.exitCode() != 0 || !QDir(m_locales.file(name)).exists())
            return QProcessEnvironment();
        QProcessEnvironment env = environment(name);
        env.insert(QStringLiteral("LOCPATH"), m_locales.path());
        return env;
    }

    // Runs the script (its bytes as written) as "quelvar SCRIPT RUN=job.p2s" and gives
    // the texts it logged, without the run log's first and last lines and time stamps.
    QStringList runJob(const QProcessEnvironment &env, const QByteArray &script)
    {
        m_work.write(QStringLiteral("job.p2s"), script);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_work.path());
        process.start(QStringLiteral(QUELVAR_QUELVAR), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=job.p2s")});
        EXPECT_TRUE(process.waitForFinished(60000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        e2etest::expectNoSanitizerReport(errors);
        m_logBytes = testsupport::readAll(m_work.file(QStringLiteral("job.log")));
        QStringList lines = runlogtest::runLogLines(StringCollection->DecodeStr(m_logBytes));
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString() << lines.join(QLatin1Char('\n')).toStdString();
        if (lines.size() < 2)
            return QStringList{QStringLiteral("<no run log>")} + lines;
        lines = lines.mid(1, lines.size() - 2);
        for (QString &line : lines)
            line = line.mid(11);
        return lines;
    }

    QString file(const char *name) const { return m_work.file(QString::fromLatin1(name)); }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_work;
    testsupport::TempDir m_locales;
    QByteArray m_logBytes;
};

const QString cologne = QStringLiteral("K\u00F6ln");

// Every reader of the script libraries over every sample file.
QByteArray readersScript()
{
    QString script = QStringLiteral("var L: TStringList; B: TStringBuilder; P: TPLSQLParser; T: TMemStore; I: TIniFile;\r\n");
    for (const Sample &s : samples) {
        const QString f = QString::fromLatin1(s.name);
        script += QStringLiteral(
                      "LogAdd('%1 LoadString ' || Trim(LoadString('%1.txt')));\r\n"
                      "L := TStringList.Create; L.LoadFromFile('%1.txt'); LogAdd('%1 StringList ' || Trim(L.Text)); L.Free;\r\n"
                      "B := TStringBuilder.Create; B.LoadFromFile('%1.txt'); LogAdd('%1 StringBuilder ' || Trim(B.Text)); B.Free;\r\n"
                      "P := TPLSQLParser.Create; P.LoadFromFile('%1.txt'); LogAdd('%1 PLSQLParser ' || Trim(P.Text));\r\n"
                      "T := TMemStore.Create; T.LoadAsCSV('%1.txt', False); LogAdd('%1 MemStore ' || T.Cells[0, 0]);\r\n"
                      "I := TIniFile.Create('%1.ini'); LogAdd('%1 IniFile ' || I.ReadString('S', 'k', '')); I.Free;\r\n")
                      .arg(f);
    }
    return script.toUtf8();
}

// Every writer of the script libraries, each writing "Köln" to a file of its own.
const char *const WritersScript = R"(var L: TStringList; B: TStringBuilder; P: TPLSQLParser; T: TMemStore; I: TIniFile;
SaveString('Köln', 'w_savestring.txt');
SaveString('Köln', 'w_savestring_ansi.txt', emAnsi);
L := TStringList.Create; L.Add('Köln'); L.SaveToFile('w_stringlist.txt'); L.Free;
B := TStringBuilder.Create; B.Append('Köln'); B.SaveToFile('w_stringbuilder.txt'); B.Free;
P := TPLSQLParser.Create('Köln'); P.SaveToFile('w_plsqlparser.txt');
T := TMemStore.Create; T.AddColumn('Stadt'); T.AddRow(['Köln']); T.SaveAsCSV('w_memstore.csv', False);
I := TIniFile.Create('w_inifile.ini'); I.WriteString('S', 'k', 'Köln'); I.Free;
SaveAppendString('Köln', 'a_cp1252.txt');
SaveAppendString('Köln', 'a_utf8.txt');
LogAdd('written');
)";

} // namespace textencodinge2e

using textencodinge2e::QuelvarTextEncodingsRun;
using textencodinge2e::Sample;
using textencodinge2e::samples;
using textencodinge2e::cologne;
using textencodinge2e::utf8Mark;
using textencodinge2e::encodeSample;
using textencodinge2e::readersScript;
using textencodinge2e::WritersScript;

// The whole program: a script saved by a Linux editor, run under a UTF-8 locale,
// logs its literals as written and writes a CSV file other tools read back.
TEST_F(QuelvarTextEncodingsRun, AUtf8ScriptLogsItsLiteralsAndWritesAUtf8Csv)
{
    const QByteArray script = QStringLiteral(
        "var T: TMemStore;\r\n"
        "LogAdd('Grüße ' || Length('Grüße'));\r\n"
        "LogAdd('Łódź → 東京');\r\n"
        "T := TMemStore.Create; T.AddColumn('Stadt'); T.AddColumn('Straße');\r\n"
        "T.AddRow(['Köln', 'Domkloster \"4\"']); T.AddRow(['Łódź', 'Piotrkowska, 1']); T.AddRow(['東京', '€ 5']);\r\n"
        "T.SaveAsCSV('cities.csv');\r\n").toUtf8();
    const QStringList lines = runJob(environment(QStringLiteral("C.UTF-8")), script);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Gr\u00FC\u00DFe 5"), QStringLiteral("\u0141\u00F3d\u017A \u2192 \u6771\u4EAC")}));
    // The run log is UTF-8 as the locale writes it: without a mark.
    EXPECT_FALSE(m_logBytes.startsWith(utf8Mark));
    EXPECT_TRUE(m_logBytes.contains(QStringLiteral("Gr\u00FC\u00DFe 5").toUtf8()));

    const QByteArray csv = testsupport::readAll(file("cities.csv"));
    EXPECT_FALSE(csv.startsWith(utf8Mark));
    QProcess python;
    python.setWorkingDirectory(m_work.path());
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open('cities.csv', encoding='utf-8', newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n")});
    ASSERT_TRUE(python.waitForFinished(60000));
    if (python.error() == QProcess::FailedToStart)
        GTEST_SKIP() << "python3 is not at hand";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral(R"([["Stadt", "Stra\u00dfe"], ["K\u00f6ln", "Domkloster \"4\""], )"
                             R"(["\u0141\u00f3d\u017a", "Piotrkowska, 1"], ["\u6771\u4eac", "\u20ac 5"]])"));
}

// The readers and writers of the script libraries under a UTF-8 and a Latin-1 locale:
// a Windows-1252 file is never read as UTF-8 nor a UTF-8 file as Windows-1252.
TEST_F(QuelvarTextEncodingsRun, ScriptLibrariesReadAndWriteByTheLocale)
{
    struct Locale
    {
        const char *name;
        QProcessEnvironment env;
        QByteArray written; // "Köln" as an ANSI write gives it
        bool logMarked;     // whether the run log starts with a byte-order mark
    };
    std::vector<Locale> locales{{"UTF-8", environment(QStringLiteral("C.UTF-8")), QByteArray("K\xC3\xB6ln"), false}};
    const QProcessEnvironment latin1 = latin1Environment();
    if (!latin1.isEmpty())
        locales.push_back({"Latin-1", latin1, QByteArray("K\xF6ln"), true});
    else
        ADD_FAILURE() << "no Latin-1 locale could be made: only the UTF-8 locale was tried";

    for (const Locale &locale : locales) {
        SCOPED_TRACE(locale.name);
        QStringList expected;
        for (const Sample &s : samples) {
            m_work.write(QString::fromLatin1(s.name) + QStringLiteral(".txt"), encodeSample(s, cologne + "\r\n"));
            m_work.write(QString::fromLatin1(s.name) + QStringLiteral(".ini"),
                         encodeSample(s, QStringLiteral("[S]\r\nk=") + cologne + "\r\n"));
            for (const char *reader : {"LoadString", "StringList", "StringBuilder", "PLSQLParser", "MemStore", "IniFile"})
                expected << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(s.name), QString::fromLatin1(reader), cologne);
        }
        EXPECT_EQ(runJob(locale.env, readersScript()), expected);

        // New files each time: an existing one keeps the encoding it has.
        for (const QString &name : QDir(m_work.path()).entryList({QStringLiteral("w_*")}, QDir::Files))
            QFile::remove(m_work.file(name));
        // Files a user had: appended to in their own encoding.
        m_work.write(QStringLiteral("a_cp1252.txt"), QByteArray("Z\xFCrich "));
        m_work.write(QStringLiteral("a_utf8.txt"), QByteArray("Z\xC3\xBCrich "));
        EXPECT_EQ(runJob(locale.env, QByteArray(WritersScript)), QStringList{QStringLiteral("written")});
        for (const char *name : {"w_savestring.txt", "w_savestring_ansi.txt", "w_stringlist.txt", "w_stringbuilder.txt",
                                 "w_plsqlparser.txt", "w_memstore.csv", "w_inifile.ini"}) {
            const QByteArray written = testsupport::readAll(file(name));
            EXPECT_TRUE(written.contains(locale.written) && !written.startsWith(utf8Mark)) << name << ": "
                                                                                            << written.toHex().toStdString();
        }
        EXPECT_EQ(testsupport::readAll(file("a_cp1252.txt")), QByteArray("Z\xFCrich K\xF6ln"));
        EXPECT_EQ(testsupport::readAll(file("a_utf8.txt")), QByteArray("Z\xC3\xBCrich K\xC3\xB6ln"));
        // One encoding for the run log, whatever it holds.
        EXPECT_EQ(m_logBytes.startsWith(utf8Mark), locale.logMarked);
    }
}
