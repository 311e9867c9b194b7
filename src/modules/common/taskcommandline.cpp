/*
 * Turns the options of a command-line run into checked values: the list of files to process,
 * choices, whole numbers and the report file with its format. Options are read through the parser,
 * and a value that does not pass is thrown as an InvalidParameterException that quotes it. File
 * lists and the report check share one notion of identity, a resolved path, so a file counts as
 * the same under different spellings. FileIdentities gives that identity quickly for long lists
 * and falls back on FileIdentity for the harder names.
 */
#include "modules/common/taskcommandline.h"

#include "core/cli/cliparser.h"
#include "core/system/filelists.h"
#include "core/system/fileopening.h"
#include "core/system/filewriting.h"
#include "core/system/outputfile.h"
#include "core/system/quelvarexception.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "shell/framework/applicationmodulereportable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringView>

#include <sys/stat.h>

namespace {

// Both values go into one arg call, which fills the places in a single pass: a "%1" inside a
// user's value stays as typed.
QString optionText(const QString &name, const QString &value)
{
    return QStringLiteral("<\"/%1=%2\">").arg(name, value);
}

// FileIdentity for many files: an existing file that is no link itself, named
// without "." or ".." parts, is its folder's identity and its name, so each
// folder is resolved once rather than each file part by part. A folder listing
// names thousands of files: each costs one lstat here.
class FileIdentities
{
public:
    // Callers compare the results of the quick way and of FileIdentity with each other, so a
    // change to either must keep them giving the same text for a file. With /data a link to
    // /mnt/d, "/data/in/a.fmb" has its last slash at 8, its folder "/data/in" resolves to
    // "/mnt/d/in", and the answer is "/mnt/d/in/a.fmb".
    QString of(const QString &path)
    {
        const QString absolute = path.startsWith(QLatin1Char('/')) ? path : currentFolder() + path;
        struct stat st {};
        // lstat looks at the name itself, so a link is seen as one and left to FileIdentity, which
        // resolves it. A missing file fails here too and gets its clean absolute path there.
        if (absolute == QDir::cleanPath(absolute) && ::lstat(QFile::encodeName(absolute).constData(), &st) == 0
            && !S_ISLNK(st.st_mode)) {
            const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
            // For a file right under the root, left(0) would give an empty folder name.
            const QString folder = slash == 0 ? QStringLiteral("/") : absolute.left(slash);
            auto known = m_folders.constFind(folder);
            if (known == m_folders.constEnd())
                known = m_folders.insert(folder, QFileInfo(folder).canonicalFilePath());
            // An empty entry is a folder that could not be resolved; it stays in the table, and
            // its files take the slow way.
            if (!known->isEmpty()) {
                QString identity = *known;
                // Only the root's path ends with a slash already; a second one would make
                // "//name", which equals no canonical path.
                if (!identity.endsWith(QLatin1Char('/')))
                    identity += QLatin1Char('/');
                identity += QStringView(absolute).sliced(slash + 1);
                return identity;
            }
        }
        return FileIdentity(path);
    }

private:
    // The working folder with a slash after it, for relative paths.
    const QString &currentFolder()
    {
        // Read once for the object's life, so the working folder must not change while one object
        // is in use.
        if (m_currentFolder.isEmpty()) {
            m_currentFolder = QDir::currentPath();
            if (!m_currentFolder.endsWith(QLatin1Char('/')))
                m_currentFolder += QLatin1Char('/');
        }
        return m_currentFolder;
    }

    // Folder as spelled in the path, to its canonical path. Two spellings of one folder take two
    // entries with the same value.
    QHash<QString, QString> m_folders;
    QString m_currentFolder;
};

// The identity only decides whether the file is new; the list keeps the first spelling, trimmed.
// "a.fmb, ./a.fmb" split at the comma leaves just "a.fmb".
void appendOnce(QStringList &files, QSet<QString> &seen, FileIdentities &identities, const QString &entry)
{
    const QString file = entry.trimmed();
    if (file.isEmpty())
        return;
    const QString identity = identities.of(file);
    if (!seen.contains(identity)) {
        seen.insert(identity);
        files.append(file);
    }
}

} // namespace

QString ReportFileRefusal(const QString &out)
{
    const QByteArray name = QFile::encodeName(out);
    struct stat link {};
    // Nothing bears this name yet, so there is no file whose write rule could refuse; whether the
    // folder takes a new one is for OutputFileProblem.
    if (::lstat(name.constData(), &link) != 0)
        return QString();
    struct stat target {};
    // A link is written through; one that leads nowhere would be replaced by the report.
    if (::stat(name.constData(), &target) != 0)
        return S_ISLNK(link.st_mode) ? QStringLiteral("it is a link to a missing file") : QString();
    // A folder in the report's place is OutputFileProblem's to tell.
    if (S_ISDIR(target.st_mode))
        return QString();
    // A device or a pipe takes no report: a report is a file to keep.
    if (!S_ISREG(target.st_mode))
        return QStringLiteral("it is not a regular file");
    // Only regular files get here, reached directly or through a link.
    return FileWriteRefusal(out);
}

QString FileIdentity(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The fallback resolves no links: a missing file below a linked folder keeps the link's name
    // in its path.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// DIRECTORY wins over FILELIST, and both win over FILES; an empty value counts as not given.
// FILEMASK and INCSUBDIR are read only along with DIRECTORY. The files themselves are not checked
// for existence here.
QStringList ReadCommandLineFiles(const TCLIParser &parser)
{
    QStringList entries;
    const QString directory = parser.GetAndRemoveParameter(QStringLiteral("DIRECTORY"), QString());
    const QString fileList = parser.GetAndRemoveParameter(QStringLiteral("FILELIST"), QString());
    if (!directory.isEmpty()) {
        // A folder that is not there would list no file, and the run would only
        // ask for files: it is named instead.
        const QFileInfo folder(directory);
        if (!folder.exists())
            throw InvalidParameterException(
                QStringLiteral("The folder \"%1\" named by DIRECTORY= does not exist").arg(directory));
        if (!folder.isDir())
            throw InvalidParameterException(
                QStringLiteral("\"%1\" named by DIRECTORY= is not a folder").arg(directory));
        const QString masks = parser.GetAndRemoveParameter(QStringLiteral("FILEMASK"), QStringLiteral("*.*"));
        const bool recursive = parser.GetAndRemoveSwitchParameter(QStringLiteral("INCSUBDIR"));
        entries = GetFileList(directory, masks, recursive);
    } else if (!fileList.isEmpty()) {
        // Whatever stops the reading or decoding becomes a refusal that names the list. The
        // pattern tries CR LF before a lone CR, so a line end of two characters splits once.
        try {
            // A pipe is read too: "FILELIST=<(find ...)" hands the list over one.
            entries = StringCollection->DecodeStr(ReadFileOrPipeChecked(fileList))
                          .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        } catch (const QuelvarException &e) {
            throw InvalidParameterException(QStringLiteral("The file list \"%1\" cannot be read: %2")
                                                .arg(fileList, e.message()));
        }
    } else {
        // Either of the three names the files; a missing one names them all.
        entries = parser
                      .GetAndRemoveRequiredParameter({QStringLiteral("FILES"), QStringLiteral("DIRECTORY"),
                                                      QStringLiteral("FILELIST")})
                      .split(QLatin1Char(','));
    }
    QStringList files;
    QSet<QString> seen;
    // One object serves the whole loop; a new one for each entry would resolve the same folders
    // again and again.
    FileIdentities identities;
    for (const QString &entry : std::as_const(entries))
        appendOnce(files, seen, identities, entry);
    return files;
}

QString ReadCommandLineChoice(const TCLIParser &parser, const QString &name, const QString &defaultValue,
                              const QStringList &choices, const QString &invalidText, TChoiceCase valueCase)
{
    const QString given = parser.GetAndRemoveParameter(name, defaultValue);
    // The case is changed before the comparison, so choices must be written in that case:
    // "changed" matches "CHANGED" under Upper. The default takes the same path and must be one of
    // the choices too.
    const QString value = valueCase == TChoiceCase::Upper ? given.toUpper() : given.toLower();
    if (!choices.contains(value))
        throw InvalidParameterException(invalidText + QLatin1Char(' ') + optionText(name, value));
    return value;
}

int ReadCommandLineWholeNumber(const TCLIParser &parser, const QString &name, int defaultValue)
{
    const QString given = parser.GetAndRemoveParameter(name, QString::number(defaultValue));
    bool ok = false;
    // Blanks around the number are allowed; an empty value, "2.5" or a number beyond int, such as
    // 3000000000, fails. The message quotes the text as given.
    const int value = given.trimmed().toInt(&ok);
    if (!ok)
        throw InvalidParameterException(QStringLiteral("Invalid whole number ") + optionText(name, given));
    return value;
}

int ReadCommandLineWholeNumber(const TCLIParser &parser, const QString &name, int defaultValue, int lowest,
                               int highest)
{
    const int value = ReadCommandLineWholeNumber(parser, name, defaultValue);
    // Both bounds are allowed values, and the default is held to them as well. For ADJOININGLINES,
    // 10 passes and 11 raises `Whole number outside 0 to 10 <"/ADJOININGLINES=11">`.
    if (value < lowest || value > highest)
        throw InvalidParameterException::fromProblems(
            {QStringLiteral("Whole number outside %1 to %2 ").arg(lowest).arg(highest) + optionText(name, QString::number(value))});
    return value;
}

int ReadCommandLineAdjoiningLines(const TCLIParser &parser)
{
    return ReadCommandLineWholeNumber(parser, QStringLiteral("ADJOININGLINES"), 2, 0, 10);
}

TOutputFormat CheckCommandLineReport(const QString &out, const QString &templateFile,
                                     const QStringList &templateParts, const QStringList &inputFiles)
{
    TOutputFormat format = tofAutodetect;
    try {
        format = OutputFormatOfFileName(out);
    } catch (const SystemException &) {
        // The suffix is what follows the last dot, so "a.tar.gz" is reported as ".GZ"; a name
        // without one gives an empty pair of quotes.
        const QString suffix = QFileInfo(out).suffix();
        throw InvalidParameterException(QStringLiteral("Export failed, unhandled file extension <\"%1\">")
                                            .arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper()));
    }
    // The template is loaded here only to test it, and the builder is dropped afterwards. For the
    // other formats templateFile is not looked at, so even a missing one passes.
    if (!templateFile.isEmpty() && (format == tofHTML || format == tofTXT)) {
        TExportBuilder builder;
        try {
            builder.LoadTemplate(templateFile);
        } catch (const QuelvarException &e) {
            throw InvalidParameterException(QStringLiteral("The template \"%1\" cannot be read: %2")
                                                .arg(templateFile, e.message()));
        }
        for (const QString &part : templateParts) {
            if (!builder.HasTextPart(part))
                throw InvalidParameterException(QStringLiteral("The template \"%1\" has no part \"%2\"")
                                                    .arg(templateFile, part));
        }
    }
    // ReportFileRefusal passes over a folder and a name that does not exist yet, so
    // OutputFileProblem has to follow it.
    if (const QString refusal = ReportFileRefusal(out); !refusal.isEmpty())
        throw InvalidParameterException(QStringLiteral("The report file \"%1\" cannot be written: %2").arg(out, refusal));
    const QString problem = OutputFileProblem(out);
    if (!problem.isEmpty())
        throw InvalidParameterException::fromProblems({QStringLiteral("OUT: ") + problem});
    FileIdentities identities;
    const QString report = identities.of(out);
    for (const QString &input : inputFiles) {
        // Identities are compared rather than texts, so a report named through a link to an input,
        // or as "./a.txt" beside "a.txt", is caught. With an empty inputFiles, as a folder compare
        // passes, nothing is compared.
        if (identities.of(input) == report)
            throw InvalidParameterException(QStringLiteral("The report file \"%1\" is one of the files to process")
                                                .arg(out));
    }
    return format;
}
