#include "filedoorscan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace filedoorscan {

namespace {

struct Rule
{
    const char *what;
    QRegularExpression pattern;
    // The capture group naming the object an open is called on, or 0.
    int receiver = 0;
};

const std::vector<Rule> &rules()
{
    static const std::vector<Rule> all = [] {
        std::vector<Rule> list;
        const auto add = [&](const char *what, const char *pattern, int receiver = 0) {
            list.push_back({what, QRegularExpression(QString::fromLatin1(pattern)), receiver});
        };
        add("QSaveFile", R"(\bQSaveFile\b)");
        add("std::ofstream", R"(\b(std::)?(ofstream|fstream)\b)");
        add("fopen for writing", R"(\bfopen\s*\([^;]*"[wa]|\bfopen\s*\([^;]*"r\+)");
        add("fopen", R"(\bfopen\s*\()");
        add("rename", R"((\b|::)rename(at2?)?\s*\()");
        // std::remove over iterators is the algorithm, not a file's removal.
        add("remove", R"((::|std::)remove\s*\((?![^;]*(begin|end)\(\))|\bQFile::remove\b|\.remove\(\s*\))");
        add("unlink", R"(\bunlink(at)?\s*\(|\brmdir\s*\()");
        add("QDir::removeRecursively", R"(\bremoveRecursively\s*\()");
        add("QDir::remove", R"(\bQDir\s*\([^;]*\)\s*\.\s*(remove|rmdir|rmpath|rename)\s*\()");
        add("QFile::copy", R"(\bQFile::copy\b)");
        add("QFile::rename", R"(\bQFile::rename\b)");
        add("open(2) for writing", R"(\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b)");
        add("write-mode open", R"((\w+)\s*(\.|->)\s*open\s*\([^;]*(WriteOnly|ReadWrite|Append|Truncate|NewOnly))", 1);
        add("read-mode open", R"((\w+)\s*(\.|->)\s*open\s*\([^;]*ReadOnly)", 1);
        // O_PATH reads nothing, but holds the file all the same.
        add("open(2) for reading", R"((^|[^\w.>])(::)?open\s*\([^;]*O_(RDONLY|PATH)\b)");
        add("std::ifstream", R"(\b(std::)?ifstream\b)");
        add("zip_open", R"(\bzip_open\s*\()");
        return list;
    }();
    return all;
}

// Whether the line could hold any of the calls: most lines hold none, and
// looking for a few words is much cheaper than every pattern.
bool mayHoldACall(const QString &line)
{
    static const QLatin1String words[] = {
        QLatin1String("QSaveFile"), QLatin1String("stream"), QLatin1String("fopen"), QLatin1String("rename"),
        QLatin1String("remove"), QLatin1String("unlink"), QLatin1String("rmdir"), QLatin1String("rmpath"), QLatin1String("QFile::copy"),
        QLatin1String("O_"), QLatin1String("open"),
    };
    return std::any_of(std::begin(words), std::end(words), [&](QLatin1String word) { return line.contains(word); });
}

// The names declared as memory buffers in the text: an open on one is no file.
QSet<QString> memoryBuffers(const QString &text)
{
    QSet<QString> names;
    static const QRegularExpression declared(QStringLiteral(R"(\bQBuffer\s*\*?\s*(\w+))"));
    for (auto it = declared.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

// The line without its // comment (a "//" inside a string literal ends it too,
// which only hides, never invents, a finding).
QString codeOf(const QString &line)
{
    const qsizetype comment = line.indexOf(QStringLiteral("//"));
    return comment < 0 ? line : line.left(comment);
}

} // namespace

std::vector<Finding> scanText(const QString &file, const QString &text)
{
    std::vector<Finding> findings;
    const QSet<QString> buffers = memoryBuffers(text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!mayHoldACall(lines[i]))
            continue;
        // An open's mode may stand on the next line.
        const QString code = codeOf(lines[i]) + (i + 1 < lines.size() ? QLatin1Char(' ') + codeOf(lines[i + 1]) : QString());
        const QString own = codeOf(lines[i]);
        for (const Rule &rule : rules()) {
            const QRegularExpressionMatch match = rule.pattern.match(rule.receiver ? code : own);
            if (!match.hasMatch())
                continue;
            // An open found on the joined lines counts on the line it starts.
            if (rule.receiver && match.capturedStart(0) >= own.size())
                continue;
            if (rule.receiver && buffers.contains(match.captured(rule.receiver)))
                continue;
            findings.push_back({file, int(i + 1), QString::fromLatin1(rule.what), lines[i].trimmed()});
            break;
        }
    }
    return findings;
}

std::vector<Finding> scanTree(const QString &root, const std::vector<Exception> &exceptions)
{
    std::vector<Finding> findings;
    const QDir base(root);
    QStringList files;
    for (QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << base.relativeFilePath(it.next());
    files.sort();
    for (const QString &file : std::as_const(files)) {
        const bool excepted = std::any_of(exceptions.begin(), exceptions.end(), [&](const Exception &e) {
            return e.pattern ? QRegularExpression(e.path).match(file).hasMatch() : file.startsWith(e.path);
        });
        if (excepted)
            continue;
        QFile source(base.filePath(file));
        if (!source.open(QIODevice::ReadOnly))
            continue;
        for (Finding &finding : scanText(file, QString::fromUtf8(source.readAll())))
            findings.push_back(std::move(finding));
    }
    return findings;
}

} // namespace filedoorscan
