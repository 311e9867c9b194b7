#include "oracleapi/metadata/foldedkey.h"

namespace {

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QString FoldedKey(const QString &text)
{
    if (!isAscii(text))
        return text.toCaseFolded();
    qsizetype first = 0;
    while (first < text.size() && !(text[first] >= QLatin1Char('A') && text[first] <= QLatin1Char('Z')))
        ++first;
    if (first == text.size())
        return text;
    QString folded = text;
    char16_t *units = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = first; i < folded.size(); ++i)
        if (units[i] >= u'A' && units[i] <= u'Z')
            units[i] = char16_t(units[i] + (u'a' - u'A'));
    return folded;
}

QString FoldedConstantKey(const QString &name)
{
    return FoldedKey(isAscii(name) ? name : name.toUpper());
}
