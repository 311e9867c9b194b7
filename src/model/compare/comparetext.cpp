#include "model/compare/comparetext.h"

#include "core/plsql/plsqlparser.h"
#include "core/system/filereader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace comparetext {

QString lowerAscii(const QString &text)
{
    QString lowered = text;
    for (QChar &c : lowered)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return lowered;
}

QStringList strippedTokens(const QString &text, bool ignoreWhitespace, bool ignoreComments)
{
    TPLSQLParser parser(psPLSQL);
    parser.SetText(text);
    if (ignoreWhitespace)
        parser.StripWhitespaces();
    if (ignoreComments)
        parser.StripComments();
    QStringList tokens;
    tokens.reserve(parser.Count());
    for (int i = 0; i < parser.Count(); ++i)
        tokens.append(parser.GetToken(i));
    return tokens;
}

bool IsLineTextDifferent(const QString &a, const QString &b, bool caseInsensitive, bool ignoreWhitespace,
                         bool ignoreComments, bool sourceCode)
{
    const QString first = caseInsensitive ? lowerAscii(a) : a;
    const QString second = caseInsensitive ? lowerAscii(b) : b;
    if (first == second)
        return false;
    if (!(ignoreWhitespace || ignoreComments) || !sourceCode)
        return true;
    return strippedTokens(first, ignoreWhitespace, ignoreComments)
           != strippedTokens(second, ignoreWhitespace, ignoreComments);
}

bool SameFileContents(const QString &file1, const QString &file2)
{
    FileReader f1(file1);
    FileReader f2(file2);
    if (!f1.isOpen() || !f2.isOpen() || f1.size() != f2.size())
        return false;
    constexpr qint64 blockSize = 64 * 1024;
    // One buffer per thread for every pair: a directory run compares thousands, and a
    // large block taken from the heap for each makes the allocator tidy up all the small
    // blocks freed since, the loaded trees' most of all.
    thread_local std::vector<char> blocks;
    if (blocks.empty())
        blocks.resize(size_t(2 * blockSize));
    char *block1 = blocks.data();
    char *block2 = block1 + blockSize;
    // The sizes say where the files end: no read past it to find that out.
    for (qint64 left = f1.size(); left > 0;) {
        const qint64 count = std::min(left, blockSize);
        if (f1.read(block1, count) != count || f2.read(block2, count) != count
            || std::memcmp(block1, block2, size_t(count)) != 0)
            return false;
        left -= count;
    }
    return true;
}

bool AllSameFileContents(const std::vector<QString> &files)
{
    for (size_t i = 1; i < files.size(); ++i)
        if (!SameFileContents(files[0], files[i]))
            return false;
    return true;
}

} // namespace comparetext
