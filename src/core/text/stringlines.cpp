// Line breaks, line positions, indenting, tab expansion and file sizes.

#include "core/text/stringcollection.h"
#include "core/text/textkit.h"
#include "core/text/unitscan.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

using namespace textkit;

QString TStringCollection::AdjustLineBreaks(const QString &S) const
{
    // Most values shown in a report are one line: they are returned as they are.
    qsizetype at = unitscan::indexOfAny(S, 0, u'\r', u'\n', char16_t(QChar::LineSeparator));
    if (at < 0)
        return S;
    QString r;
    r.reserve(S.size() + S.size() / 8);
    qsizetype copied = 0; // what lies before it is in r
    while (at >= 0) {
        r.append(QStringView(S).sliced(copied, at - copied));
        const QChar c = S[at];
        // CR LF and LF CR are one break each.
        if (c != QChar::LineSeparator) {
            const QChar partner = c == u'\r' ? u'\n' : u'\r';
            if (at + 1 < S.size() && S[at + 1] == partner)
                ++at;
        }
        r += QLatin1String("\r\n");
        copied = at + 1;
        at = unitscan::indexOfAny(S, copied, u'\r', u'\n', char16_t(QChar::LineSeparator));
    }
    r.append(QStringView(S).sliced(copied));
    return r;
}

QString TStringCollection::NormalizeCRLF(const QString &S) const
{
    return AdjustLineBreaks(S);
}

namespace textkit {
// Calls visit(breakEnd) for every line break of s, where breakEnd is the
// 0-based index just past it. CR LF counts as one break, as do a lone CR and a
// lone LF, so texts from Windows files, Linux files and Qt widgets agree.
// visit returns false to stop.
template <class Visit>
void forEachLineBreak(QStringView s, Visit visit)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\n') {
            if (!visit(i + 1))
                return;
        } else if (s[i] == u'\r') {
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            if (!visit(i + 1))
                return;
        }
    }
}
} // namespace textkit

int TStringCollection::LineToPos(const QString &s, int lin) const
{
    if (lin <= 1)
        return 1;
    int breaks = 0;
    int pos = 0;
    textkit::forEachLineBreak(s, [&](qsizetype end) {
        // A break that ends the text starts no further line.
        if (end >= s.size())
            return false;
        if (++breaks == lin - 1) {
            pos = static_cast<int>(end) + 1;
            return false;
        }
        return true;
    });
    return pos;
}

int TStringCollection::LineColToPos(const QString &s, int lin, int col) const
{
    return LineToPos(s, lin) + col - 1;
}

int TStringCollection::PosToLine(const QString &s, int atpos) const
{
    const qsizetype before = std::clamp<qsizetype>(qsizetype(atpos) - 1, 0, s.size());
    int line = 1;
    textkit::forEachLineBreak(QStringView(s).left(before), [&](qsizetype) {
        ++line;
        return true;
    });
    return line;
}

QString TStringCollection::IndentBlock(const QString &s, int indentsize) const
{
    const QString indent = RepeatChar(u' ', indentsize);
    return indent + AdjustLineBreaks(s).replace(u'\n', QLatin1String("\n") + indent);
}

QString TStringCollection::UnIndentBlock(const QString &s, int unindentsize) const
{
    const QString expanded = NormalizeTabs(s, 0);
    const bool endsWithBreak = expanded.endsWith(u'\r') || expanded.endsWith(u'\n');
    QStringList lines = splitLines(expanded);
    const auto leadingBlanks = [](const QString &line) {
        qsizetype n = 0;
        while (n < line.size() && line[n] == u' ')
            ++n;
        return n;
    };
    qsizetype size = unindentsize;
    if (size == 0) {
        qsizetype smallest = -1;
        for (const QString &line : lines) {
            const qsizetype n = leadingBlanks(line);
            if (n < line.size() && (smallest < 0 || n < smallest))
                smallest = n;
        }
        size = std::max<qsizetype>(smallest, 0);
    }
    QString r;
    for (QString &line : lines)
        r += line.mid(std::min(leadingBlanks(line), size)) + QLatin1String("\r\n");
    if (!endsWithBreak)
        r.chop(2);
    return r;
}

QString TStringCollection::NormalizeTabs(const QString &s, int tabsize) const
{
    const int size = tabsize == 0 ? C_SPACES_IN_TAB : tabsize;
    const QString text = AdjustLineBreaks(s);
    QString r;
    r.reserve(text.size());
    int column = 1;
    for (QChar c : text) {
        if (c == u'\t' && size > 0) {
            const int blanks = size - ((column - 1) % size);
            r += QString(blanks, u' ');
            column += blanks;
        } else {
            r += c;
            column = c == u'\n' ? 1 : column + 1;
        }
    }
    return r;
}

qint64 TStringCollection::GetFileSize(const QString &fn) const
{
    const QFileInfo info(fn);
    const QString name = info.fileName();
    if (!name.contains(u'*') && !name.contains(u'?'))
        return info.isFile() ? info.size() : -1;
    // A pattern: the first matching file in name order.
    const QDir dir = info.dir();
    const QFileInfoList found = dir.entryInfoList({name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return found.isEmpty() ? -1 : found.first().size();
}

QString TStringCollection::GetFileSizeDisplay(const QString &fn) const
{
    return QLocale().toString(double(GetFileSize(fn)) / 1024.0, 'f', 1) + QLatin1String(" KB");
}
