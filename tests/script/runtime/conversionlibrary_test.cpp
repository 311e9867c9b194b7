// The Conversion, OLE/COM/COM+, Date/Time and Variants libraries through scripts.
#include "textlibraries_test_support.h"

#include "script/runtime/libraries/conversionlibrary.h"
#include "script/runtime/libraries/datetimelibrary.h"

#include <QLocale>

using textlibtest::TextLibrariesTest;
using textlibtest::q;

namespace {

// The process's default locale for one test.
class DefaultLocale
{
public:
    // The saved locale is read before this body runs, because members are initialised first. By
    // the time setDefault changes the default, m_saved already holds the old one.
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    // Guards nest: leaving an inner scope brings back the locale of the outer guard, and leaving
    // the outer one the locale the test started with. An early return or a fatal assertion
    // restores it too.
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    // A copy would restore the saved locale a second time, whenever it happened to be destroyed.
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    // A default-constructed QLocale is a copy of the current default, so this needs no
    // initialiser, and giving it the constructor's argument would lose the old default.
    QLocale m_saved;
};

} // namespace

// Pairs a script expression with the text it must log. A script Boolean logged directly appears as
// -1 or 0, as the IsNumber rows show, while To_Char(True) gives the word.
TEST_F(TextLibrariesTest, ConversionsOfNumbersTextsAndLists)
{
    // To_Char and FormatFloat take their decimal sign from the default locale, so it is pinned
    // here instead of depending on the machine.
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Several rows pin down edges. IntToHex(0) is an empty text, and -1 gives sixteen F digits,
    // the 64-bit two's complement. IsNumber looks at the characters and not at the value: '1-2'
    // passes, whereas a blank, a point or an empty text fails. In FormatFloat a section after the
    // semicolon serves negative numbers and replaces the minus sign, so -1.5 becomes (1.50).
    expectValues({
        {q("IntToHex(255)"), q("FF")},
        {q("IntToHex(0)"), q("")},
        {q("IntToHex(-1)"), q("FFFFFFFFFFFFFFFF")},
        {q("To_Char(True)"), q("True")},
        {q("To_Char(42)"), q("42")},
        {q("To_Char(1234567.25)"), q("1234567.25")},
        {q("To_Number('12')"), q("12")},
        {q("To_Number(' -7 ')"), q("-7")},
        {q("Ascii('')"), q("0")},
        {q("Ascii('AB')"), q("65")},
        {q("IsNumber('-12')"), q("-1")},
        {q("IsNumber('')"), q("0")},
        {q("IsNumber('1.5')"), q("0")},
        {q("IsNumber(' 1')"), q("0")},
        {q("IsNumber('1-2')"), q("-1")},
        {q("StringToList('a'#13#10'b').Count"), q("2")},
        {q("FormatFloat('0.00', 3.14159)"), q("3.14")},
        {q("FormatFloat('#,##0.0', 1234567.89)"), q("1,234,567.9")},
        {q("FormatFloat('0.##', 2.5)"), q("2.5")},
        {q("FormatFloat('000', -7)"), q("-007")},
        {q("FormatFloat('0.00;(0.00)', -1.5)"), q("(1.50)")},
        {q("FormatFloat('\"EUR \"0', 12)"), q("EUR 12")},
        {q("FormatDateTime('yyyy-MM-dd', To_Date('2021-03-04'))"), q("2021-03-04")},
    });
    {
        // Replaces the English locale until the end of this block. 2.25 has an exact binary form,
        // so the expected 2,3 shows that a half is rounded away from zero; rounding to even would
        // give 2,2.
        const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
        expectValues({{q("To_Char(0.5)"), q("0,5")}, {q("FormatFloat('0.0', 2.25)"), q("2,3")}});
    }
    // To_Number accepts surrounding blanks, as ' -7 ' above shows, but takes whole numbers: a
    // fraction is an error and is not cut off.
    expectScriptError(q("To_Number('1.5');"), q("EConvertError"), q("'1.5' is not a valid integer value"));
    expectScriptError(q("To_Date('no date');"), q("EConvertError"), q("'no date' is not a valid date and time"));
    // A program name already fails at the conversion to a GUID. The remote call below passes a
    // well-formed GUID and so gets as far as the platform's refusal.
    expectScriptError(q("CreateCOMObject('Word.Application');"), q("EConvertError"),
                      q("'Word.Application' is not a valid GUID value"));
    expectScriptError(q("CreateRemoteCOMObject('host', '{00020906-0000-0000-C000-000000000046}');"), q("EOleSysError"),
                      q("COM objects are not available on this platform"));
}

TEST_F(TextLibrariesTest, DateArithmeticKeepsTimeAndClampsMonthEnds)
{
    // The placeholder takes a date expression. The format goes down to milliseconds so that a time
    // lost or shifted by the arithmetic shows in the text. Capital MM is the month, and mm after
    // hh the minutes.
    const QString format = q("FormatDateTime('yyyy-MM-dd hh:mm:ss.zzz', %1)");
    // Where the target month is too short, the day is clamped and does not run over: 31 January
    // plus one month is 28 February, and 29 February 2020 plus one year is 28 February 2021. An
    // amount left out counts as 1. Units carry upwards, so 23:00 on 31 December plus two hours is
    // 01:00 on 1 January. CurrentDate has no fraction and CurrentTime no whole days.
    expectValues({
        {format.arg(q("IncMonth(StrToDateTime('2021-01-31T10:00:00'))")), q("2021-02-28 10:00:00.000")},
        {format.arg(q("IncMonth(StrToDateTime('2021-03-31'), -1)")), q("2021-02-28 00:00:00.000")},
        {format.arg(q("IncMonth(StrToDateTime('2021-11-30'), 3)")), q("2022-02-28 00:00:00.000")},
        {format.arg(q("IncYear(StrToDateTime('2020-02-29'))")), q("2021-02-28 00:00:00.000")},
        {format.arg(q("IncDay(StrToDateTime('2021-03-01T06:30:00'), -1)")), q("2021-02-28 06:30:00.000")},
        {format.arg(q("IncWeek(StrToDateTime('2021-12-30'))")), q("2022-01-06 00:00:00.000")},
        {format.arg(q("IncHour(StrToDateTime('2021-12-31T23:00:00'), 2)")), q("2022-01-01 01:00:00.000")},
        {format.arg(q("IncMinute(StrToDateTime('2021-01-01'), -1)")), q("2020-12-31 23:59:00.000")},
        {format.arg(q("IncSecond(StrToDateTime('2021-01-01'), 90)")), q("2021-01-01 00:01:30.000")},
        {format.arg(q("IncMilliSecond(StrToDateTime('2021-01-01'), 1500)")), q("2021-01-01 00:00:01.500")},
        {q("Frac(CurrentDate)"), q("0")},
        {q("Trunc(CurrentTime)"), q("0")},
        {q("CurrentYear > 2000"), q("-1")},
        {q("Sysdate >= CurrentDate"), q("-1")},
    });
    // Both routines change d in place and use one half of their second argument. ReplaceTime keeps
    // 2021-05-01 and takes 15:30, ignoring 1999. ReplaceDate starts from that result, so it keeps
    // 15:30 and ignores the 01:00.
    expectOutputs({{q("var d: TDateTime; d := StrToDateTime('2021-05-01T10:00:00');\r\n"
                      "ReplaceTime(d, StrToDateTime('1999-01-01T15:30:00')); LogAdd(FormatDateTime('yyyy-MM-dd hh:mm', d));\r\n"
                      "ReplaceDate(d, StrToDateTime('2000-02-03T01:00:00')); LogAdd(FormatDateTime('yyyy-MM-dd hh:mm', d));"),
                    {q("2021-05-01 15:30"), q("2000-02-03 15:30")}}});
    // Whole days count from 30 December 1899, which makes 1 January 2021 day 44197, and noon adds
    // a half.
    EXPECT_EQ(DateTimeToValue(QDateTime(QDate(2021, 1, 1), QTime(12, 0))), 44197.5);
    // Before day 0 the fraction still counts forward from midnight, without regard to the sign: -1
    // is 29 December and .25 is 06:00. Plain arithmetic would read -1.25 as 18:00 on 28 December.
    EXPECT_EQ(DateTimeToValue(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(ValueToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST_F(TextLibrariesTest, VariantArraysAndCasts)
{
    // VarArrayValue reads with two arguments and writes with three. Three elements from VarArrayOf
    // give the bounds 0 to 2, and a plain 5 has 0 dimensions without an error. After the redim to
    // 4, element 2 still holds 7. In the last script the failed cast of 'x' leaves D at 12, the
    // value from the cast before it. A date variant plus 1 moves on by a day, from 2.5 to 3.5.
    expectOutputs({
        {q("var A: variant; A := VarArrayOf([1, 'a', True]);\r\n"
           "LogAdd(VarArrayLowBound(A, 1)); LogAdd(VarArrayHighBound(A, 1)); LogAdd(VarArrayDimCount(A));\r\n"
           "LogAdd(VarIsArray(A)); LogAdd(VarArrayDimCount(5)); LogAdd(VarIsArray(5));"),
         {q("0"), q("2"), q("1"), q("-1"), q("0"), q("0")}},
        {q("var A: variant; A := VarArrayCreate([1, 3], 3); VarArrayValue(A, 2, 7); LogAdd(VarArrayValue(A, 2));\r\n"
           "VarArrayRedim(A, 4); LogAdd(VarArrayHighBound(A, 1)); LogAdd(VarArrayValue(A, 2));\r\n"
           "LogAdd(VarArrayDimCount(VarArrayCreate([0, 1, 0, 2], 12)));"),
         {q("7"), q("4"), q("7"), q("2")}},
        {q("var D: variant; D := 5; VarCast(D, '12', 3); LogAdd(D + 1);\r\n"
           "try VarCast(D, 'x', 3); except LogAdd(GetError(ErrPlain)); end; LogAdd(D);\r\n"
           "VarCopy(D, 'c'); LogAdd(D); LogAdd(FormatDateTime('yyyy-MM-dd', VarToDateTime('2021-02-03')));\r\n"
           "LogAdd(VarToDateTime(VarFromDateTime(2.5)));\r\n"
           "D := VarFromDateTime(2.5); LogAdd(VarType(D)); LogAdd(D + 1); VarCast(D, 3, varDate); LogAdd(VarType(D));"),
         {q("13"), q("Could not convert variant of type (String) into type (Integer)"), q("12"), q("c"), q("2021-02-03"),
          q("2.5"), q("7"), q("3.5"), q("7")}},
    });
    expectScriptError(q("var A: variant; A := VarArrayCreate([1, 3], 3); LogAdd(VarArrayValue(A, 5));"),
                      q("EVariantBadIndexError"), q("Variant or safe array index out of bounds"));
    // Asking for a bound of a plain value raises, although VarArrayDimCount(5) above simply
    // answers 0.
    expectScriptError(q("VarArrayHighBound(1, 1);"), q("EVariantInvalidArgError"), q("Variant is not an array"));
    // Bounds come in pairs of low and high, so three numbers leave the last dimension without its
    // high bound.
    expectScriptError(q("VarArrayCreate([1, 2, 3], 3);"), q("EVariantInvalidArgError"), q("Invalid argument"));
}

TEST_F(TextLibrariesTest, VariantArraysStartWithTypedElementsAndRedimTheLastDimension)
{
    // Elements start with the zero value of their type: varInteger and varDouble give 0, and a
    // varString element is not Empty, whereas varVariant elements are. The brackets in the logged
    // text tell a 0 from an empty text. In the two-dimensional array the redim to 4 leaves the
    // first high bound at 1 and moves the second from 2 to 4.
    expectOutputs({
        {q("var A: variant; A := VarArrayCreate([1, 3], varInteger);\r\n"
           "LogAdd('[' + VarToStr(VarArrayValue(A, 1)) + ']'); LogAdd(VarIsEmpty(VarArrayValue(A, 3)));"),
         {q("[0]"), q("0")}},
        {q("var A: variant; A := VarArrayCreate([0, 1], varDouble); LogAdd('[' + VarToStr(VarArrayValue(A, 1)) + ']');"),
         {q("[0]")}},
        {q("var A: variant; A := VarArrayCreate([0, 1], varString); LogAdd(VarIsEmpty(VarArrayValue(A, 0)));"), {q("0")}},
        {q("var A: variant; A := VarArrayCreate([0, 1], varVariant); LogAdd(VarIsEmpty(VarArrayValue(A, 0)));"), {q("-1")}},
        {q("var A: variant; A := VarArrayCreate([0, 1, 0, 2], varInteger); VarArrayRedim(A, 4);\r\n"
           "LogAdd(VarArrayHighBound(A, 1)); LogAdd(VarArrayHighBound(A, 2));"),
         {q("1"), q("4")}},
    });
}

TEST_F(TextLibrariesTest, VariantArraysKeepTheLowBoundTheyWereCreatedWith)
{
    // The loop over 5 to 7 stores 50, 60 and 70, hence 180. Redim to 0 with a low bound of 1 is
    // allowed and leaves no elements, since the high bound may lie one below the low one. B[2][11]
    // and B[1, 10] show that both ways of writing two indexes reach the same array: 5 + 6 gives
    // 11. Writing 'c' through C leaves A[1] at 'a', so assignment copies the array.
    expectOutputs({
        // The bounds as created, for either kind of element.
        {q("var A: variant; A := VarArrayCreate([1, 3], varVariant);\r\n"
           "LogAdd(VarArrayLowBound(A, 1)); LogAdd(VarArrayHighBound(A, 1)); LogAdd(VarArrayDimCount(A));\r\n"
           "LogAdd(VarIsArray(A)); LogAdd(VarType(A));"),
         {q("1"), q("3"), q("1"), q("-1"), q("8204")}},
        {q("var A: variant; A := VarArrayCreate([-2, 2], varInteger);\r\n"
           "LogAdd(VarArrayLowBound(A, 1)); LogAdd(VarArrayHighBound(A, 1)); LogAdd(A[-2] + A[2]);"),
         {q("-2"), q("2"), q("0")}},
        // Indexes count from the low bound, by brackets and by VarArrayValue alike.
        {q("var A: variant; A := VarArrayCreate([1, 3], varVariant);\r\n"
           "A[1] := 'one'; A[3] := 'three'; VarArrayValue(A, 2, 'two');\r\n"
           "LogAdd(A[1]); LogAdd(VarArrayValue(A, 2)); LogAdd(A[3]); LogAdd(VarIsEmpty(VarArrayValue(A, 1)));"),
         {q("one"), q("two"), q("three"), q("0")}},
        {q("var A: variant; var i, sum: integer; A := VarArrayCreate([5, 7], varInteger);\r\n"
           "for i := VarArrayLowBound(A, 1) to VarArrayHighBound(A, 1) do A[i] := i * 10;\r\n"
           "for i := 5 to 7 do sum := sum + A[i]; LogAdd(sum);"),
         {q("180")}},
        // Redim moves the high bound and keeps the low bound and the elements.
        {q("var A: variant; A := VarArrayCreate([1, 3], varInteger); A[2] := 7; A[3] := 8;\r\n"
           "VarArrayRedim(A, 5); LogAdd(VarArrayLowBound(A, 1)); LogAdd(VarArrayHighBound(A, 1)); LogAdd(A[2]);\r\n"
           "A[5] := 9; LogAdd(A[5]); VarArrayRedim(A, 2); LogAdd(VarArrayHighBound(A, 1)); LogAdd(A[2]);\r\n"
           "VarArrayRedim(A, 0); LogAdd(VarArrayHighBound(A, 1));"),
         {q("1"), q("5"), q("7"), q("9"), q("2"), q("7"), q("0")}},
        // Every dimension keeps its own bounds; redim moves the last one's.
        {q("var B: variant; B := VarArrayCreate([1, 2, 10, 12], varInteger);\r\n"
           "LogAdd(VarArrayLowBound(B, 1)); LogAdd(VarArrayHighBound(B, 1));\r\n"
           "LogAdd(VarArrayLowBound(B, 2)); LogAdd(VarArrayHighBound(B, 2)); LogAdd(B[2][12]);\r\n"
           "B[2][11] := 5; B[1, 10] := 6; LogAdd(B[2, 11] + B[1][10]);\r\n"
           "VarArrayRedim(B, 14); LogAdd(VarArrayHighBound(B, 1)); LogAdd(VarArrayLowBound(B, 2));\r\n"
           "LogAdd(VarArrayHighBound(B, 2)); LogAdd(VarArrayLowBound(B[2], 1)); LogAdd(B[2][11]);"),
         {q("1"), q("2"), q("10"), q("12"), q("0"), q("11"), q("2"), q("10"), q("14"), q("10"), q("5")}},
        // Copies, references and parameters keep the bounds; a copy is its own.
        {q("function First(V: variant): variant; begin Result := V[VarArrayLowBound(V, 1)]; end;\r\n"
           "var A, C, R, D: variant; A := VarArrayCreate([1, 2], varVariant); A[1] := 'a';\r\n"
           "C := A; C[1] := 'c'; R := VarArrayRef(A); VarCopy(D, A);\r\n"
           "LogAdd(A[1]); LogAdd(C[1]); LogAdd(VarArrayLowBound(R, 1)); LogAdd(R[1]);\r\n"
           "LogAdd(VarArrayHighBound(D, 1)); LogAdd(First(A));"),
         {q("a"), q("c"), q("1"), q("a"), q("2"), q("a")}},
        // Arrays from VarArrayOf and with a low bound of 0 still start at 0.
        {q("var A: variant; A := VarArrayCreate([0, 1], varVariant); A[0] := 'z';\r\n"
           "LogAdd(VarArrayLowBound(A, 1)); LogAdd(A[0]); LogAdd(VarArrayLowBound(VarArrayOf([1, 2]), 1));"),
         {q("0"), q("z"), q("0")}},
    });
    // Declares and fills the array with the bounds 1 to 3. The blank at the end lets the statement
    // under test follow on the same line.
    const QString bounded = q("var A: variant; A := VarArrayCreate([1, 3], varVariant); ");
    // The way of access decides the error: brackets raise a plain Exception that names the index,
    // while VarArrayValue raises EVariantBadIndexError without it.
    expectScriptError(bounded + q("LogAdd(A[0]);"), q("Exception"), q("Lower bound exceeded! Index 0"));
    // The first index is valid, so the message has to come from the second dimension, which starts
    // at 10.
    expectScriptError(q("var B: variant; B := VarArrayCreate([1, 2, 10, 12], varInteger); B[1][9] := 1;"),
                      q("Exception"), q("Lower bound exceeded! Index 9"));
    expectScriptError(bounded + q("A[4] := 1;"), q("Exception"), q("Upper bound exceeded! Index 4"));
    expectScriptError(bounded + q("LogAdd(VarArrayValue(A, 0));"), q("EVariantBadIndexError"),
                      q("Variant or safe array index out of bounds"));
    expectScriptError(bounded + q("VarArrayValue(A, 4, 1);"), q("EVariantBadIndexError"),
                      q("Variant or safe array index out of bounds"));
    // The counterpart of the redim to 0 above: with a low bound of 1, 0 is the lowest high bound
    // accepted, and -1 is already out of range.
    expectScriptError(bounded + q("VarArrayRedim(A, -1);"), q("EVariantBadIndexError"),
                      q("Variant or safe array index out of bounds"));
    expectScriptError(q("VarArrayCreate([3, 1], varVariant);"), q("EVariantBadIndexError"),
                      q("Variant or safe array index out of bounds"));
}

TEST_F(TextLibrariesTest, DatesWrittenAsTextReadBackInTheirCentury)
{
    // The locales write and order dates differently. 2021 and 1950 lie in different centuries, so
    // a reader that put short years into one fixed century would fail on one of them.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale::c()}) {
        // Lives for one pass of the loop, so the early return below also restores the default
        // locale.
        const DefaultLocale scope(locale);
        const std::string name = locale.name().toStdString();
        // A date plus a time is a sum of whole days and a fraction. The 7 seconds are there so
        // that a text form which drops them is noticed.
        const QString d = q("EncodeDate(2021, 5, 1) + EncodeTime(13, 45, 7, 0)");
        // Conversions that carry one half of the value are compared in that half alone: DateToStr
        // by day, TimeToStr by time. In these formats nn stands for the minutes and mm for the
        // month.
        expectValues({
            {q("FormatDateTime('yyyy-mm-dd hh:nn', %1)").arg(d), q("2021-05-01 13:45")},
            {q("FormatDateTime('yyyy-mm-dd', StrToDate(DateToStr(%1)))").arg(d), q("2021-05-01")},
            {q("FormatDateTime('yyyy-mm-dd hh:nn:ss', StrToDateTime(DateTimeToStr(%1)))").arg(d), q("2021-05-01 13:45:07")},
            {q("FormatDateTime('hh:nn:ss', StrToTime(TimeToStr(%1)))").arg(d), q("13:45:07")},
            {q("FormatDateTime('yyyy-mm-dd hh:nn:ss', To_Date(DateTimeToStr(%1)))").arg(d), q("2021-05-01 13:45:07")},
            {q("FormatDateTime('yyyy-mm-dd hh:nn:ss', VarToDateTime(DateTimeToStr(%1)))").arg(d), q("2021-05-01 13:45:07")},
            {q("FormatDateTime('yyyy-mm-dd', VarToDateTime(VarToStr(VarFromDateTime(EncodeDate(1950, 3, 4)))))"),
             q("1950-03-04")},
            {q("FormatDateTime('hh:nn', StrToTime('10:30'))"), q("10:30")},
        });
        // The cast must read the text in the locale that wrote it. Day 1 and month 5 differ, so
        // swapping them would give 05.01.2021.
        expectOutputs({{q("var V: variant; VarCast(V, DateToStr(EncodeDate(2021, 5, 1)), varDate);\r\n"
                          "LogAdd(FormatDateTime('dd.mm.yyyy', V));"),
                        {q("01.05.2021")}}});
        // The helpers do not know the locale, so it is added here once. Stopping at the first
        // failing locale matters because HasFailure stays true and would blame the next ones as
        // well.
        if (HasFailure()) {
            ADD_FAILURE() << "in locale " << name;
            return;
        }
    }
}
