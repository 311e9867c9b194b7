// The standard helpers of the report templates.

#include "reporting/mustache/mustacherenderer.h"
#include "reporting/mustache/synmustache.h"

#include "core/text/stringcollection.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <cmath>

namespace {

// The raw text of v as a template would write it: null becomes the empty text, a list or object
// its JSON.
QString textOf(const TJson &v)
{
    return QString::fromStdString(MustacheValueText(v));
}

TJson fromText(const QString &s)
{
    return s.toStdString();
}

// A date and time given as ISO 8601 text or as a day count from 1899-12-30
// (the day numbers of date values).
QDateTime dateTimeOf(const TJson &v)
{
    // The fraction of a day count is the time of day: 2.5 gives 1900-01-01 12:00. Rounding to
    // whole milliseconds absorbs the error a binary fraction brings in.
    if (v.is_number()) {
        const double days = v.get<double>();
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        return epoch.addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
    }
    const QString s = textOf(v);
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    // The forms are tried from the most to the least detailed, and a bare date stands for its
    // midnight. Text that fits none leaves dt invalid; the callers turn that into null, which
    // writes nothing.
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

TJson dateTimeToText(const TJson &v)
{
    const QDateTime dt = dateTimeOf(v);
    return dt.isValid() ? fromText(StringCollection->DateTimeShortOracle(dt)) : TJson();
}

TJson dateToText(const TJson &v)
{
    const QDateTime dt = dateTimeOf(v);
    return dt.isValid() ? fromText(StringCollection->DateShortOracle(dt)) : TJson();
}

// [date, format] with the format in Qt's date-format letters.
TJson dateFmt(const TJson &v)
{
    // The pair comes from a tag such as {{DateFmt when,"dd.MM.yyyy"}}, which the renderer splits
    // at the comma. The format needs its quotes there, as a bare word would be looked up in the
    // data.
    if (!v.is_array() || v.size() != 2)
        throw ESynMustache(QStringLiteral("DateFmt expects a date and a format"));
    const QDateTime dt = dateTimeOf(v[0]);
    return dt.isValid() ? fromText(dt.toString(textOf(v[1]))) : TJson();
}

// A time log packs seconds, minutes, hours, day, month and year into bits.
TJson timeLogToText(const TJson &v)
{
    if (!v.is_number_integer())
        return TJson();
    const qint64 t = v.get<qint64>();
    // From the lowest bit up: 6 bits of seconds, 6 of minutes, 5 of hours, 5 of day, 4 of month,
    // then the year. Day and month are counted from 0, hence the + 1: 135828340736 is 2024 << 26
    // and gives 2024-01-01 00:00:00.
    const QDate date(static_cast<int>(t >> 26), static_cast<int>((t >> 22) & 15) + 1, static_cast<int>((t >> 17) & 31) + 1);
    const QTime time(static_cast<int>((t >> 12) & 31), static_cast<int>((t >> 6) & 63), static_cast<int>(t & 63));
    // The bit fields can hold more than a calendar does, such as hour 31 or month 16, so such
    // values end as null.
    if (!date.isValid() || !time.isValid())
        return TJson();
    return fromText(StringCollection->DateTimeShortOracle(QDateTime(date, time)));
}

TJson jsonQuote(const TJson &v)
{
    // Dumping a text yields it escaped between two quotes, which are cut off again: a"b becomes
    // a\"b. The result therefore belongs between quotes the template writes itself.
    const std::string quoted = TJson(MustacheValueText(v)).dump(-1, ' ', false, TJson::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

TJson jsonQuoteUri(const TJson &v)
{
    // JSON escaping comes first and its backslashes are then percent-encoded as well: a"b becomes
    // a%5C%22b.
    const std::string quoted = jsonQuote(v).get<std::string>();
    return QUrl::toPercentEncoding(QString::fromStdString(quoted)).toStdString();
}

TJson toJson(const TJson &v)
{
    // Unlike MustacheValueText, this keeps the quotes of a text and writes null as the word null.
    return v.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

// A small wiki markup: paragraphs per line, *bold*, +italic+, `code`.
TJson wikiToHtml(const TJson &v)
{
    std::string escaped;
    // Escaping has to precede the markup: done afterwards it would also turn the tags added below
    // into entities. As the result is HTML, a tag that escapes its value would show it as plain
    // text.
    MustacheAppendEscaped(escaped, MustacheValueText(v));
    const QStringList lines = QString::fromStdString(escaped).split(QLatin1Char('\n'));
    static const QRegularExpression bold(QStringLiteral("\\*([^*\\n]+)\\*"));
    static const QRegularExpression italic(QStringLiteral("\\+([^+\\n]+)\\+"));
    static const QRegularExpression code(QStringLiteral("`([^`\\n]+)`"));
    QString html;
    for (QString line : lines) {
        // Trimming also drops the carriage return of a CRLF line end; a blank line makes no
        // paragraph.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        line.replace(code, QStringLiteral("<code>\\1</code>"));
        line.replace(bold, QStringLiteral("<strong>\\1</strong>"));
        line.replace(italic, QStringLiteral("<em>\\1</em>"));
        html += QStringLiteral("<p>") + line + QStringLiteral("</p>");
    }
    return fromText(html);
}

TJson blobToBase64(const TJson &v)
{
    return QByteArray::fromStdString(MustacheValueText(v)).toBase64().toStdString();
}

// "ttExplorer" becomes "Explorer": the lower-case prefix of enumeration names.
QString trimEnumPrefix(const QString &s)
{
    // A name without a lower-case start is kept whole, and one entirely in lower case becomes
    // empty.
    int i = 0;
    while (i < s.size() && s.at(i).isLower())
        ++i;
    return s.mid(i);
}

TJson enumTrim(const TJson &v)
{
    return fromText(trimEnumPrefix(textOf(v)));
}

// The prefix trimmed and the last capitalised word dropped: "ttExplorerFile"
// becomes "Explorer".
TJson enumTrimRight(const TJson &v)
{
    QString s = trimEnumPrefix(textOf(v));
    // The search stops at index 0, so a single word is kept: "ttExplorer" gives "Explorer", not an
    // empty text. An empty text starts at -1 and is returned as it is.
    int i = static_cast<int>(s.size()) - 1;
    while (i > 0 && !s.at(i).isUpper())
        --i;
    return fromText(i > 0 ? s.left(i) : s);
}

TJson powerOfTwo(const TJson &v)
{
    if (!v.is_number_integer())
        return TJson();
    const qint64 n = v.get<qint64>();
    // 62 is the highest exponent whose power fits a signed 64-bit integer; 10 gives 1024.
    if (n < 0 || n > 62)
        return TJson();
    return qint64(1) << n;
}

bool sameValue(const TJson &a, const TJson &b)
{
    // Comparing as numbers makes 1 and 1.0 equal, whose texts differ. In a mixed pair the texts
    // decide, so 1 equals "1", and null equals the empty text.
    if (a.is_number() && b.is_number())
        return a.get<double>() == b.get<double>();
    return MustacheValueText(a) == MustacheValueText(b);
}

TJson equalsHelper(const TJson &v)
{
    if (!v.is_array() || v.size() != 2)
        throw ESynMustache(QStringLiteral("Equals expects two values"));
    return sameValue(v[0], v[1]);
}

// [left, operator, right] compared as numbers when both are, else as texts;
// any other argument is tested for being set.
TJson ifHelper(const TJson &v)
{
    // The renderer builds the three-element form from a tag such as {{#If qty>=10}}; {{#If qty}}
    // arrives as the bare value and takes this branch.
    if (!v.is_array() || v.size() != 3 || !v[1].is_string())
        return !MustacheValueIsFalsy(v);
    const std::string op = v[1].get<std::string>();
    const TJson &a = v[0];
    const TJson &b = v[2];
    int cmp = 0;
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        cmp = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        // Texts compare byte by byte, so "10" sorts before "9"; this also applies when just one
        // side is a number.
        const std::string x = MustacheValueText(a);
        const std::string y = MustacheValueText(b);
        cmp = x < y ? -1 : (x > y ? 1 : 0);
    }
    if (op == "=" || op == "==")
        return cmp == 0;
    if (op == "<>")
        return cmp != 0;
    if (op == "<")
        return cmp < 0;
    if (op == ">")
        return cmp > 0;
    if (op == "<=")
        return cmp <= 0;
    if (op == ">=")
        return cmp >= 0;
    throw ESynMustache(QStringLiteral("If: unknown operator"));
}

TJson newGuid(const TJson &)
{
    // The argument is ignored, yet the tag must have one: the renderer sees a helper call only
    // where a blank follows the name.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
}

TJson extractFileName(const TJson &v)
{
    const QString s = textOf(v);
    // A separator that is absent gives -1, so the later of the two kinds wins, and with neither
    // the whole text is returned. A path ending in a separator gives an empty name.
    const qsizetype slash = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    return fromText(s.mid(slash + 1));
}

} // namespace

const TSynMustacheHelpers &TSynMustache::HelpersGetStandardList()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Templates must write the names in exactly this case.
    static const TSynMustacheHelpers helpers = {
        {"DateTimeToText", dateTimeToText}, {"DateToText", dateToText},
        {"DateFmt", dateFmt},               {"TimeLogToText", timeLogToText},
        {"JSONQuote", jsonQuote},           {"JSONQuoteURI", jsonQuoteUri},
        {"ToJSON", toJson},                 {"WikiToHtml", wikiToHtml},
        {"BlobToBase64", blobToBase64},     {"EnumTrim", enumTrim},
        {"EnumTrimRight", enumTrimRight},   {"PowerOfTwo", powerOfTwo},
        {"Equals", equalsHelper},           {"If", ifHelper},
        {"NewGUID", newGuid},               {"ExtractFileName", extractFileName},
    };
    return helpers;
}
