/*
 * Registers the conversion routines scripts can call and implements the number, hexadecimal and
 * picture formatting behind some of them. Init lists one group by signature only, through the
 * "internal" registrations, and gives the others a handler that reads its arguments by name from
 * the HostCall and sets the result. The handlers lean on the free functions here, which scripts
 * reach as To_Char, IntToHex and FormatFloat. Text that cannot be converted raises
 * ConvertException in To_Date and To_Number, while LocaleTextToFloat reports failure through its
 * return value.
 */
#include "script/runtime/libraries/conversionlibrary.h"

#include "core/system/systemexception.h"
#include "core/text/dateformat.h"
#include "core/text/stringcollection.h"
#include "script/engine/floattext.h"
#include "script/runtime/libraries/datetimelibrary.h"
#include "script/runtime/libraries/libraryparams.h"
#include "script/runtime/libraries/stringlist.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace scriptconversion {

// Script type names shared by the registrations in Init; they are texts for declaring parameters
// and results, not C++ types.
const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Float = QStringLiteral("float");
const QString DateTime = QStringLiteral("tdatetime");

QLocale userLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The section of a ";"-separated picture that applies to the value.
QString pictureSection(const QString &format, double value, bool &negativeSection)
{
    // Quotes are tracked so that a ";" inside a literal does not split the picture. The quote
    // characters stay in the section, because FormatFloatPicture strips them when it separates
    // literals from the pattern.
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    negativeSection = false;
    // An empty second or third section counts as absent and falls back to the first. With
    // "0.00;(0.00)" and -1.5 the second section is chosen and negativeSection is set, which stops
    // the caller from adding a minus: the result is "(1.50)".
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        negativeSection = true;
        return sections.at(1);
    }
    if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return sections.at(2);
    return sections.at(0);
}

} // namespace scriptconversion

QString FloatToLocaleText(double value)
{
    return script::floatToText(value);
}

bool LocaleTextToFloat(const QString &text, double &value)
{
    // The user's locale has the first say and the plain "." notation is only a fallback. With a
    // decimal comma, "1,5" is read by the first attempt and "1.5" by the second. value is
    // overwritten even when both fail, so a caller must test the returned flag before using it.
    bool ok = false;
    value = scriptconversion::userLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = text.trimmed().toDouble(&ok);
    return ok;
}

QString IntToHexText(qint64 value)
{
    // The cast to unsigned makes a negative number show its bit pattern: 255 gives "FF", and -1
    // gives sixteen F digits.
    return value == 0 ? QString() : QString::number(quint64(value), 16).toUpper();
}

// Picks the section for the value, splits it into prefix, number pattern and suffix, formats the
// absolute value by the pattern and puts the parts together again. In an English locale "#,##0.00"
// turns 1234.5 into "1,234.50": the pattern asks for grouping, at least one whole digit and
// exactly two decimals.
QString FormatFloatPicture(const QString &format, double value)
{
    using namespace scriptconversion;
    const QLocale locale = userLocale();
    if (format.isEmpty())
        return FloatToLocaleText(value);
    bool negativeSection = false;
    const QString picture = pictureSection(format, value, negativeSection);
    // Split the picture into literal text and the one number pattern.
    QString prefix;
    QString suffix;
    QString pattern;
    QChar quote;
    // inPattern holds while pattern characters are being collected; patternDone is set by the
    // first character that ends the run and is not cleared again, so a picture has one number at
    // most.
    bool inPattern = false;
    bool patternDone = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (patternDone || inPattern ? suffix : prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            // A quoted literal ends the number pattern, and its text then goes to the suffix.
            if (inPattern) {
                inPattern = false;
                patternDone = true;
            }
            quote = c;
            continue;
        }
        // An "E" belongs to the pattern only when a sign follows it, so an ordinary letter e in
        // unquoted text stays literal.
        const bool patternChar = c == u'0' || c == u'#' || c == u'.' || c == u','
            || ((c == u'E' || c == u'e') && i + 1 < picture.size()
                && (picture.at(i + 1) == u'+' || picture.at(i + 1) == u'-'));
        // Once the pattern is done, further pattern characters are plain text: "0 0" with 5 gives
        // "5 0".
        if (!patternDone && patternChar) {
            inPattern = true;
            pattern += c;
            if (c == u'E' || c == u'e') {
                // The sign is no pattern character by itself, so it is taken together with the E;
                // left to the next round it would end the pattern and land in the suffix.
                pattern += picture.at(++i);
                while (i + 1 < picture.size() && picture.at(i + 1) == u'0')
                    pattern += picture.at(++i);
            }
            continue;
        }
        if (inPattern) {
            inPattern = false;
            patternDone = true;
        }
        (patternDone ? suffix : prefix) += c;
    }
    // Without a digit placeholder the picture is pure text and the value does not appear at all.
    if (pattern.isEmpty())
        return prefix + suffix;
    const qsizetype exponentAt = pattern.indexOf(QRegularExpression(QStringLiteral("[Ee][+-]")));
    const QString mantissa = exponentAt >= 0 ? pattern.left(exponentAt) : pattern;
    // A comma anywhere in the mantissa switches grouping on; its position does not matter, because
    // groups are counted in threes from the right further down.
    const bool grouping = mantissa.contains(QLatin1Char(','));
    const QString plain = QString(mantissa).remove(QLatin1Char(','));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString intPart = point >= 0 ? plain.left(point) : plain;
    const QString fracPart = point >= 0 ? plain.mid(point + 1) : QString();
    // "0" marks a digit that must appear and "#" one that may. The zeros give the minimum and the
    // length of the part the maximum, so "0.0#" allows one or two decimals: 2.5 gives "2.5" and
    // 2.25 gives "2.25".
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.size());
    const int minInt = int(intPart.count(QLatin1Char('0')));
    // The sign is left out of all digit work and decided at the very end, when the rounded digits
    // are known.
    double magnitude = std::fabs(value);
    QString exponentText;
    if (exponentAt >= 0) {
        int exponent = 0;
        // Zero keeps exponent 0, since its logarithm is not finite and could not be converted to
        // an int.
        if (magnitude != 0) {
            // The exponent is chosen so that the mantissa fills the whole-number places of the
            // pattern, with at least one place assumed. For "0.00E+00" and 1234.5 it is 3 - 1 + 1
            // = 3, the mantissa becomes 1.2345, and the result is "1.23E+03".
            exponent = int(std::floor(std::log10(magnitude))) - std::max(int(intPart.size()), 1) + 1;
            magnitude /= std::pow(10.0, exponent);
        }
        const QString expPattern = pattern.mid(exponentAt);
        // The length without the E and its sign is the minimum number of exponent digits; a bare
        // "E+" still gets one.
        const int digits = std::max(1, int(expPattern.size()) - 2);
        exponentText = expPattern.left(1);
        // A negative exponent shows its minus with either sign in the picture, while a plus
        // appears only for "E+"; "E-" leaves positive exponents unsigned.
        if (exponent < 0)
            exponentText += QLatin1Char('-');
        else if (expPattern.at(1) == u'+')
            exponentText += QLatin1Char('+');
        exponentText += QStringLiteral("%1").arg(std::abs(exponent), digits, 10, QLatin1Char('0'));
    }
    // Rounds to the most decimals the pattern allows. QString::number writes "." in any locale,
    // which is why the text can be split at that character; the user's separators are put in
    // later.
    QString digits = QString::number(magnitude, 'f', maxFrac);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = digits.section(QLatin1Char('.'), 1, 1);
    // Drops optional trailing zeros down to the required count: "0.##" turns 3 into "3.00" here,
    // then into an empty fraction.
    while (fraction.size() > minFrac && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A pattern without a required whole digit shows no leading zero, so "#.00" turns 0.5 into
    // ".50".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    // Padding has to come before grouping so that the added zeros are grouped too: "0,000" with 7
    // becomes "0007" and then "0,007" in an English locale.
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        // Working from the right keeps the remaining positions valid, since each insertion only
        // shifts text behind it. For 1234567 the separators go in at 4 and then at 1.
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, locale.groupSeparator());
    }
    QString number = whole;
    // The decimal separator is written only when decimals are left, so "0.##" shows 3 without a
    // dangling point.
    if (!fraction.isEmpty())
        number += locale.decimalPoint() + fraction;
    number += exponentText;
    // A negative value that rounds to nothing but zeros gets no minus: -0.001 with "0.00" gives
    // "0.00".
    const bool showsNonZero = number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString sign = value < 0 && !negativeSection && showsNonZero ? QStringLiteral("-") : QString();
    // The sign stands between the literal prefix and the digits, so "$0" with -5 gives "$-5".
    return prefix + sign + number + suffix;
}

namespace scriptconversion {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"FloatToStr", "The number as text, with the user's decimal separator."},
    {"StrToIntDef", "The text read as an integer (also $FF); Default when it is none."},
    {"StrToFloatDef", "The text read as a floating-point number; Default when it is none."},
    {"StrToBool", "True or False in any case, or a number (0 is False); raises for any other text."},
    {"BoolToStr", "'-1' or '0'; with UseBoolStrs 'True' or 'False'."},
    {"FloatToStrF", "The number as text in the format ffGeneral, ffExponent, ffFixed, ffNumber or ffCurrency, with Precision significant digits or Digits decimals."},
    {"StrToFloat", "The text read as a floating-point number; raises when it is none."},
    {"HexToInt", "The hexadecimal text read as an integer."},
    {"StrToInt", "The text read as an integer (blanks before it allowed, none after it); raises when it is none."},
    {"StrToInt64", "The text read as a 64-bit integer, as StrToInt reads it; raises when it is none."},
    {"Val", "Reads the text S as the number X (an integer or a float variable); Code is 0, or the position of the first character that does not fit."},
    {"Str", "The number X as text in the variable S."},
    {"IntToStr", "The integer as decimal text."},
    {"Format", "The format text S with its % placeholders filled from Args, in order."},
    {"DateToStr", "The date as text in the user's short date format."},
    {"TimeToStr", "The time as text in the user's time format."},
    {"DateTimeToStr", "The date and time as text in the user's formats."},
    {"StrToDate", "The text read as a date in the user's format; raises when it is none."},
    {"StrToTime", "The text read as a time in the user's format; raises when it is none."},
    {"StrToDateTime", "The text read as a date and time in the user's formats; raises when it is none."},
    {"FormatDateTime", "The date and time written after the format picture Format (for example yyyy-mm-dd hh:nn:ss)."},
    {"Pred", "The ordinal value before x."},
    {"Succ", "The ordinal value after x."},
    {"High", "The highest index of the array or the highest value of the ordinal type x."},
    {"Low", "The lowest index of the array or the lowest value of the ordinal type x."},
    {"Ord", "The ordinal number of x."},
    {"Chr", "The character whose code is x."},
    {"To_Char", "The value (an integer, Boolean or float) as text; a float with the user's decimal separator."},
    {"IntToHex", "The integer as upper-case hexadecimal digits without leading zeros; 0 gives the empty text."},
    {"To_Date", "The text read as a date and time in the user's formats; raises when it is none."},
    {"To_Number", "The text read as an integer; raises for a text that is no integer, such as one with a decimal point."},
    {"Ascii", "The character code of the first character of c; 0 for the empty text."},
    {"IsNumber", "Whether s is not empty and holds only the digits 0 to 9 and minus signs."},
    {"StringToList", "A new string list holding the text split into lines."},
    {"FormatFloat", "The number written after the format picture Format (for example #,##0.00), with the user's separators."},
};

} // namespace scriptconversion

void TScriptFunctions_Conversion::Init()
{
    using namespace scriptconversion;
    using script::HostCall;
    using script::HostFunction;
    SetScriptUnitName(QStringLiteral("Conversion"));
    // Registers a function by name, result type and parameters without a handler, in contrast to
    // the ExposeFunction calls below, which bring a lambda.
    const auto internal = [this](const QString &name, const QString &result,
                                 std::initializer_list<ParamSpec> params) {
        WithParams(ExposeInternalFunction(name, result), params);
    };
    const QString Any = QStringLiteral("any");
    internal(QStringLiteral("FloatToStr"), String, {{QStringLiteral("Value"), Float}});
    internal(QStringLiteral("StrToFloat"), Float, {{QStringLiteral("S"), String}});
    internal(QStringLiteral("HexToInt"), Integer, {{QStringLiteral("value"), String}});
    internal(QStringLiteral("StrToInt"), Integer, {{QStringLiteral("s"), String}});
    internal(QStringLiteral("StrToInt64"), Integer, {{QStringLiteral("s"), String}});
    // Val and Str bypass the helper because they are procedures that give their results back
    // through parameters, which have to be declared with mode Var.
    ExposeParam(ExposeInternalProcedure(QStringLiteral("Val")), QStringLiteral("S"), String)
        .param(QStringLiteral("X"), Any, script::ParamMode::Var)
        .param(QStringLiteral("Code"), Integer, script::ParamMode::Var);
    ExposeParam(ExposeInternalProcedure(QStringLiteral("Str")), QStringLiteral("X"), Any)
        .param(QStringLiteral("S"), String, script::ParamMode::Var);
    internal(QStringLiteral("IntToStr"), String, {{QStringLiteral("val"), Integer}});
    internal(QStringLiteral("Format"), String,
             {{QStringLiteral("S"), String}, {QStringLiteral("Args"), QStringLiteral("array of const")}});
    internal(QStringLiteral("DateToStr"), String, {{QStringLiteral("Date"), DateTime}});
    internal(QStringLiteral("TimeToStr"), String, {{QStringLiteral("Time"), DateTime}});
    internal(QStringLiteral("DateTimeToStr"), String, {{QStringLiteral("DateTime"), DateTime}});
    internal(QStringLiteral("StrToDate"), DateTime, {{QStringLiteral("S"), String}});
    internal(QStringLiteral("StrToTime"), DateTime, {{QStringLiteral("S"), String}});
    internal(QStringLiteral("StrToDateTime"), DateTime, {{QStringLiteral("S"), String}});
    internal(QStringLiteral("FormatDateTime"), String,
             {{QStringLiteral("Format"), String}, {QStringLiteral("DateTime"), DateTime}});
    internal(QStringLiteral("Pred"), Any, {{QStringLiteral("x"), Any}});
    internal(QStringLiteral("Succ"), Any, {{QStringLiteral("x"), Any}});
    internal(QStringLiteral("High"), Integer, {{QStringLiteral("x"), Any}});
    internal(QStringLiteral("Low"), Integer, {{QStringLiteral("x"), Any}});
    internal(QStringLiteral("Ord"), Integer, {{QStringLiteral("x"), Any}});
    internal(QStringLiteral("Chr"), String, {{QStringLiteral("x"), Integer}});
    internal(QStringLiteral("StrToIntDef"), Integer, {{QStringLiteral("S"), String}, {QStringLiteral("Default"), Integer}});
    internal(QStringLiteral("StrToFloatDef"), Float, {{QStringLiteral("S"), String}, {QStringLiteral("Default"), Float}});
    internal(QStringLiteral("StrToBool"), QStringLiteral("boolean"), {{QStringLiteral("S"), String}});
    internal(QStringLiteral("BoolToStr"), String,
             {{QStringLiteral("B"), QStringLiteral("boolean")}, {QStringLiteral("UseBoolStrs"), QStringLiteral("boolean")}});
    internal(QStringLiteral("FloatToStrF"), String,
             {{QStringLiteral("Value"), Float}, {QStringLiteral("Format"), Any},
              {QStringLiteral("Precision"), Integer}, {QStringLiteral("Digits"), Integer}});

    // The three To_Char registrations share a name and a parameter name and differ in parameter
    // type; each is marked as overloaded. Only the float version follows the user's locale, the
    // other two write plain digits or the fixed English words.
    ExposeParam(ExposeFunction(QStringLiteral("To_Char"), String, [](HostCall &call) {
        call.setResult(QString::number(call.asInteger(QStringLiteral("val"))));
    }), QStringLiteral("val"), Integer).setOverloaded();
    ExposeParam(ExposeFunction(QStringLiteral("To_Char"), String, [](HostCall &call) {
        call.setResult(call.asBoolean(QStringLiteral("val")) ? QStringLiteral("True") : QStringLiteral("False"));
    }), QStringLiteral("val"), QStringLiteral("boolean")).setOverloaded();
    ExposeParam(ExposeFunction(QStringLiteral("To_Char"), String, [](HostCall &call) {
        call.setResult(FloatToLocaleText(call.asFloat(QStringLiteral("val"))));
    }), QStringLiteral("val"), Float).setOverloaded();
    ExposeParam(ExposeFunction(QStringLiteral("IntToHex"), String, [](HostCall &call) {
        call.setResult(IntToHexText(call.asInteger(QStringLiteral("value"))));
    }), QStringLiteral("value"), Integer);
    ExposeParam(ExposeFunction(QStringLiteral("To_Date"), DateTime, [](HostCall &call) {
        const QString text = call.asString(QStringLiteral("value")).trimmed();
        // The text is read after trimming, and an unreadable one yields an invalid QDateTime,
        // which must be caught before DateTimeToValue because that function does not check its
        // input.
        const QDateTime value = ReadDateTimeText(text, DateTextParts::DateAndTime);
        if (!value.isValid())
            throw ConvertException(QStringLiteral("'%1' is not a valid date and time").arg(text));
        call.setResult(DateTimeToValue(value));
    }), QStringLiteral("value"), String);
    ExposeParam(ExposeFunction(QStringLiteral("To_Number"), Integer, [](HostCall &call) {
        const QString text = call.asString(QStringLiteral("value"));
        bool ok = false;
        // toLongLong takes whole decimal numbers only and also clears ok when the number does not
        // fit 64 bits, so "12.5" and overlong digits both raise. The message quotes the text as
        // the script passed it, blanks included.
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw ConvertException(QStringLiteral("'%1' is not a valid integer value").arg(text));
        call.setResult(value);
    }), QStringLiteral("value"), String);
    ExposeParam(ExposeFunction(QStringLiteral("Ascii"), Integer, [](HostCall &call) {
        const QString c = call.asString(QStringLiteral("c"));
        // The empty text is handled first because at(0) needs a character. The result is the first
        // UTF-16 code unit, so "A" gives 65, and a character outside the basic plane gives its
        // leading surrogate.
        call.setResult(c.isEmpty() ? qint64(0) : qint64(c.at(0).unicode()));
    }), QStringLiteral("c"), String);
    ExposeParam(ExposeFunction(QStringLiteral("IsNumber"), QStringLiteral("boolean"), [](HostCall &call) {
        const QString s = call.asString(QStringLiteral("s"));
        // Emptiness is settled here, before IsNum is asked.
        call.setResult(!s.isEmpty() && StringCollection->IsNum(s));
    }), QStringLiteral("s"), String);
    ExposeParam(ExposeFunction(QStringLiteral("StringToList"), QStringLiteral("TStringList"), [](HostCall &call) {
        // The unique_ptr owns the list while it is being filled, so an exception in SetText does
        // not leak it; ownership is then moved to SetStringListResult.
        auto list = std::make_unique<TStringList>();
        list->SetText(call.asString(QStringLiteral("value")));
        SetStringListResult(call, std::move(list));
    }), QStringLiteral("value"), String);
    HostFunction &formatFloat = ExposeFunction(QStringLiteral("FormatFloat"), String, [](HostCall &call) {
        call.setResult(FormatFloatPicture(call.asString(QStringLiteral("Format")), call.asFloat(QStringLiteral("Value"))));
    });
    // The parameter names must match those the handler reads by name, and Format is declared
    // before Value.
    ExposeParam(formatFloat, QStringLiteral("Format"), String);
    ExposeParam(formatFloat, QStringLiteral("Value"), Float);
    // Comes after the registrations, so the elements named in the table already exist.
    Describe(scriptconversion::Descriptions);
}
