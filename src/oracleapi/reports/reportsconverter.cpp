// The Reports converter runs: the path of the converter, conversions between a
// report's (or library's) binary and text forms, and generation of runtime files.
#include "oracleapi/reports/reportsconverter.h"

#include "core/cli/logger.h"
#include "core/process/childprocess.h"
#include "core/system/conversions.h"
#include "core/system/filedeleting.h"
#include "core/system/filewriting.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "core/text/texterror.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/convert/conversiontimeout.h"
#include "oracleapi/convert/toolrunfolder.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/reports/reportsapi.h"

#include <QFile>
#include <QFileInfo>

namespace reportsconverter {

QString withExtension(const QString &filename, const QString &extension)
{
    const QFileInfo info(filename);
    // QFileInfo gives "." as the path of a bare name, so this keeps "sales.rdf" as "sales.rex"
    // without a "./" in front, while "./sales.rdf" keeps the prefix it came with. Only the last
    // extension is replaced: "a.b.rdf" becomes "a.b.rex".
    const QString folder = info.path() == QStringLiteral(".") && !filename.startsWith(QStringLiteral("./"))
                               ? QString()
                               : info.path() + QLatin1Char('/');
    return folder + info.completeBaseName() + extension;
}

// A conversion in a private folder: the converter writes the result there and
// only a written result replaces the file of that name.
QString converterRun(QStringList arguments, const QString &result)
{
    // Checked before the run, so no conversion is started for a result that may not be replaced.
    if (IsReadOnlyFile(result))
        throw ReportsAPIException(QStringLiteral("REP-0022:Conversion failed!"));
    const ToolRunFolder work;
    // The output has the same file name as the final result but lies in the private folder; only
    // the move below brings it to its real place.
    const QString output = work.filePath(QFileInfo(result).fileName());
    arguments << QStringLiteral("dest=") + output;
    RunReportsConverter(QStringLiteral("converting reports file: "), arguments, ToolRunTimeoutMs, work);
    // A converter that failed shows up here, since its return value is ignored: without an output
    // to move, the call ends in REP-0022 and the earlier result file stays.
    if (!MoveOutputOver(output, result))
        throw ReportsAPIException(QStringLiteral("REP-0022:Conversion failed!"));
    return result;
}

} // namespace reportsconverter

QString ReportsFailureText(const std::exception &e)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so the types
    // are tried in turn. The exception classes with a message() of their own come first; what() is
    // only the fallback and is read as UTF-8.
    if (auto *api = dynamic_cast<const OracleApiError *>(&e))
        return api->message();
    if (auto *system = dynamic_cast<const SystemException *>(&e))
        return system->message();
    if (auto *text = dynamic_cast<const TextError *>(&e))
        return text->message();
    return QString::fromUtf8(e.what());
}

QString GetReportsConverterPath()
{
    QString name;
    // Versions are grouped by the program name they use: 0 and 1, 2 and 3, then 4 to 8. Any other
    // value, negative ones included, raises REP-0001.
    if (ReportsVersion == 0 || ReportsVersion == 1)
        name = QStringLiteral("r30con32");
    else if (ReportsVersion == 2 || ReportsVersion == 3)
        name = QStringLiteral("rwcon60");
    else if (ReportsVersion >= 4 && ReportsVersion <= 8)
        name = QStringLiteral("rwconverter");
    else
        throw ReportsAPIException(QStringLiteral("REP-0001:ReportsAPI version not handled!"));
    const QString path = CurrentOracleHome + QStringLiteral("/bin/") + name;
    // A missing program is only logged and the path is returned all the same, so a caller cannot
    // take the result as proof that the converter exists.
    if (!QFile::exists(path))
        DebugLog().Debug(QStringLiteral("RepAPI_GetReportsConverter : file %1 does not exist. This computer seems to be "
                                        "missing the Oracle Reports Builder installation?!")
                             .arg(path));
    return path;
}

int RunReportsConverter(const QString &logPrefix, const QStringList &arguments, int milliseconds,
                        const ToolRunFolder &work)
{
    const QString program = GetReportsConverterPath();
    QStringList shown{program};
    QByteArray commands;
    for (const QString &argument : arguments) {
        const QString keyword = argument.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so a value may contain that sign:
        // "source=/tmp/a=b.rdf" splits into "source" and "/tmp/a=b.rdf".
        const QString value = argument.section(QLatin1Char('='), 1);
        // Two forms are built from each argument. The one for the log has the password taken out
        // of the connect string, while the one for the converter needs the value in full. A new
        // argument that carries a secret would need the same distinction.
        const bool userid = keyword.compare(QLatin1String("userid"), Qt::CaseInsensitive) == 0;
        shown << keyword + QStringLiteral("=\"") + (userid ? StripConnectStringPassword(value) : value)
                     + QLatin1Char('"');
        // One keyword per line with its value in quotes, such as batch="yes", in the local 8-bit
        // encoding of the system.
        commands += (keyword + QStringLiteral("=\"") + value + QStringLiteral("\"\n")).toLocal8Bit();
    }
    DebugLog().Debug(logPrefix + shown.join(QLatin1Char(' ')));

    // The keywords, the connect string among them, go through a command file
    // that only we can read: a command line is readable by every local user.
    const QString commandFile = work.filePath(QStringLiteral("converter.cmd"));
    bool created = false;
    try {
        // Failure can come back as false or as an exception. The empty handler leaves created at
        // false, so both end in the same REP-0022 below.
        created = CreateNewFile(commandFile, commands, true);
    } catch (const FileWriteError &) {
    }
    if (!created)
        throw ReportsAPIException(QStringLiteral("REP-0022:Conversion failed <%1 could not be written>!")
                                      .arg(commandFile));
    // Deletes the command file when the function is left, whether by return or by an exception
    // from the run. It is set up only after the file was created, and the file must stay until
    // RunAndWait has returned because the converter reads it.
    struct RemoveAfterwards
    {
        QString file;
        ~RemoveAfterwards() { DeleteOwnFile(file); }
    } removeAfterwards{commandFile};
    // Only the path of the command file appears on the command line. The private folder is the
    // working folder, which is why callers pass absolute source paths and why RunReportsGeneration
    // finds "reports.log" there.
    return RunAndWait(program, {QStringLiteral("cmdfile=") + commandFile}, ShowModeHidden, milliseconds,
                      {work.path(), {}});
}

QString ConvertReportsFile(const QString &filename, const QString &connect)
{
    using namespace reportsconverter;
    if (!QFile::exists(filename))
        throw ReportsAPIException(QStringLiteral("REP-0018:Error loading file <file not found>!"));
    const TOracleFileType kind = GetOracleFileType(filename);
    const QString extension = FileExtensionWithDot(filename).toUpper();
    QString stype, dtype, resultExtension;
    // Binary reports and libraries are recognised through GetOracleFileType, their text forms by
    // extension alone, in any letter case. Each pair works both ways: "sales.rdf" gives
    // "sales.rex" beside it, and "sales.rex" gives "sales.rdf".
    if (kind == oftReportsModule) {
        stype = QStringLiteral("rdffile"), dtype = QStringLiteral("rexfile"), resultExtension = QStringLiteral(".rex");
    } else if (extension == u".REX") {
        stype = QStringLiteral("rexfile"), dtype = QStringLiteral("rdffile"), resultExtension = QStringLiteral(".rdf");
    } else if (kind == oftFormsPLSQLLibrary) {
        stype = QStringLiteral("pllfile"), dtype = QStringLiteral("pldfile"), resultExtension = QStringLiteral(".pld");
    } else if (extension == u".PLD") {
        stype = QStringLiteral("pldfile"), dtype = QStringLiteral("pllfile"), resultExtension = QStringLiteral(".pll");
    } else {
        throw ReportsAPIException(QStringLiteral("REP-0021:Unknown file extension for conversion!"));
    }
    QStringList arguments{QStringLiteral("stype=") + stype,
                          QStringLiteral("source=") + QFileInfo(filename).absoluteFilePath()};
    if (!connect.isEmpty())
        arguments << QStringLiteral("userid=") + connect;
    arguments << QStringLiteral("dtype=") + dtype << QStringLiteral("batch=yes") << QStringLiteral("overwrite=yes");
    // The "dest" keyword is still missing from the list at this point; converterRun adds it,
    // because only there is the private folder known.
    return converterRun(arguments, withExtension(filename, resultExtension));
}

QString ConvertReportsFileXML(const QString &filename, const QString &connect)
{
    using namespace reportsconverter;
    // Checked before the file is looked at, so an installation below version 4 gets this message
    // even for a missing file.
    if (ReportsVersion < 4)
        throw ReportsAPIException(QStringLiteral("REP-0001:XML conversion not supported in this Oracle Forms version"));
    if (!QFile::exists(filename))
        throw ReportsAPIException(QStringLiteral("REP-0018:Error loading file <file not found>!"));
    // The extension alone picks the direction: everything that is not ".xml" is handed over as a
    // binary report. The connect string goes along only on the way back to ".rdf".
    if (FileExtensionWithDot(filename).toUpper() != u".XML") {
        const QStringList arguments{QStringLiteral("stype=rdffile"),
                                    QStringLiteral("source=") + QFileInfo(filename).absoluteFilePath(),
                                    QStringLiteral("dtype=xmlfile"), QStringLiteral("batch=yes"),
                                    QStringLiteral("overwrite=yes")};
        return converterRun(arguments, withExtension(filename, QStringLiteral(".xml")));
    }
    QStringList arguments{QStringLiteral("stype=xmlfile"),
                          QStringLiteral("source=") + QFileInfo(filename).absoluteFilePath()};
    if (!connect.isEmpty())
        arguments << QStringLiteral("userid=") + connect;
    arguments << QStringLiteral("dtype=rdffile") << QStringLiteral("batch=yes") << QStringLiteral("overwrite=yes");
    return converterRun(arguments, withExtension(filename, QStringLiteral(".rdf")));
}

bool RunReportsGeneration(const QString &filename, const QString &connect, QString &text)
{
    using namespace reportsconverter;
    // Emptied first so that text from an earlier call cannot pass for a message of this one. From
    // here on failures are told through text and a false result, not by an exception.
    text.clear();
    // Only the extension "pll" in any letter case makes a library run; every other file is
    // generated as a report into a ".rep" file.
    const bool library = QFileInfo(filename).suffix().toLower() == u"pll";
    const QString target = withExtension(filename, library ? QStringLiteral(".plx") : QStringLiteral(".rep"));
    if (!QFile::exists(filename)) {
        text = QStringLiteral("REP-0018:Error loading file <file not found>!");
        return false;
    }
    if (connect.isEmpty()) {
        text = QStringLiteral("REP-0023:Generation failed <no database connection specified>!");
        return false;
    }
    try {
        // Inside the try block on purpose: the handler at the end turns this exception into text
        // like the other failures.
        if (IsReadOnlyFile(target))
            throw ReportsAPIException(QStringLiteral("REP-0019:Existing reports file is read only!"));
        // The converter writes the runtime file and its "reports.log" into a
        // private folder (its working folder): the old runtime file keeps its
        // name until the new one replaces it, and no file of the user's goes.
        const ToolRunFolder work;
        const QString output = work.filePath(QFileInfo(target).fileName());
        const QString log = work.filePath(QStringLiteral("reports.log"));
        const QStringList arguments{QStringLiteral("userid=") + connect,
                                    QStringLiteral("stype=") + (library ? QStringLiteral("pllfile") : QStringLiteral("rdffile")),
                                    QStringLiteral("source=") + QFileInfo(filename).absoluteFilePath(),
                                    QStringLiteral("dtype=") + (library ? QStringLiteral("plxfile") : QStringLiteral("repfile")),
                                    QStringLiteral("dest=") + output, QStringLiteral("batch=yes"),
                                    QStringLiteral("overwrite=yes")};
        RunReportsConverter(QStringLiteral("generating reports file: "), arguments, ToolRunTimeoutMs, work);
        // Read before the outcome is known, because the text is wanted on success and on failure
        // alike, and while the private folder still exists. A log that cannot be read just leaves
        // the text empty and does not decide the result.
        if (QFile::exists(log)) {
            try {
                text = StringCollection->LoadStr(log);
            } catch (const std::exception &) {
                text.clear();
            }
        }
        // A runtime file that could be moved into place is the only sign of success; neither the
        // log nor the converter's return value is consulted.
        if (MoveOutputOver(output, target))
            return true;
        text = text.trimmed() + QStringLiteral("\r\nREP-0023:Generation failed!");
        return false;
    } catch (const std::exception &e) {
        // Replaces any log text loaded so far with the message of the exception.
        text = ReportsFailureText(e) + QStringLiteral("\r\nREP-0023:Generation failed!");
        return false;
    }
}

bool GenerateReportsModule(const QString &filename, const QString &connect)
{
    // These two conditions are tested here again because this routine raises them as exceptions,
    // whereas RunReportsGeneration would only put them into the text. Failures in the run itself
    // come back as false, and their text is dropped.
    if (!QFile::exists(filename))
        throw ReportsAPIException(QStringLiteral("REP-0018:Error loading file <file not found>!"));
    if (connect.isEmpty())
        throw ReportsAPIException(QStringLiteral("REP-0023:Generation failed <no database connection specified>!"));
    QString text;
    return RunReportsGeneration(filename, connect, text);
}

QString GenerateReportsModuleLog(const QString &filename, const QString &connect)
{
    QString text;
    // On success the converter's log is discarded, so an empty result always stands for success;
    // every failure path above puts a REP message into the text.
    return RunReportsGeneration(filename, connect, text) ? QString() : text;
}
