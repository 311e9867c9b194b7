#include "oracleapi/metadata/foldedkey.h"

namespace {

// The index of the first upper-case letter of an ASCII text (its size when it has
// none), or -1 when the text is not ASCII: one pass over the text.
qsizetype firstAsciiUpper(const QString &text)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    qsizetype first = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0x80)
            return -1;
        if (first == text.size() && unit >= u'A' && unit <= u'Z')
            first = i;
    }
    return first;
}

// An ASCII text with its letters in lower case from the index on.
QString asciiLowered(const QString &text, qsizetype from)
{
    if (from == text.size())
        return text;
    QString lowered(text.size(), Qt::Uninitialized);
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    char16_t *out = reinterpret_cast<char16_t *>(lowered.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = units[i];
        out[i] = i >= from && unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
    return lowered;
}

} // namespace

QString FoldedKey(const QString &text)
{
    const qsizetype first = firstAsciiUpper(text);
    return first < 0 ? text.toCaseFolded() : asciiLowered(text, first);
}

QString FoldedConstantKey(const QString &name)
{
    const qsizetype first = firstAsciiUpper(name);
    return first < 0 ? name.toUpper().toCaseFolded() : asciiLowered(name, first);
}
