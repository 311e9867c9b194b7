// The library framework and the System, Internal and Logging & Error Handling
// libraries, through scripts run by a module.
#include "runtime_test_support.h"

#include "core/system/registry.h"
#include "core/system/systemexception.h"
#include "core/tasks/digests.h"
#include "script/runtime/libraries/internallibrary.h"
#include "script/runtime/libraries/logginglibrary.h"
#include "shell/startup/exitcode.h"

#include <QFileInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QSet>

#include <cstdlib>
#include <optional>

using runtimetest::ScriptModuleTest;
using runtimetest::errorLine;
using runtimetest::noneLine;

namespace runtimetestenums {
// Gives the namespace a meta-object, without which QMetaEnum::fromType could not describe
// enumerations declared outside a class. The moc output included further down defines it.
Q_NAMESPACE
enum TSample { smpFirst, smpSecond, smpThird };
Q_ENUM_NS(TSample)
enum TSampleFlag { sfOne = 1, sfTwo = 2 };
// Registered as flags, not as a plain enumeration, to provide the kind of type that
// ExposeEnumeration turns down.
Q_DECLARE_FLAGS(TSampleFlags, TSampleFlag)
Q_FLAG_NS(TSampleFlags)
} // namespace runtimetestenums

namespace {

// A library that exposes what a test asks for.
class ProbeLibrary : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    // Only names the unit and registers no elements, so whatever a lookup finds under this library
    // was exposed by the test itself.
    void Init() override { SetScriptUnitName(QStringLiteral("Probe")); }

    using TScriptFunctionsUnit::ExposeConstant;
    using TScriptFunctionsUnit::ExposeFunction;
    using TScriptFunctionsUnit::ExposeParam;
    using TScriptFunctionsUnit::ExposeEnumeration;
    using TScriptFunctionsUnit::ExposeInternalFunction;
};

} // namespace

TEST_F(ScriptModuleTest, TheLibrariesFillTheirSlotsAndMapTheirElements)
{
    const auto &libraries = m_module->Libraries();
    // Stops the test on a wrong size, because the loop and the fixed indexes below rely on 22
    // entries.
    ASSERT_EQ(libraries.size(), 22u);
    // Every slot holds its library.
    const QSet<int> empty{};
    // The index is the link between the two tables: the library at position i must carry the unit
    // name of slot i. SCOPED_TRACE adds i to a failure message, which otherwise would not tell the
    // slot.
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QString::fromLatin1(ScriptLibrarySlots().at(size_t(i)).unitName).isEmpty(), false);
        if (!empty.contains(i)) {
            ASSERT_NE(libraries.at(size_t(i)), nullptr);
            EXPECT_EQ(libraries.at(size_t(i))->ScriptUnitName(), QString::fromLatin1(ScriptLibrarySlots().at(size_t(i)).unitName));
        } else {
            EXPECT_EQ(libraries.at(size_t(i)), nullptr);
        }
    }
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    EXPECT_EQ(unit.name().toStdString(), "zemu");
    // Owners are compared as pointers, so an element registered by the wrong library fails even if
    // its name resolves. This also fixes the positions 0, 8 and 12 used here.
    EXPECT_EQ(unit.FunctionOwner(QStringLiteral("GetTickCount")), libraries.at(0).get());
    EXPECT_EQ(unit.FunctionOwner(QStringLiteral("SetExitCode")), libraries.at(8).get());
    EXPECT_EQ(unit.FunctionOwner(QStringLiteral("LogAdd")), libraries.at(12).get());
    EXPECT_EQ(unit.ConstantOwner(QStringLiteral("C_QUELVARDIR")), libraries.at(8).get());
    EXPECT_EQ(unit.EnumerationOwner(QStringLiteral("TLogType")), libraries.at(12).get());
    EXPECT_EQ(unit.EnumerationOwner(QStringLiteral("TErrorMessageDetail")), libraries.at(12).get());
    // every registered function is mapped, each overload of LogAdd among them
    EXPECT_EQ(unit.FunctionMap.size(), qsizetype(unit.functions().size()));
    int logAdds = 0;
    for (const script::HostFunction &f : unit.functions())
        logAdds += f.name == QLatin1String("LogAdd") && f.overloaded ? 1 : 0;
    EXPECT_EQ(logAdds, 4);
}

TEST_F(ScriptModuleTest, ExposeRefusesWhatScriptsCannotUse)
{
    // The probe works on the fixture's own module, so what it exposes appears in
    // m_module->ScriptUnit(), where the owner lookups below search for it.
    ProbeLibrary probe(*m_module);
    runtimetest::expectRaises<SystemException>([&] { probe.ExposeConstant(QString(), 1); }, QStringLiteral("invalid constant name!"));
    // A valid flags type and an invalid QMetaEnum are told apart by their messages; the
    // default-constructed one in the next check describes no enumeration at all.
    runtimetest::expectRaises<SystemException>([&] { probe.ExposeEnumeration(QMetaEnum::fromType<runtimetestenums::TSampleFlags>()); },
                              QStringLiteral("not supported!"));
    runtimetest::expectRaises<SystemException>([&] { probe.ExposeEnumeration(QMetaEnum()); }, QStringLiteral("unknown enumeration type!"));

    const script::HostEnumeration &e = probe.ExposeEnumeration(QMetaEnum::fromType<runtimetestenums::TSample>());
    EXPECT_EQ(e.name.toStdString(), "TSample");
    ASSERT_EQ(e.elements.size(), 3);
    EXPECT_EQ(e.elements.at(2).name.toStdString(), "smpThird");
    EXPECT_EQ(e.elements.at(2).value, 2);
    EXPECT_EQ(m_module->ScriptUnit().EnumerationOwner(QStringLiteral("TSample")), &probe);

    // The function is stored under its name with the prefix n____x, and the owner is found by that
    // full name. It has no handler, so the returned entry is a declaration without code to call.
    const script::HostFunction &internal = probe.ExposeInternalFunction(QStringLiteral("Copy"), QStringLiteral("string"));
    EXPECT_EQ(internal.name.toStdString(), "n____xCopy");
    EXPECT_FALSE(bool(internal.handler));
    EXPECT_EQ(m_module->ScriptUnit().FunctionOwner(QStringLiteral("n____xCopy")), &probe);
}

TEST_F(ScriptModuleTest, ArrayOfConstArgumentsArriveAsOneValueEach)
{
    ProbeLibrary probe(*m_module);
    // The result starts with the number of values, which keeps an empty array ("0:") distinct from
    // one holding a single empty text ("1:"). True arrives as a boolean QVariant, whose text is
    // "true", not the -1 that LogAdd writes.
    probe.ExposeParam(probe.ExposeFunction(QStringLiteral("Joined"), QStringLiteral("string"), [](script::HostCall &call) {
        const QVariantList values = TScriptFunctionsUnit::ConvertArrayOfConstParam(call, QStringLiteral("Args"));
        QStringList texts;
        for (const QVariant &value : values)
            texts.append(value.toString());
        call.setResult(QString::number(values.size()) + QLatin1Char(':') + texts.join(QLatin1Char(',')));
    }), QStringLiteral("Args"), QStringLiteral("array of const"));
    ASSERT_TRUE(run(QStringLiteral("LogAdd(Joined([])); LogAdd(Joined([1, 'a', True]));")));
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("0:")), noneLine(QStringLiteral("3:1,a,true"))}));
}

TEST_F(ScriptModuleTest, AliasesJoinsAndNullsBehaveAsScriptsExpect)
{
    // The operator || joins texts even between two numbers, so 1 || 2 gives 12 and the chain of
    // three gives 123. Null turns into 0 for an integer and into an empty text for a string; the
    // brackets make that empty text visible in the log.
    ASSERT_TRUE(run(QStringLiteral(
        "var n: number := 7; var s: varchar2 := 'a';\r\n"
        "LogAdd('x' || n);\r\nLogAdd(n || 'x');\r\nLogAdd(1 || 2);\r\nLogAdd(1 || 2 || 3, LogInfo);\r\n"
        "var v: variant := Null; var i: integer := v; var t: string := v;\r\n"
        "LogAdd(i); LogAdd('[' + t + ']');\r\n")));
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("x7")), noneLine(QStringLiteral("7x")), noneLine(QStringLiteral("12")),
                                          QStringLiteral(" [Info]    123"), noneLine(QStringLiteral("0")), noneLine(QStringLiteral("[]"))}));
}

TEST_F(ScriptModuleTest, LogAddWritesEachKindOfValue)
{
    // Booleans are logged as numbers, -1 for True and 0 for False. The expected text of 1.5 is
    // built with the default QLocale, so the test also passes where the decimal sign is a comma.
    ASSERT_TRUE(run(QStringLiteral(
        "LogAdd('text'); LogAdd(True); LogAdd(False, LogWarning); LogAdd(1.5); LogAdd(42, LogError);\r\n")));
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("text")), noneLine(QStringLiteral("-1")),
                                          QStringLiteral(" [Warning] 0"), noneLine(QLocale().toString(1.5)),
                                          errorLine(QStringLiteral("42"))}));
}

TEST_F(ScriptModuleTest, GetErrorTellsTheHandledErrorAtEachLevel)
{
    // The detailed error text names the module by the last part of this path, job.p2s, without its
    // folder.
    m_module->SetFilename(m_files.file(QStringLiteral("job.p2s")));
    ASSERT_TRUE(run(QStringLiteral(
        "LogAdd(GetError); LogAdd(GetErrorCode);\r\n"
        "try\r\n"
        "  RaiseException('boom', 42);\r\n"
        "except\r\n"
        "  LogAdd(GetErrorCode); LogAdd(SQLCODE); LogAdd(GetError(ErrPlain)); LogAdd(GetError); LogAdd(SQLERRM);\r\n"
        "  LogAdd(GetError(ErrDetailed)); LogAddError;\r\n"
        "end;\r\n"
        "try RaiseException('plain'); except LogAdd(GetErrorCode); end;\r\n"
        "try Raise_Application_Error(20001, 'app'); except LogAdd(SQLCODE); LogAdd(SQLERRM); end;\r\n"
        "try raise Exception.Create('native'); except LogAdd(GetErrorCode); end;\r\n")));
    const QString normal = QStringLiteral("[UserdefinedException] boom(lin:3|col:3)");
    // GetError without an argument and SQLERRM both give the normal text, and LogAddError logs the
    // same text as an error. The detailed form takes three log lines, of which the second and
    // third start with 19 spaces in place of the usual line start. An exception raised without a
    // code reports 0.
    EXPECT_EQ(scriptLines(),
              (QStringList{noneLine(OutOfExceptionScopeText), noneLine(QStringLiteral("0")), noneLine(QStringLiteral("42")),
                           noneLine(QStringLiteral("42")), noneLine(QStringLiteral("boom")), noneLine(normal), noneLine(normal),
                           noneLine(QStringLiteral("┌┤Exception [UserdefinedException] - boom")),
                           QString(19, QLatin1Char(' ')) + QStringLiteral("│ Raised at [lin:3|col:3] in module [job.p2s]"),
                           QString(19, QLatin1Char(' ')) + QStringLiteral("╘══► Code:[RaiseException('boom', 42);]"),
                           errorLine(normal), noneLine(QStringLiteral("0")), noneLine(QStringLiteral("20001")),
                           noneLine(QStringLiteral("[UserdefinedException] app(lin:9|col:5)")), noneLine(QStringLiteral("0"))}));
}

TEST_F(ScriptModuleTest, InternalElementsTellAboutTheRunAndSetTheExitCode)
{
    // The requested exit code lives outside the module and would survive it, so it is cleared
    // before the script runs and again once it has been checked.
    ResetExitCodes();
    m_module->SetFilename(m_files.file(QStringLiteral("named.p2s")));
    ASSERT_TRUE(run(QStringLiteral(
        "LogAdd(GetScriptName); LogAdd(GetQuelvarVersionInfo); LogAdd(GetExecutionTime >= 0); LogAdd(C_QUELVARDIR <> '');\r\n"
        "try API_DeveloperCompare('a', 'b'); except LogAdd(GetError(ErrPlain)); end;\r\n"
        "try API_DeveloperReport('a'); except LogAdd(GetError(ErrPlain)); end;\r\n"
        "SetExitCode(9);\r\n")));
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(m_files.file(QStringLiteral("named.p2s"))), noneLine(QStringLiteral("Quelvar")),
                                          noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("-1")),
                                          noneLine(NotYetImplementedText), noneLine(NotYetImplementedText)}));
    EXPECT_EQ(RequestedExitCode(), std::optional<int>(9));
    ResetExitCodes();
    // The retired procedures warn that they are deprecated.
    m_module->SetScript(QStringLiteral("API_DeveloperReport('a');"));
    // Compiling is enough to get the warning, and it still succeeds with one. The entries are
    // searched for the text, so other messages may stand beside it.
    EXPECT_TRUE(m_module->Compile());
    bool warned = false;
    for (const TCompileErrorEntry &entry : m_module->CompileErrors())
        warned = warned || (entry.MessageType() == smWarning && entry.Error().contains(QStringLiteral("use DeveloperReport() instead.")));
    EXPECT_TRUE(warned);
}

TEST_F(ScriptModuleTest, SystemDigestsEnvironmentAndRegistry)
{
    const QString file = m_files.write(QStringLiteral("data.bin"), QByteArray("The quick brown fox"));
    const QString path = QStringLiteral("\\\\HKEY_CURRENT_USER\\Software\\Test\\Value");
    qunsetenv("QUELVAR_SURELY_UNSET");
    // The order checks each registry state in turn: the key is absent (0), deleting an absent key
    // raises nothing, the written value is read back, and after the last delete the default 'gone'
    // is returned. That delete also lets the next run start without the key. Both paths go in
    // through one arg call, so a percent sign in the first is not taken for a placeholder.
    ASSERT_TRUE(run(QStringLiteral(
        "LogAdd(MD5String('abc')); LogAdd(MD5String('abc', 'pw')); LogAdd(CRC32('%1')); LogAdd(MD5('%1'));\r\n"
        "LogAdd('[' + EnvironmentString('QUELVAR_SURELY_UNSET') + ']'); LogAdd(GetUserName <> '');\r\n"
        "LogAdd(RegistryKeyExists('%2')); RegistryDeleteKey('%2');\r\n"
        "RegistryWriteKey('%2', 'stored'); LogAdd(RegistryReadKey('%2')); LogAdd(RegistryKeyExists('%2'));\r\n"
        "RegistryDeleteKey('%2'); LogAdd(RegistryReadKey('%2', 'gone')); LogAdd(GetTickCount >= 0);\r\n")
                        .arg(file, path)));
    // The first digest is written out, which pins the algorithm and the upper-case form. The
    // others are compared with the application's own functions, which shows that scripts get the
    // same results from them.
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("900150983CD24FB0D6963F7D28E17F72")),
                                          noneLine(TextMD5(QStringLiteral("abc"), QStringLiteral("pw"))),
                                          noneLine(QString::number(FileCRC32(file))), noneLine(FileMD5(file)),
                                          noneLine(QStringLiteral("[]")), noneLine(QStringLiteral("-1")),
                                          noneLine(QStringLiteral("0")), noneLine(QStringLiteral("stored")),
                                          noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("gone")),
                                          noneLine(QStringLiteral("-1"))}));
}

TEST_F(ScriptModuleTest, CRC32IsNeverNegative)
{
    // Bytes found so that their CRC has the top bit set.
    QByteArray bytes;
    // Each pass overwrites high.bin with the next number as text, starting from an empty file. The
    // condition writes and measures in one step, so when the loop ends the file holds exactly the
    // bytes whose CRC is at least 0x80000000.
    for (int i = 0; FileCRC32(m_files.write(QStringLiteral("high.bin"), bytes)) < 0x80000000u; ++i)
        bytes = QByteArray::number(i);
    // 2147483647 is the largest signed 32-bit value. A CRC squeezed into that type would turn
    // negative here and log 0 instead of -1.
    ASSERT_TRUE(run(QStringLiteral("LogAdd(CRC32('%1') > 2147483647);").arg(m_files.file(QStringLiteral("high.bin")))));
    EXPECT_EQ(scriptLines(), QStringList{noneLine(QStringLiteral("-1"))});
}

TEST_F(ScriptModuleTest, HostRunsProgramsWithAndWithoutWaiting)
{
    const QString marker = m_files.file(QStringLiteral("started"));
    // With waiting, the result is the program's exit code, here 3. Without waiting, 0 only says
    // that the program was started. A program that cannot be started gives -1 either way.
    ASSERT_TRUE(run(QStringLiteral(
        "LogAdd(Host('sh -c \"exit 3\"', True, True));\r\n"
        "LogAdd(Host('/no/such/program', True));\r\n"
        "LogAdd(Host('/no/such/program arg', False));\r\n"
        "LogAdd(Host('touch \"%1\"', False));\r\n")
                        .arg(marker)));
    EXPECT_EQ(scriptLines(), (QStringList{noneLine(QStringLiteral("3")), noneLine(QStringLiteral("-1")),
                                          noneLine(QStringLiteral("-1")), noneLine(QStringLiteral("0"))}));
    // The last Host call returns before touch has finished, so the file is awaited; a direct check
    // could come too early.
    EXPECT_TRUE(runtimetest::processUntil([&] { return QFileInfo::exists(marker); }));
}

TEST_F(ScriptModuleTest, TheClipboardIsReachedThroughTheMainThread)
{
    ASSERT_TRUE(run(QStringLiteral("StringToClipboard('copied text'); LogAdd(ClipboardToString);")));
    EXPECT_EQ(scriptLines(), QStringList{noneLine(QStringLiteral("copied text"))});
}

#include "libraries_test.moc"

TEST_F(ScriptModuleTest, ExitCodesOutsideAByteAreRefused)
{
    const struct
    {
        const char *code;
        // Stays empty for a refused code: the request must not be recorded, not even cut down to a
        // byte, which would turn 256 into 0.
        std::optional<int> requested;
        // Null where the call succeeds and the script therefore logs nothing.
        const char *logged;
    } cases[] = {
        {"0", 0, nullptr},
        {"255", 255, nullptr},
        {"256", std::nullopt, "Exit code 256 is outside the range 0 to 255"},
        {"300", std::nullopt, "Exit code 300 is outside the range 0 to 255"},
        {"-1", std::nullopt, "Exit code -1 is outside the range 0 to 255"},
    };
    for (const auto &c : cases) {
        // Needed for every case: otherwise the 255 accepted before would still be there when 256
        // is refused, and the check for no request would fail.
        ResetExitCodes();
        // The script catches the refusal itself, so the run succeeds for every code and the
        // message can be read from the log.
        ASSERT_TRUE(run(QStringLiteral("try SetExitCode(%1); except LogAdd(GetError(ErrPlain)); end;").arg(QLatin1String(c.code))));
        EXPECT_EQ(RequestedExitCode(), c.requested) << c.code;
        EXPECT_EQ(scriptLines(), c.logged ? QStringList{noneLine(QString::fromLatin1(c.logged))} : QStringList()) << c.code;
    }
    ResetExitCodes();
}
