#include "model/compare/comparetext.h"

#include "core/plsql/plsqlparser.h"

#include <QFile>
#include <QFileInfo>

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
    const QFileInfo info1(file1);
    const QFileInfo info2(file2);
    if (!info1.isFile() || !info2.isFile() || info1.size() != info2.size())
        return false;
    QFile f1(file1);
    QFile f2(file2);
    if (!f1.open(QIODevice::ReadOnly) || !f2.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 blockSize = 64 * 1024;
    while (!f1.atEnd() || !f2.atEnd()) {
        const QByteArray block1 = f1.read(blockSize);
        const QByteArray block2 = f2.read(blockSize);
        if (block1 != block2)
            return false;
        if (block1.isEmpty())
            break;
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
