/*
 * Converts text between its raw and escaped XML forms and answers small questions about
 * characters, names and blanks. The functions keep no state between calls apart from one constant
 * run of blanks used for indents. Both context escapers build on escape() for the markup
 * characters and then add character references for line breaks and, in attributes, tabs.
 */
#include "core/xml/xmltext.h"

#include <QStringView>

namespace xmltext {

QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result = text;
    result.replace(QLatin1String("&lt;"), QLatin1String("<"));
    result.replace(QLatin1String("&gt;"), QLatin1String(">"));
    result.replace(QLatin1String("&#10;"), QLatin1String("\n"));
    result.replace(QLatin1String("&#13;"), QLatin1String("\r"));
    result.replace(QLatin1String("&#9;"), QLatin1String("\t"));
    // Comes after the passes for "&lt;" and "&gt;", so that "&amp;lt;" ends as the text "&lt;" and
    // not as "<".
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    result.replace(QLatin1String("&apos;"), QLatin1String("'"));
    result.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return result;
}

QString escape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // A single pass over the source means that an ampersand written here is not escaped again: "<"
    // gives "&lt;", not "&amp;lt;".
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '\'': result += QLatin1String("&apos;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        default: result += c;
        }
    }
    return result;
}

QString escapeText(const QString &text)
{
    // Must run before the references are inserted; otherwise the ampersand of "&#10;" would itself
    // become "&amp;".
    QString result = escape(text);
    if (result.contains(QLatin1Char('\n')) || result.contains(QLatin1Char('\r'))) {
        result.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
        result.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    }
    return result;
}

QString escapeAttribute(const QString &text)
{
    QString result = escape(text);
    if (result.contains(QLatin1Char('\n')) || result.contains(QLatin1Char('\r')) || result.contains(QLatin1Char('\t'))) {
        result.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
        result.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
        result.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    }
    return result;
}

bool isName(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (!first.isLetter() && first != QLatin1Char('_') && first != QLatin1Char(':'))
        return false;
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && !c.isMark() && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('_') && c != QLatin1Char(':'))
            return false;
    }
    return true;
}

qsizetype firstNonXmlChar(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return i;
        if (c == 0xFFFE || c == 0xFFFF)
            return i;
        // A high surrogate followed by a low one is a single valid character, so both units are
        // skipped; an unpaired half is reported at its own index.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                ++i;
                continue;
            }
            return i;
        }
        if (QChar::isLowSurrogate(c))
            return i;
    }
    return -1;
}

QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // In a text of blanks alone, first runs up to last, the second loop has nothing to do and the
    // result is empty.
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    if (first == 0 && last == text.size())
        return text;
    return text.mid(first, last - first);
}

void appendIndent(QString &out, int level)
{
    static const QString blanks(2 * kIndentedLevels, QLatin1Char(' '));
    // Level 40 is held to 32 and gives 64 blanks, the full length of the shared run; a negative
    // level gives none.
    const int levels = level < 0 ? 0 : (level > kIndentedLevels ? kIndentedLevels : level);
    out.append(QStringView(blanks).left(2 * levels));
}

} // namespace xmltext
