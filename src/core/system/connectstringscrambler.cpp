/*
 * Scrambles a connect string by swapping characters between two alphabets, and reverses it by
 * swapping the alphabets' roles. The marker stays readable in front, while the inner tag is
 * scrambled along with the text, so decrypt can check that the mapping gave a sensible result.
 */
#include "core/system/connectstringscrambler.h"

namespace sysscrambler {

const QLatin1String Marker("~QV~");
const QLatin1String InnerTag("Qvr1");
// Two orders of the same 93 characters ("!" to "}").
const QLatin1String Plain("!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}");
const QLatin1String Scrambled("N^]2yvk|$&T:=8?{43dmZeU/a.@[YWV7#BAu<;q(pLM'!0jh*)I96%lJPtRDcnS,iHK}gwXbzFQ`>\\O1+\"xofr_s5-EGC");

QString translate(QStringView text, QLatin1String from, QLatin1String to)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Characters outside the alphabet, such as a blank, "~" or a non-ASCII letter, pass
        // through unchanged in both directions.
        const qsizetype i = c.unicode() < 128 ? from.indexOf(c) : -1;
        out.append(i >= 0 ? QChar(to.at(i)) : c);
    }
    return out;
}

} // namespace sysscrambler

QString ConnectStringScrambler::encrypt(const QString &src)
{
    namespace sc = sysscrambler;
    if (src.isEmpty())
        return {};
    return sc::Marker + sc::translate(QString(sc::InnerTag + src), sc::Plain, sc::Scrambled);
}

QString ConnectStringScrambler::decrypt(const QString &src)
{
    namespace sc = sysscrambler;
    if (!src.startsWith(sc::Marker))
        return src;
    const QString mapped = sc::translate(QStringView(src).mid(sc::Marker.size()), sc::Scrambled, sc::Plain);
    if (!mapped.startsWith(sc::InnerTag))
        return src;
    return mapped.mid(sc::InnerTag.size());
}
