// What the text, file, conversion, date, variant and INI libraries register:
// the names scripts compile against, their defaults and marks.
#include "textlibraries_test_support.h"

#include "script/runtime/scriptfunctionsunit.h"

#include <QMap>
#include <QSet>

using textlibtest::q;
using textlibtest::TextLibrariesTest;

namespace {

// Overloads are numbered from 0 in the order they were registered. A number beyond the last
// overload gives nullptr, which the tests also use to prove that no further overload exists.
const script::HostFunction *findFunction(const TScriptGlobalUnit &unit, const QString &name, int overload = 0)
{
    for (const script::HostFunction &f : unit.functions()) {
        // The countdown runs only when the name matches, because && skips its right side
        // otherwise. With overload 1 the first match sees 1 and lowers it to 0, and the second
        // match is returned.
        if (f.name.compare(name, Qt::CaseInsensitive) == 0 && overload-- == 0)
            return &f;
    }
    return nullptr;
}

QVariant defaultOf(const script::HostFunction *f, const QString &param)
{
    for (const script::HostParam &p : f->params) {
        if (p.name == param)
            return p.hasDefault ? p.defaultValue : QVariant(QStringLiteral("<none>"));
    }
    return QStringLiteral("<no parameter>");
}

} // namespace

TEST_F(TextLibrariesTest, RegistrationsCarryTheirUnitsDefaultsAndMarks)
{
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    struct Owner
    {
        const char *element;
        const char *unitName;
    };
    // The last two rows look up names with the n____x prefix, since internal elements are
    // registered under the prefixed name and belong to a library like the others.
    for (const Owner &o : {Owner{"SubStr", "String Handling"}, Owner{"To_Char", "Conversion"},
                           Owner{"CreateCOMObject", "OLE/COM/COM+"}, Owner{"IncMonth", "Date/Time"},
                           Owner{"VarCast", "Variants"}, Owner{"FileCreate", "File Handling"},
                           Owner{"n____xFormat", "Conversion"}, Owner{"n____xVarToStr", "Variants"}}) {
        const TScriptFunctionsUnit *owner = unit.FunctionOwner(QString::fromLatin1(o.element));
        // An ASSERT ends the test here, because the next line would otherwise dereference a null
        // owner. The row's name in the message shows which lookup failed.
        ASSERT_NE(owner, nullptr) << o.element;
        EXPECT_EQ(owner->ScriptUnitName(), QString::fromLatin1(o.unitName)) << o.element;
    }
    EXPECT_EQ(unit.EnumerationOwner(QStringLiteral("TSaveEncodingMode"))->ScriptUnitName(), QStringLiteral("StringList"));
    EXPECT_EQ(unit.ConstantOwner(QStringLiteral("faAnyFile"))->ScriptUnitName(), QStringLiteral("File Handling"));

    struct Default
    {
        const char *function;
        const char *param;
        QVariant value;
    };
    for (const Default &d : {Default{"SubStr", "count", qint64(999999999)}, Default{"Instr", "n", qint64(1)},
                             Default{"Lpad", "c", QStringLiteral(" ")}, Default{"Rtrim", "c", QStringLiteral(" ")},
                             Default{"IndentBlock", "indentsize", qint64(2)}, Default{"NormalizeTabs", "tabsize", qint64(0)},
                             Default{"SaveString", "SaveMode", qint64(2)}, Default{"Replace", "ignorecase", false},
                             Default{"IncMonth", "NumberOfMonths", qint64(1)}, Default{"IncMilliSecond", "NumberOfMilliSeconds", qint64(1)},
                             Default{"RemoveDirectory", "ignorefile", false}, Default{"SubStr", "s", QStringLiteral("<none>")}}) {
        const script::HostFunction *f = findFunction(unit, QString::fromLatin1(d.function));
        ASSERT_NE(f, nullptr) << d.function;
        EXPECT_EQ(defaultOf(f, QString::fromLatin1(d.param)), d.value) << d.function << " " << d.param;
    }
    EXPECT_EQ(findFunction(unit, QStringLiteral("PLSQL_Replace"))->deprecated, QStringLiteral("use Replace_PLSQL_Word()"));
    // The var mode is what lets the function write the changed text back into the caller's
    // variable while it returns the number of replacements.
    EXPECT_EQ(findFunction(unit, QStringLiteral("Replace_PLSQL_word"))->params.first().mode, script::ParamMode::Var);
    // Overload numbers 0 to 2 must exist and carry the mark, and number 3 must not, so adding or
    // dropping a To_Char variant fails here.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(findFunction(unit, QStringLiteral("To_Char"), i)->overloaded) << i;
    EXPECT_EQ(findFunction(unit, QStringLiteral("To_Char"), 3), nullptr);
    // The two overloads differ in how they take the first parameter, and their order is fixed: the
    // const form comes first and the var form second.
    EXPECT_EQ(findFunction(unit, QStringLiteral("VarArrayValue"), 1)->params.first().mode, script::ParamMode::Var);
    EXPECT_EQ(findFunction(unit, QStringLiteral("VarArrayValue"), 0)->params.first().mode, script::ParamMode::Const);
    // The same length is checked through a script in the string library tests, so a change to this
    // constant has to be made in both places.
    EXPECT_EQ(unit.findConstant(QStringLiteral("C_PLSQL_DELIMITERS"))->value.toString().size(), 24);

    const script::HostClass *regex = unit.findClass(QStringLiteral("TRegExpr"));
    ASSERT_NE(regex, nullptr);
    // Create without an argument therefore means an empty pattern, which a script may pass but
    // which raises the Null Argument error once it is used.
    EXPECT_EQ(regex->findMethod(QStringLiteral("Create"))->params.first().defaultValue, QString());
    EXPECT_TRUE(regex->findMethod(QStringLiteral("Destroy"))->isOverride);
    EXPECT_EQ(regex->findMethod(QStringLiteral("_GetMatch"))->visibility, script::Visibility::Private);
    const script::HostClass *ini = unit.findClass(QStringLiteral("TIniFile"));
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->findMethod(QStringLiteral("ReadSubSections"))->params.last().defaultValue, false);
    EXPECT_EQ(ini->findMethod(QStringLiteral("ReadDateTime"))->params.last().type, QStringLiteral("float"));
    EXPECT_EQ(ini->findMethod(QStringLiteral("WriteFloat"))->params.last().type, QStringLiteral("tdatetime"));
    const script::HostClass *list = unit.findClass(QStringLiteral("TStringList"));
    ASSERT_NE(list, nullptr);
    // Scripts use three operators on a list: +=, -= and in.
    EXPECT_EQ(list->operators.size(), 3u);
    // Find reports the index through its last parameter, so that one has to be passed by
    // reference.
    EXPECT_EQ(list->findMethod(QStringLiteral("Find"))->params.last().mode, script::ParamMode::Var);

    // The engine's own routines each library lists for the workbench.
    QMap<QString, int> internals;
    // Counts the prefixed functions for each owning library. The [] operator creates a missing
    // entry as 0 before adding, so a library gets an entry only once a prefixed function of it
    // turns up.
    for (const script::HostFunction &f : unit.functions()) {
        if (f.name.startsWith(InternalElementPrefix))
            internals[unit.FunctionOwner(f.name)->ScriptUnitName()] += 1;
    }
    // These are exact counts, so registering or removing an internal function in one of these
    // libraries means changing its number here too. The constants are not included, as only
    // functions() is walked. A library without any entry would read as 0 and fail the same way.
    EXPECT_EQ(internals.value(QStringLiteral("Conversion")), 27);
    EXPECT_EQ(internals.value(QStringLiteral("String Handling")), 24);
    EXPECT_EQ(internals.value(QStringLiteral("Date/Time")), 15);
    EXPECT_EQ(internals.value(QStringLiteral("System")), 21);
    EXPECT_EQ(internals.value(QStringLiteral("Variants")), 9);
}

// Every element the libraries list for the engine to evaluate is callable from a
// script under its bare name; the table must name each of them.
TEST_F(TextLibrariesTest, EveryInternalElementIsCallable)
{
    struct Call
    {
        // The name without its prefix. It marks the row as covering that element, so it has to
        // match the registered name, though not in case.
        const char *element;
        const char *script;
        // One entry for each LogAdd the script reaches, in the order of the calls.
        QStringList expected;
    };
    // Some rows pin behaviour that is easy to break. RoundTo takes 2.5 to the even neighbour 2,
    // while SimpleRoundTo takes it to 3. Val on '12x' leaves 0 in the number and 3, the place of
    // the bad character, in the code. DayOfWeek counts from Sunday as 1, so Thursday 4 March 2021
    // gives 5. Dates are days since 30 December 1899 with the time as a fraction, so 44259.75 is
    // that Thursday at 18:00. FloatToStr shows 15 significant digits, which hides the rounding
    // error in the Power row.
    const QList<Call> calls = {
        {"FloatToStr", "LogAdd(FloatToStr(1.5));", {q("1.5")}},
        {"StrToFloat", "LogAdd(StrToFloat('2.5') * 2);", {q("5")}},
        {"HexToInt", "LogAdd(HexToInt('1F'));", {q("31")}},
        {"StrToInt", "LogAdd(StrToInt('-12') + 1);", {q("-11")}},
        {"StrToInt64", "LogAdd(StrToInt64('9000000000') + 1);", {q("9000000001")}},
        {"Val", "var n, c: integer; Val('12x', n, c); LogAdd(n); LogAdd(c);", {q("0"), q("3")}},
        {"Str", "var s: string; Str(-5, s); LogAdd(s);", {q("-5")}},
        {"Int", "LogAdd(FloatToStr(Int(-2.7)));", {q("-2")}},
        {"RoundTo", "LogAdd(FloatToStr(RoundTo(2.5, 0)));", {q("2")}},
        {"SimpleRoundTo", "LogAdd(FloatToStr(SimpleRoundTo(2.5, 0)));", {q("3")}},
        {"YearOf", "LogAdd(YearOf(EncodeDate(2021, 3, 4)));", {q("2021")}},
        {"MonthOf", "LogAdd(MonthOf(EncodeDate(2021, 3, 4)));", {q("3")}},
        {"DayOf", "LogAdd(DayOf(EncodeDate(2021, 3, 4)));", {q("4")}},
        {"DaysInMonth", "LogAdd(DaysInMonth(EncodeDate(2021, 2, 4)));", {q("28")}},
        {"WeekOf", "LogAdd(WeekOf(EncodeDate(2021, 1, 4)));", {q("1")}},
        {"DaysBetween", "LogAdd(DaysBetween(EncodeDate(2021, 3, 4), EncodeDate(2021, 3, 1)));", {q("3")}},
        {"VarIsStr", "LogAdd(VarIsStr('a')); LogAdd(VarIsStr(1));", {q("-1"), q("0")}},
        {"VarIsNumeric", "LogAdd(VarIsNumeric(1.5)); LogAdd(VarIsNumeric('1'));", {q("-1"), q("0")}},
        {"VarToStrDef", "LogAdd(VarToStrDef(Null, 'none'));", {q("none")}},
        {"varTypeMask", "LogAdd(varTypeMask); LogAdd(varArray); LogAdd(varByRef); LogAdd(MaxInt);", {q("4095"), q("8192"), q("16384"), q("2147483647")}},
        {"IntToStr", "LogAdd(IntToStr(42) + '!');", {q("42!")}},
        {"Format", "LogAdd(Format('%d-%s', [7, 'x']));", {q("7-x")}},
        {"DateToStr", "LogAdd(DateToStr(EncodeDate(2021, 3, 4)) <> '');", {q("-1")}},
        {"TimeToStr", "LogAdd(TimeToStr(EncodeTime(13, 5, 0, 0)) <> '');", {q("-1")}},
        {"DateTimeToStr", "LogAdd(DateTimeToStr(EncodeDate(2021, 3, 4)) <> '');", {q("-1")}},
        {"StrToDate", "LogAdd(FormatDateTime('yyyy-MM-dd', StrToDate('2021-03-04')));", {q("2021-03-04")}},
        {"StrToTime",
         "LogAdd(FormatDateTime('hh:mm', StrToTime('2021-03-04T10:20:30'))); LogAdd(FormatDateTime('hh:mm', StrToTime('07:05')));",
         {q("10:20"), q("07:05")}},
        {"StrToDateTime", "LogAdd(FormatDateTime('yyyy-MM-dd hh:mm', StrToDateTime('2021-03-04T10:20:30')));",
         {q("2021-03-04 10:20")}},
        {"FormatDateTime", "LogAdd(FormatDateTime('yyyy-MM-dd', EncodeDate(2020, 2, 29)));", {q("2020-02-29")}},
        {"Pred", "LogAdd(Pred(5));", {q("4")}},
        {"Succ", "LogAdd(Succ(5));", {q("6")}},
        {"High", "var a: array of integer; SetLength(a, 3); LogAdd(High(a));", {q("2")}},
        {"Low", "var a: array of integer; SetLength(a, 3); LogAdd(Low(a));", {q("0")}},
        {"Ord", "LogAdd(Ord('A'));", {q("65")}},
        {"Chr", "LogAdd(Chr(66));", {q("B")}},
        {"UpperCase", "LogAdd(UpperCase('aB'));", {q("AB")}},
        {"LowerCase", "LogAdd(LowerCase('aB'));", {q("ab")}},
        {"StringOfChar", "LogAdd(StringOfChar('x', 3) + '|' + StringOfChar('y', 0) + '|');", {q("xxx||")}},
        {"Trim", "LogAdd('[' + Trim('  a b ') + ']');", {q("[a b]")}},
        {"TrimLeft", "LogAdd('[' + TrimLeft('  a b ') + ']');", {q("[a b ]")}},
        {"TrimRight", "LogAdd('[' + TrimRight('  a b ') + ']');", {q("[  a b]")}},
        {"Now", "LogAdd(Now > EncodeDate(2020, 1, 1));", {q("-1")}},
        {"DayOfWeek", "LogAdd(DayOfWeek(EncodeDate(2021, 3, 4))); LogAdd(DayOfWeek(EncodeDate(2021, 3, 7)));",
         {q("5"), q("1")}},
        {"IsLeapYear", "LogAdd(IsLeapYear(2000)); LogAdd(IsLeapYear(1900)); LogAdd(IsLeapYear(2024));",
         {q("-1"), q("0"), q("-1")}},
        {"EncodeDate", "LogAdd(FloatToStr(EncodeDate(2021, 3, 4))); LogAdd(FloatToStr(EncodeDate(1899, 12, 30)));", {q("44259"), q("0")}},
        {"EncodeTime", "LogAdd(FloatToStr(EncodeTime(12, 0, 0, 0))); LogAdd(FloatToStr(EncodeTime(18, 0, 0, 0)));", {q("0.5"), q("0.75")}},
        {"DecodeDate", "var y, m, d: integer; DecodeDate(44259.75, y, m, d); LogAdd(Format('%d-%d-%d', [y, m, d]));",
         {q("2021-3-4")}},
        {"DecodeTime",
         "var h, n, s, ms: integer; DecodeTime(44259.75, h, n, s, ms); LogAdd(Format('%d:%d:%d.%d', [h, n, s, ms]));",
         {q("18:0:0.0")}},
        {"VarClear", "var v: variant; v := 5; VarClear(v); LogAdd(VarIsEmpty(v));", {q("-1")}},
        {"VarIsEmpty", "var v: variant; LogAdd(VarIsEmpty(v)); v := 0; LogAdd(VarIsEmpty(v));", {q("-1"), q("0")}},
        {"VarIsNull", "LogAdd(VarIsNull(Null)); LogAdd(VarIsNull(Unassigned));", {q("-1"), q("0")}},
        {"VarAsType", "LogAdd(VarAsType('12', varInteger) + 1); LogAdd(VarType(VarAsType('2', varDouble)));",
         {q("13"), q("5")}},
        {"VarType", "LogAdd(VarType(Null)); LogAdd(VarType('s'));", {q("1"), q("256")}},
        {"VarToStr", "LogAdd('[' + VarToStr(Null) + VarToStr(Unassigned) + ']' + VarToStr(7));", {q("[]7")}},
        {"Null", "var v: variant; v := Null; LogAdd(VarIsNull(v));", {q("-1")}},
        {"Unassigned", "var v: variant; v := 1; v := Unassigned; LogAdd(VarIsEmpty(v));", {q("-1")}},
        {"varEmpty", "LogAdd(varEmpty); LogAdd(varNull); LogAdd(varSmallint); LogAdd(varInteger);",
         {q("0"), q("1"), q("2"), q("3")}},
        {"varSingle", "LogAdd(varSingle); LogAdd(varDouble); LogAdd(varCurrency); LogAdd(varDate);",
         {q("4"), q("5"), q("6"), q("7")}},
        {"varOleStr", "LogAdd(varOleStr); LogAdd(varDispatch); LogAdd(varError); LogAdd(varBoolean);",
         {q("8"), q("9"), q("10"), q("11")}},
        {"varVariant", "LogAdd(varVariant); LogAdd(varUnknown); LogAdd(varShortInt); LogAdd(varByte);",
         {q("12"), q("13"), q("16"), q("17")}},
        {"varWord", "LogAdd(varWord); LogAdd(varLongWord); LogAdd(varInt64); LogAdd(varStrArg);",
         {q("18"), q("19"), q("20"), q("72")}},
        {"varString", "LogAdd(varString); LogAdd(varAny);", {q("256"), q("257")}},
        {"StrToIntDef", "LogAdd(StrToIntDef('x', 4) + StrToIntDef('$10', 0));", {q("20")}},
        {"StrToFloatDef", "LogAdd(FloatToStr(StrToFloatDef('x', 1.5)));", {q("1.5")}},
        {"StrToBool", "LogAdd(BoolToStr(StrToBool('true'), True));", {q("True")}},
        {"BoolToStr", "LogAdd(BoolToStr(False));", {q("0")}},
        {"FloatToStrF", "LogAdd(FloatToStrF(2.5, ffFixed, 15, 2) = FormatFloat('0.00', 2.5));", {q("-1")}},
        {"UpCase", "LogAdd(UpCase('a'));", {q("A")}},
        {"AnsiUpperCase", "LogAdd(AnsiUpperCase('a') + AnsiLowerCase('B'));", {q("Ab")}},
        {"AnsiLowerCase", "LogAdd(AnsiLowerCase('AB'));", {q("ab")}},
        {"QuotedStr", "LogAdd(QuotedStr('it''s'));", {q("'it''s'")}},
        {"ReverseString", "LogAdd(ReverseString('abc'));", {q("cba")}},
        {"IncludeTrailingPathDelimiter", "LogAdd(IncludeTrailingPathDelimiter('a'));", {q("a/")}},
        {"ExcludeTrailingPathDelimiter", "LogAdd(ExcludeTrailingPathDelimiter('a/'));", {q("a")}},
        {"LeftStr", "LogAdd(LeftStr('abc', 2) + RightStr('abc', 1));", {q("abc")}},
        {"RightStr", "LogAdd(RightStr('abc', 2));", {q("bc")}},
        {"DupeString", "LogAdd(DupeString('ab', 2));", {q("abab")}},
        {"MidStr", "LogAdd(MidStr('abcd', 2, 2));", {q("bc")}},
        {"StringReplace", "LogAdd(StringReplace('aXa', 'a', 'b', [rfReplaceAll]));", {q("bXb")}},
        {"PosEx", "LogAdd(PosEx('a', 'aba', 2));", {q("3")}},
        {"LastDelimiter", "LogAdd(LastDelimiter('/.', 'a/b.c'));", {q("4")}},
        {"CompareStr", "LogAdd(CompareStr('a', 'a'));", {q("0")}},
        {"AnsiCompareStr", "LogAdd(AnsiCompareStr('b', 'b'));", {q("0")}},
        {"AnsiCompareText", "LogAdd(AnsiCompareText('a', 'A'));", {q("0")}},
        {"AnsiSameText", "LogAdd(AnsiSameText('a', 'A'));", {q("-1")}},
        {"Date", "LogAdd(Date <= Now);", {q("-1")}},
        {"Time", "LogAdd(Time < 1);", {q("-1")}},
        {"Max", "LogAdd(Max(2, 5) + Min(2, 5));", {q("7")}},
        {"Min", "LogAdd(Min(3, 4));", {q("3")}},
        {"Sqr", "LogAdd(Sqr(4));", {q("16")}},
        {"Sign", "LogAdd(Sign(-2.5));", {q("-1")}},
        {"Power", "LogAdd(FloatToStr(Power(2, 0.5) * Power(2, 0.5)));", {q("2")}},
        {"Odd", "LogAdd(Odd(3));", {q("-1")}},
        {"Exp", "LogAdd(FloatToStr(Exp(0)));", {q("1")}},
        {"Ln", "LogAdd(FloatToStr(Ln(1)));", {q("0")}},
        {"Sin", "LogAdd(FloatToStr(Sin(0)));", {q("0")}},
        {"Cos", "LogAdd(FloatToStr(Cos(0)));", {q("1")}},
        {"Tan", "LogAdd(FloatToStr(Tan(0)));", {q("0")}},
        {"ArcTan", "LogAdd(FloatToStr(ArcTan(0)));", {q("0")}},
        {"Pi", "LogAdd(FloatToStr(Pi));", {q("3.14159265358979")}},
        {"Ceil", "LogAdd(Ceil(1.2) + Floor(1.8));", {q("3")}},
        {"Floor", "LogAdd(Floor(-1.5));", {q("-2")}},
        {"SizeOf", "LogAdd(SizeOf(Integer));", {q("4")}},
        {"FreeAndNil", "var L := TStringList.Create; FreeAndNil(L); LogAdd(L = nil);", {q("-1")}},
        {"Halt", "LogAdd('before'); Halt; LogAdd('after');", {q("before")}},
    };
    QSet<QString> covered;
    for (const Call &c : calls) {
        // The rows whose result depends on the clock or on the locale log a comparison instead of
        // the value, so the expected text stays the same on any day and machine.
        const QStringList got = output(q(c.script));
        // EXPECT lets the remaining rows run after a failure, and the message adds the element and
        // the lines actually logged.
        EXPECT_EQ(got, c.expected) << c.element << "\n got: " << got.join(QLatin1Char('|')).toStdString();
        // a script names its element in any case; the constants' rows name further constants
        const QString script = q(c.script).toLower();
        // Both sides are lowered before they go into the set, because script names ignore case and
        // QSet compares exactly.
        covered.insert(q(c.element).toLower());
        // One row may log several constants, such as varEmpty, varNull, varSmallint and
        // varInteger, although it names only the first as its element. Searching the script for
        // the others saves a row for each of them.
        for (const script::HostConstant &hc : m_module->ScriptUnit().constants()) {
            // The prefix n____x is six characters long, so mid(6) leaves the bare name. The cut
            // comes before the prefix test, but its result is used only if that test passes.
            const QString bare = hc.name.mid(6).toLower();
            // This is a plain substring search in the lowered script, so a constant also counts
            // when its name is part of a longer word.
            if (hc.name.startsWith(QStringLiteral("n____x")) && script.contains(bare))
                covered.insert(bare);
        }
    }
    const QString prefix = QStringLiteral("n____x");
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    // Functions get no such search: each one needs a row with its own name as the element, even if
    // another row already calls it. Min, for example, appears in the script for Max and still has
    // its own row.
    for (const script::HostFunction &f : unit.functions()) {
        if (f.name.startsWith(prefix)) {
            EXPECT_TRUE(covered.contains(f.name.mid(prefix.size()).toLower())) << f.name.toStdString();
        }
    }
    // A constant passes either through its own row or through the search above. As with the
    // functions, each missing name is reported by itself, so one run lists them all.
    for (const script::HostConstant &hc : unit.constants()) {
        if (hc.name.startsWith(prefix)) {
            EXPECT_TRUE(covered.contains(hc.name.mid(prefix.size()).toLower())) << hc.name.toStdString();
        }
    }
}

TEST_F(TextLibrariesTest, InternalDateAndVariantElementsRejectWhatTheyCannotHold)
{
    struct Failure
    {
        const char *statements;
        const char *message;
    };
    // Most rows go just past a limit: 29 February in a year that is not a leap year, month 13,
    // year 0, hour 24, minute 60 and millisecond 1000. The encoders must raise instead of carrying
    // the excess into the next unit. Hour 24, for instance, may not become midnight of the
    // following day. The last row asks for a variant type number that does not exist, which raises
    // the same exception class with a different message.
    for (const Failure &c : {Failure{"LogAdd(EncodeDate(2021, 2, 29));", "Invalid argument to date encode"},
                             Failure{"LogAdd(EncodeDate(2021, 13, 1));", "Invalid argument to date encode"},
                             Failure{"LogAdd(EncodeDate(0, 1, 1));", "Invalid argument to date encode"},
                             Failure{"LogAdd(EncodeTime(24, 0, 0, 0));", "Invalid argument to time encode"},
                             Failure{"LogAdd(EncodeTime(1, 60, 0, 0));", "Invalid argument to time encode"},
                             Failure{"LogAdd(EncodeTime(1, 0, 0, 1000));", "Invalid argument to time encode"},
                             Failure{"LogAdd(VarAsType(1, 9999));", "Invalid variant type conversion"}})
        expectScriptError(q(c.statements), QStringLiteral("EConvertError"), q(c.message));
    // The message repeats the refused text in quotes. It speaks of a date and time even though
    // only a time was asked for, which fits StrToTime also accepting a full timestamp in the table
    // of calls above.
    expectScriptError(q("LogAdd(StrToTime('no time'));"), QStringLiteral("EConvertError"),
                      q("'no time' is not a valid date and time"));
    // Here the type is known but the value doesn't fit it, and that raises EVariantError, not the
    // EConvertError used for an unknown type number. The message names Int64 as the target
    // although the script asked for varInteger.
    expectScriptError(q("LogAdd(VarAsType('x', varInteger));"), QStringLiteral("EVariantError"),
                      q("Could not convert variant of type (String) into type (Int64)"));
}
