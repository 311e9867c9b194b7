#include "modules/common/taskcommandline.h"

#include "core/cli/cliparser.h"
#include "core/system/filelists.h"
#include "core/system/quelvarexception.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "shell/framework/applicationmodulereportable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

QString optionText(const QString &name, const QString &value)
{
    return QStringLiteral("<\"/%1=%2\">").arg(name, value);
}

// The same file whether named relatively, absolutely or through a link.
QString fileIdentity(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void appendOnce(QStringList &files, QSet<QString> &seen, const QString &entry)
{
    const QString file = entry.trimmed();
    if (file.isEmpty())
        return;
    if (!seen.contains(fileIdentity(file))) {
        seen.insert(fileIdentity(file));
        files.append(file);
    }
}

} // namespace

QStringList ReadCommandLineFiles(const TCLIParser &parser)
{
    QStringList entries;
    const QString directory = parser.GetAndRemoveParameter(QStringLiteral("DIRECTORY"), QString());
    const QString fileList = parser.GetAndRemoveParameter(QStringLiteral("FILELIST"), QString());
    if (!directory.isEmpty()) {
        const QString masks = parser.GetAndRemoveParameter(QStringLiteral("FILEMASK"), QStringLiteral("*.*"));
        const bool recursive = parser.GetAndRemoveSwitchParameter(QStringLiteral("INCSUBDIR"));
        entries = GetFileList(directory, masks, recursive);
    } else if (!fileList.isEmpty()) {
        try {
            entries = StringCollection->LoadStr(fileList).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        } catch (const QuelvarException &e) {
            throw InvalidParameterException(QStringLiteral("The file list \"%1\" cannot be read: %2")
                                                .arg(fileList, e.message()));
        }
    } else {
        entries = parser.GetAndRemoveRequiredParameter(QStringLiteral("FILES")).split(QLatin1Char(','));
    }
    QStringList files;
    QSet<QString> seen;
    for (const QString &entry : std::as_const(entries))
        appendOnce(files, seen, entry);
    return files;
}

QString ReadCommandLineChoice(const TCLIParser &parser, const QString &name, const QString &defaultValue,
                              const QStringList &choices, const QString &invalidText, TChoiceCase valueCase)
{
    const QString given = parser.GetAndRemoveParameter(name, defaultValue);
    const QString value = valueCase == TChoiceCase::Upper ? given.toUpper() : given.toLower();
    if (!choices.contains(value))
        throw InvalidParameterException(invalidText + QLatin1Char(' ') + optionText(name, value));
    return value;
}

int ReadCommandLineWholeNumber(const TCLIParser &parser, const QString &name, int defaultValue)
{
    const QString given = parser.GetAndRemoveParameter(name, QString::number(defaultValue));
    bool ok = false;
    const int value = given.trimmed().toInt(&ok);
    if (!ok)
        throw InvalidParameterException(QStringLiteral("Invalid whole number ") + optionText(name, given));
    return value;
}

TOutputFormat CheckCommandLineReport(const QString &out, const QString &templateFile,
                                     const QStringList &templateParts, const QStringList &inputFiles)
{
    TOutputFormat format = tofAutodetect;
    try {
        format = OutputFormatOfFileName(out);
    } catch (const SystemException &) {
        const QString suffix = QFileInfo(out).suffix();
        throw InvalidParameterException(QStringLiteral("Export failed, unhandled file extension <\"%1\">")
                                            .arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper()));
    }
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
    const QString report = fileIdentity(out);
    for (const QString &input : inputFiles) {
        if (fileIdentity(input) == report)
            throw InvalidParameterException(QStringLiteral("The report file \"%1\" is one of the files to process")
                                                .arg(out));
    }
    return format;
}
