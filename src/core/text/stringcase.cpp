// Case, padding, shortening and the HTML, URL and UTF-8 codings.

#include "core/text/dateformat.h"
#include "core/text/stringcollection.h"
#include "core/text/textkit.h"

#include <QLocale>
#include <QUrl>

using namespace textkit;

QString TStringCollection::UpperCase(const QString &s) const
{
    return upperUnits(s);
}

QString TStringCollection::LowerCase(const QString &s) const
{
    return lowerUnits(s);
}

// Looks at the previous unit of the source, not of the result, and maps unit by unit, so the
// length stays the same. "o'neil 2nd" becomes "O'Neil 2Nd": the apostrophe, the blank and the
// digit each raise the letter after them.
QString TStringCollection::Capitalize(const QString &S) const
{
    QString r(S.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < S.size(); ++i) {
        bool upper = i == 0;
        if (!upper) {
            const QChar prev = S[i - 1];
            upper = CharIsWhiteSpace(prev) || prev.isPunct() || prev.category() == QChar::Number_DecimalDigit;
        }
        r[i] = upper ? S[i].toUpper() : S[i].toLower();
    }
    return r;
}

QString TStringCollection::to_char(const QString &s, const QString &format) const
{
    // The format is lowered once, so the comparisons below ignore case and the error text shows
    // the lowered form.
    const QString f = LowerCase(format);
    if (f.isEmpty())
        return s;
    if (f == u"capitalize")
        return Capitalize(s);
    if (f == u"upper")
        return UpperCase(s);
    if (f == u"lower")
        return LowerCase(s);
    throw TextError(QLatin1String("ERROR: Invalid String Format [") + f + QLatin1String("] specified"));
}

QString TStringCollection::to_char(const QDateTime &d, const QString &format) const
{
    return FormatDateTime(format.isEmpty() ? QStringLiteral("c") : format, d);
}

QString TStringCollection::to_char(double f, const QString &format) const
{
    Q_UNUSED(format);
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives 0.3, and very large
    // values take an exponent. QString::number writes "." in every locale, which is why the point
    // is exchanged afterwards.
    QString r = QString::number(f, 'g', 15);
    return r.replace(u'.', QLocale().decimalPoint());
}

QString TStringCollection::PadLeft(const QString &s, int len, QChar padchar) const
{
    return s.size() >= len ? s : QString(len - s.size(), padchar) + s;
}

QString TStringCollection::PadRight(const QString &s, int len, QChar padchar) const
{
    return s.size() >= len ? s : s + QString(len - s.size(), padchar);
}

QString TStringCollection::Center(const QString &s, int Len, QChar PadChar) const
{
    if (s.size() >= Len)
        return s;
    // Both halves round down before the subtraction. For "abc" in 6 the lead is 3 - 1 = 2 and
    // PadRight adds the one remaining blank; "ab" in 5 gets 1 before and 2 after.
    const qsizetype lead = std::max<qsizetype>(0, Len / 2 - s.size() / 2);
    return PadRight(QString(lead, PadChar) + s, Len, PadChar);
}

QString TStringCollection::Shorten(const QString &s, int len) const
{
    // The three dots count towards len: a text of 10 cut to 8 keeps 5 characters.
    return s.size() <= len ? s : First(s, len - 3) + QLatin1String("...");
}

QString TStringCollection::TruncPath(const QString &s, int maxLen) const
{
    const qsizetype lastSep = s.lastIndexOf(u'/');
    const QString name = s.mid(lastSep + 1);
    const qsizetype limit = qsizetype(maxLen) - name.size();
    qsizetype keep = -1; // the last separator seen so far
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'/')
            keep = i;
        // Past the limit the scan still runs on until it has met a separator, so the head ends at
        // one. For "/home/doc/projects/demo/file.txt" and maxLen 20 the limit is 12; the
        // separators at 0, 5 and 9 were seen, so the head is "/home/doc/".
        if (i >= limit && keep >= 0)
            break;
    }
    return s.left(keep + 1) + QLatin1String(".../") + name;
}

QString TStringCollection::HTMLEncode(const QString &s) const
{
    return s.toHtmlEscaped();
}

QString TStringCollection::HTMLDecode(const QString &s) const
{
    static const QList<std::pair<QLatin1String, QChar>> named{
        {QLatin1String("amp"), u'&'},   {QLatin1String("lt"), u'<'},     {QLatin1String("gt"), u'>'},
        {QLatin1String("quot"), u'"'},  {QLatin1String("apos"), u'\''}, {QLatin1String("nbsp"), QChar(0xA0)},
    };
    QString r;
    r.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype semi = s[i] == u'&' ? s.indexOf(u';', i + 1) : -1;
        // Skips the empty "&;" and any entity longer than nine characters, so a stray "&" does not
        // pair with a distant semicolon.
        if (semi > i + 1 && semi - i <= 10) {
            const QStringView entity = QStringView(s).mid(i + 1, semi - i - 1);
            bool ok = false;
            if (entity.startsWith(u'#')) {
                const bool hex = entity.size() > 1 && (entity[1] == u'x' || entity[1] == u'X');
                const uint code = entity.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                // Zero, surrogates and values beyond Unicode's last code point are refused, and
                // the reference then stays in the text as written.
                ok = ok && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code);
                if (ok) {
                    const char32_t cp = code;
                    r += QString::fromUcs4(&cp, 1);
                }
            } else {
                for (const auto &[name, c] : named) {
                    if (entity == name) {
                        r += c;
                        ok = true;
                        break;
                    }
                }
            }
            if (ok) {
                i = semi + 1;
                continue;
            }
        }
        // An unknown entity loses nothing: only its "&" is copied and the scan resumes right
        // behind it, so "&x&lt;" gives "&x<". Decoded text is not scanned again, so "&amp;lt;"
        // gives "&lt;".
        r += s[i++];
    }
    return r;
}

QString TStringCollection::URLEncode(const QString &s) const
{
    // Separators are encoded too, "a b/c" becoming "a%20b%2Fc", so pass one component and not a
    // whole URL.
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

QString TStringCollection::URLDecode(const QString &s) const
{
    // A "+" stays a plus and is not turned into a blank.
    return QUrl::fromPercentEncoding(s.toUtf8());
}

QByteArray TStringCollection::stringToUTF8(const QString &s) const
{
    return s.toUtf8();
}

QString TStringCollection::UTF8Tostring(const QByteArray &s) const
{
    return QString::fromUtf8(s);
}

charArray TStringCollection::GetCharArray(std::initializer_list<QChar> c) const
{
    return charArray(c);
}

charArray TStringCollection::GetCharArray(const QString &c) const
{
    return charArray(c.begin(), c.end());
}
