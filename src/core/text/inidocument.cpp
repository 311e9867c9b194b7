/*
 * Holds an INI file as a list of lines, answers queries and edits on it, and writes it back. Text
 * and line end are kept apart for each line, so joining them restores an unedited text. Nothing is
 * indexed: lookups parse the lines anew, first for the section header, then up to the next header,
 * so an edit has no second structure to keep in step. Threads sharing a file run read, change and
 * write as one step under the per-path lock, since the document's own methods take none.
 */
#include "core/text/inidocument.h"

#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/text/texterror.h"
#include "core/text/textfileencoding.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <memory>
#include <mutex>

namespace inidocument {

enum class Kind { Other, Section, Ident };

struct Parsed
{
    Kind kind = Kind::Other;
    QString name;
    QString value;
};

// The order of the tests decides: ";a=1" is a comment although it holds "=", and "[a=b]" is a
// section named a=b, not an ident. An ident may have an empty name, as in "=x".
Parsed parse(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return {};
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.size() >= 2)
        return {Kind::Section, t.mid(1, t.size() - 2).trimmed(), QString()};
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    QString value = t.mid(eq + 1).trimmed();
    // A lone quote is its own front and back, so the size check keeps it as the value. Trimming
    // came before, so blanks inside the quotes survive.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return {Kind::Ident, t.left(eq).trimmed(), value};
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace inidocument

IniDocument IniDocument::read(const QString &fileName)
{
    IniDocument doc;
    // A missing file is an empty one; one that cannot be read is said.
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
        return doc;
    // A link whose target is gone also gets here, so it is read, not taken for an empty file.
    QByteArray bytes;
    try {
        bytes = ReadFileChecked(fileName);
    } catch (const FileReadError &e) {
        throw TextFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, e.reason()), fileName);
    }
    const QString text = DecodeTextFile(bytes, doc.m_encoding);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        qsizetype endLength = 1;
        // CR LF counts as one end. In "a\r\nb" it is found at i = 1, i then moves to 2, and start
        // becomes 3, where b begins.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            endLength = 2;
        doc.m_lines.append(Line{text.mid(start, i - start), text.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    // A text that closes with a line end gets no extra empty line here.
    if (start < text.size())
        doc.m_lines.append(Line{text.mid(start), QString()});
    return doc;
}

QStringList IniDocument::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        const inidocument::Parsed p = inidocument::parse(line.text);
        if (p.kind == inidocument::Kind::Section
            && std::none_of(names.cbegin(), names.cend(), [&](const QString &n) { return inidocument::same(n, p.name); }))
            names.append(p.name);
    }
    return names;
}

qsizetype IniDocument::sectionLine(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const inidocument::Parsed p = inidocument::parse(m_lines.at(i).text);
        if (p.kind == inidocument::Kind::Section && inidocument::same(p.name, section))
            return i;
    }
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype sectionAt) const
{
    qsizetype i = sectionAt + 1;
    while (i < m_lines.size() && inidocument::parse(m_lines.at(i).text).kind != inidocument::Kind::Section)
        ++i;
    return i;
}

// sectionAt must be a header's index. Callers rule out -1 first, because it would search the lines
// above the first header.
qsizetype IniDocument::identLine(qsizetype sectionAt, const QString &ident) const
{
    const qsizetype end = sectionEnd(sectionAt);
    for (qsizetype i = sectionAt + 1; i < end; ++i) {
        const inidocument::Parsed p = inidocument::parse(m_lines.at(i).text);
        if (p.kind == inidocument::Kind::Ident && inidocument::same(p.name, ident))
            return i;
    }
    return -1;
}

QStringList IniDocument::idents(const QString &section) const
{
    QStringList names;
    const qsizetype at = sectionLine(section);
    if (at < 0)
        return names;
    const qsizetype end = sectionEnd(at);
    for (qsizetype i = at + 1; i < end; ++i) {
        const inidocument::Parsed p = inidocument::parse(m_lines.at(i).text);
        if (p.kind == inidocument::Kind::Ident
            && std::none_of(names.cbegin(), names.cend(), [&](const QString &n) { return inidocument::same(n, p.name); }))
            names.append(p.name);
    }
    return names;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &ident) const
{
    const qsizetype at = sectionLine(section);
    const qsizetype line = at < 0 ? -1 : identLine(at, ident);
    if (line < 0)
        return std::nullopt;
    return inidocument::parse(m_lines.at(line).text).value;
}

QString IniDocument::newLineEnd() const
{
    // Where a file mixes line ends, the first one found is used for new lines.
    for (const Line &line : m_lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return QStringLiteral("\r\n");
}

void IniDocument::setValue(const QString &section, const QString &ident, const QString &value)
{
    const QString text = ident + QLatin1Char('=') + value;
    const QString end = newLineEnd();
    const qsizetype at = sectionLine(section);
    if (at < 0) {
        // Without this the new header would be glued to an unended last line, as in "a=1[New]".
        if (!m_lines.isEmpty() && m_lines.last().end.isEmpty())
            m_lines.last().end = end;
        m_lines.append(Line{QLatin1Char('[') + section + QLatin1Char(']'), end});
        m_lines.append(Line{text, end});
        return;
    }
    const qsizetype line = identLine(at, ident);
    if (line >= 0) {
        m_lines[line].text = text;
        return;
    }
    // Starts at the header, so a section without idents gets the new line right below it. With
    // "[A]", "x=1", ";note" at 0 to 2, after becomes 1 and the new ident goes in at 2, above the
    // comment.
    qsizetype after = at;
    const qsizetype sectionStop = sectionEnd(at);
    for (qsizetype i = at + 1; i < sectionStop; ++i) {
        if (inidocument::parse(m_lines.at(i).text).kind == inidocument::Kind::Ident)
            after = i;
    }
    // Only the file's last line can lack an end. It receives one and the new line goes without, so
    // the file still closes without a line end.
    if (m_lines.at(after).end.isEmpty()) {
        m_lines[after].end = end;
        m_lines.insert(after + 1, Line{text, QString()});
    } else {
        m_lines.insert(after + 1, Line{text, end});
    }
}

bool IniDocument::eraseSection(const QString &section)
{
    bool removed = false;
    // Searches again after each removal, since indexes shift and a later duplicate would otherwise
    // become the section that is read.
    for (qsizetype at = sectionLine(section); at >= 0; at = sectionLine(section)) {
        m_lines.remove(at, sectionEnd(at) - at);
        removed = true;
    }
    return removed;
}

bool IniDocument::deleteKey(const QString &section, const QString &ident)
{
    const qsizetype at = sectionLine(section);
    const qsizetype line = at < 0 ? -1 : identLine(at, ident);
    if (line < 0)
        return false;
    m_lines.removeAt(line);
    return true;
}

bool IniDocument::write(const QString &fileName, QString *reason) const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + line.end;
    try {
        // The text is encoded before the write is called, so a failed encoding leaves the file
        // untouched.
        WriteWholeFile(fileName, EncodeTextFile(text, m_encoding));
    } catch (const FileWriteError &e) {
        if (reason)
            *reason = e.reason();
        return false;
    } catch (const TextError &e) {
        if (reason)
            *reason = e.message();
        return false;
    }
    return true;
}

// The step must not call this again for the same file: the mutex is not recursive and the thread
// would wait for itself.
void WithIniFileLock(const QString &fileName, const std::function<void()> &step)
{
    static QMutex registryMutex;
    static QHash<QString, std::shared_ptr<QMutex>> locks;
    const QString key = QFileInfo(fileName).absoluteFilePath();
    std::shared_ptr<QMutex> lock;
    {
        const std::lock_guard guard(registryMutex);
        std::shared_ptr<QMutex> &slot = locks[key];
        if (!slot)
            slot = std::make_shared<QMutex>();
        // The pointer is copied under the registry lock because slot refers into the hash, which
        // another thread's insert may rearrange. The registry is released before the step, so
        // different files do not wait for each other.
        lock = slot;
    }
    const std::lock_guard guard(*lock);
    step();
}
