// The Reports converter runs: the path of the converter, conversions between a
// report's (or library's) binary and text forms, and generation of runtime files.
#include "oracleapi/reports/reportsconverter.h"

#include "core/cli/logger.h"
#include "core/process/childprocess.h"
#include "core/system/conversions.h"
#include "core/system/systemexception.h"
#include "core/text/stringcollection.h"
#include "core/text/texterror.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/reports/reportsapi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace reportsconverter {

QString withExtension(const QString &filename, const QString &extension)
{
    const QFileInfo info(filename);
    const QString folder = info.path() == QStringLiteral(".") && !filename.startsWith(QStringLiteral("./"))
                               ? QString()
                               : info.path() + QLatin1Char('/');
    return folder + info.completeBaseName() + extension;
}

// A name beside the file that no file has yet, for keeping an old output aside.
QString asideName(const QString &filename)
{
    QString name = filename + QStringLiteral(".old");
    for (int n = 1; QFile::exists(name); ++n)
        name = filename + QStringLiteral(".old%1").arg(n);
    return name;
}

// Keeps an existing output aside while a tool writes it anew, so that only a
// newly written file counts and a failure brings the old one back.
class OutputAside
{
public:
    OutputAside(const QString &output, const QString &aside)
        : m_output(output), m_aside(aside)
    {
        QFile::remove(m_aside);
        if (QFile::exists(m_output)) {
            if (!QFile::rename(m_output, m_aside))
                throw ReportsAPIException(
                    QStringLiteral("REP-0022:Conversion failed <%1 could not be moved aside>!").arg(m_output));
            m_moved = true;
        }
    }
    ~OutputAside()
    {
        if (!m_moved)
            return;
        if (QFile::exists(m_output)) {
            QFile::remove(m_aside);
        } else {
            QFile::rename(m_aside, m_output);
        }
    }
    OutputAside(const OutputAside &) = delete;
    OutputAside &operator=(const OutputAside &) = delete;
    bool written() const { return QFile::exists(m_output); }

private:
    QString m_output;
    QString m_aside;
    bool m_moved = false;
};

QString converterRun(const QStringList &arguments, const QString &result)
{
    OutputAside aside(result, asideName(result));
    RunReportsConverter(QStringLiteral("converting reports file: "), arguments, -1);
    if (!aside.written())
        throw ReportsAPIException(QStringLiteral("REP-0022:Conversion failed!"));
    return result;
}

} // namespace reportsconverter

QString ReportsFailureText(const std::exception &e)
{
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
    if (ReportsVersion == 0 || ReportsVersion == 1)
        name = QStringLiteral("r30con32");
    else if (ReportsVersion == 2 || ReportsVersion == 3)
        name = QStringLiteral("rwcon60");
    else if (ReportsVersion >= 4 && ReportsVersion <= 8)
        name = QStringLiteral("rwconverter");
    else
        throw ReportsAPIException(QStringLiteral("REP-0001:ReportsAPI version not handled!"));
    const QString path = CurrentOracleHome + QStringLiteral("/bin/") + name;
    if (!QFile::exists(path))
        DebugLog().Debug(QStringLiteral("RepAPI_GetReportsConverter : file %1 does not exist. This computer seems to be "
                                        "missing the Oracle Reports Builder installation?!")
                             .arg(path));
    return path;
}

int RunReportsConverter(const QString &logPrefix, const QStringList &arguments, int milliseconds)
{
    const QString program = GetReportsConverterPath();
    QStringList shown{program};
    for (const QString &argument : arguments) {
        if (argument.startsWith(QStringLiteral("userid="), Qt::CaseInsensitive))
            shown << QStringLiteral("userid=\"%1\"").arg(StripConnectStringPassword(argument.mid(7)));
        else if (argument.contains(QLatin1Char('=')))
            shown << argument.section(QLatin1Char('='), 0, 0) + QStringLiteral("=\"")
                         + argument.section(QLatin1Char('='), 1) + QLatin1Char('"');
        else
            shown << argument;
    }
    DebugLog().Debug(logPrefix + shown.join(QLatin1Char(' ')));
    return RunAndWait(program, arguments, ShowModeHidden, milliseconds);
}

QString ConvertReportsFile(const QString &filename, const QString &connect)
{
    using namespace reportsconverter;
    if (!QFile::exists(filename))
        throw ReportsAPIException(QStringLiteral("REP-0018:Error loading file <file not found>!"));
    const TOracleFileType kind = GetOracleFileType(filename);
    const QString extension = FileExtensionWithDot(filename).toUpper();
    QString stype, dtype, resultExtension;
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
    QStringList arguments{QStringLiteral("stype=") + stype, QStringLiteral("source=") + filename};
    if (!connect.isEmpty())
        arguments << QStringLiteral("userid=") + connect;
    arguments << QStringLiteral("dtype=") + dtype << QStringLiteral("batch=yes") << QStringLiteral("overwrite=yes");
    return converterRun(arguments, withExtension(filename, resultExtension));
}

QString ConvertReportsFileXML(const QString &filename, const QString &connect)
{
    using namespace reportsconverter;
    if (ReportsVersion < 4)
        throw ReportsAPIException(QStringLiteral("REP-0001:XML conversion not supported in this Oracle Forms version"));
    if (!QFile::exists(filename))
        throw ReportsAPIException(QStringLiteral("REP-0018:Error loading file <file not found>!"));
    if (FileExtensionWithDot(filename).toUpper() != u".XML") {
        const QStringList arguments{QStringLiteral("stype=rdffile"), QStringLiteral("source=") + filename,
                                    QStringLiteral("dtype=xmlfile"), QStringLiteral("batch=yes"),
                                    QStringLiteral("overwrite=yes")};
        return converterRun(arguments, withExtension(filename, QStringLiteral(".xml")));
    }
    QStringList arguments{QStringLiteral("stype=xmlfile"), QStringLiteral("source=") + filename};
    if (!connect.isEmpty())
        arguments << QStringLiteral("userid=") + connect;
    arguments << QStringLiteral("dtype=rdffile") << QStringLiteral("batch=yes") << QStringLiteral("overwrite=yes");
    return converterRun(arguments, withExtension(filename, QStringLiteral(".rdf")));
}

bool RunReportsGeneration(const QString &filename, const QString &connect, QString &text)
{
    using namespace reportsconverter;
    text.clear();
    const QString log = QDir::current().absoluteFilePath(QStringLiteral("reports.log"));
    QFile::remove(log);
    const bool library = QFileInfo(filename).suffix().toLower() == u"pll";
    const QString target = withExtension(filename, library ? QStringLiteral(".plx") : QStringLiteral(".rep"));
    const QString backup = withExtension(filename, library ? QStringLiteral(".plx2") : QStringLiteral(".rep2"));
    if (!QFile::exists(filename)) {
        text = QStringLiteral("REP-0018:Error loading file <file not found>!");
        return false;
    }
    if (connect.isEmpty()) {
        text = QStringLiteral("REP-0023:Generation failed <no database connection specified>!");
        return false;
    }
    try {
        // The old runtime file goes aside (never deleted) and comes back on failure.
        OutputAside aside(target, backup);
        const QStringList arguments{QStringLiteral("userid=") + connect,
                                    QStringLiteral("stype=") + (library ? QStringLiteral("pllfile") : QStringLiteral("rdffile")),
                                    QStringLiteral("source=") + filename,
                                    QStringLiteral("dtype=") + (library ? QStringLiteral("plxfile") : QStringLiteral("repfile")),
                                    QStringLiteral("batch=yes"), QStringLiteral("overwrite=yes")};
        RunReportsConverter(QStringLiteral("generating reports file: "), arguments, -1);
        if (QFile::exists(log)) {
            try {
                text = StringCollection->LoadStr(log);
            } catch (const std::exception &) {
                text.clear();
            }
            QFile::remove(log);
        }
        if (aside.written())
            return true;
        text = text.trimmed() + QStringLiteral("\r\nREP-0023:Generation failed!");
        return false;
    } catch (const std::exception &e) {
        text = ReportsFailureText(e) + QStringLiteral("\r\nREP-0023:Generation failed!");
        return false;
    }
}

bool GenerateReportsModule(const QString &filename, const QString &connect)
{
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
    return RunReportsGeneration(filename, connect, text) ? QString() : text;
}
