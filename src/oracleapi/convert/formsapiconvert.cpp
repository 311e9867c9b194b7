#include "oracleapi/api/formsapi.h"

#include "core/process/childprocess.h"
#include "core/system/fileopening.h"
#include "core/system/regularfile.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/convert/conversiontimeout.h"
#include "oracleapi/convert/formscompiler.h"
#include "oracleapi/convert/toolrunfolder.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/formsapiversion.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

int ConsoleConversionTimeoutMs = 60000;
int ToolRunTimeoutMs = 600000;

namespace moduleconvert {

// How a module file converts: its kind, the direction and the counterpart's extension.
struct Conversion
{
    TOracleFileType type = oftUnknown;
    bool toText = false;
    QString targetExtension;
};

// The exact extension decides first, so that a text form is never taken for its
// binary kind because a folder or the base name happens to hold "fmb" or the
// like; only a name with none of the eight extensions ("x.pll.bak") is judged
// by the file kind.
Conversion conversionOf(const QString &filename)
{
    struct Row
    {
        const char *extension;
        TOracleFileType type;
        bool toText;
        const char *target;
    };
    static const Row rows[] = {
        {".fmb", oftFormsModule, true, ".fmt"},         {".mmb", oftFormsMenuModule, true, ".mmt"},
        {".olb", oftFormsObjectLibrary, true, ".olt"},  {".pll", oftFormsPLSQLLibrary, true, ".pld"},
        {".fmt", oftFormsModule, false, ".fmb"},        {".mmt", oftFormsMenuModule, false, ".mmb"},
        {".olt", oftFormsObjectLibrary, false, ".olb"}, {".pld", oftFormsPLSQLLibrary, false, ".pll"},
    };
    const QString extension = FileExtensionWithDot(filename);
    for (const Row &row : rows)
        if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return {row.type, row.toText, QLatin1String(row.target)};
    const TOracleFileType type = GetOracleFileType(QFileInfo(filename).fileName());
    for (const Row &row : rows)
        if (row.toText && row.type == type)
            return {row.type, true, QLatin1String(row.target)};
    return {};
}

// The file name with its last extension replaced (or the extension added).
QString withExtension(const QString &filename, const QString &extension)
{
    const QFileInfo info(filename);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString folder = filename.left(filename.size() - name.size());
    return folder + base + extension;
}

qint32 moduleKindOf(TOracleFileType type)
{
    switch (type) {
    case oftFormsModule:
        return D2FFO_FORM_MODULE;
    case oftFormsMenuModule:
        return D2FFO_MENU_MODULE;
    case oftFormsObjectLibrary:
        return D2FFO_OBJ_LIB;
    default:
        return D2FFO_LIBRARY_MODULE;
    }
}

// The XML scripts of the active home: the 9i names in bin/, the later ones in
// FORM1/bin/, except for 10g releases that keep them in bin/.
QString xmlScriptPath(int version, bool toXml)
{
    if (version == 4)
        return CurrentOracleHome + (toXml ? QStringLiteral("/bin/iff2xml90.sh") : QStringLiteral("/bin/ifxml2f90.sh"));
    QString folder = QStringLiteral("/FORM1/bin/");
    if ((version == 5 || version == 6) && QFileInfo::exists(CurrentOracleHome + QStringLiteral("/bin/frmxml2f.sh")))
        folder = QStringLiteral("/bin/");
    return CurrentOracleHome + folder + (toXml ? QStringLiteral("frmf2xml.sh") : QStringLiteral("frmxml2f.sh"));
}

// Refuses a read-only output before any work is done, as saves do.
void refuseReadOnlyTarget(TFormsAPI &api, const QString &target)
{
    if (IsReadOnlyFile(target))
        api.RaiseFormsAPIError(QStringLiteral("Conversion failed, target file is read only!"), D2FS_FAIL);
}

// Runs a tool of the installation hidden in its private folder, on a copy of a
// module whose neighbours stay findable along the version's module path.
void runTool(int version, const QString &program, const QStringList &arguments, const ToolRunFolder &work,
             const QString &moduleFolder)
{
    const QString variable = FormsPathVariableName(version);
    QString path = moduleFolder;
    if (const QString inherited = qEnvironmentVariable(variable.toLatin1().constData()); !inherited.isEmpty())
        path += QLatin1Char(':') + inherited;
    RunAndWait(program, arguments, ShowModeHidden, ToolRunTimeoutMs,
               {work.path(), {variable + QLatin1Char('=') + path}});
}

} // namespace moduleconvert

QString TFormsAPI::GetConversionTargetName(const QString &filename)
{
    const moduleconvert::Conversion conversion = moduleconvert::conversionOf(filename);
    if (conversion.type == oftUnknown)
        RaiseFormsAPIError(QStringLiteral("unknown file extension for conversion"), D2FS_FAIL);
    return moduleconvert::withExtension(filename, conversion.targetExtension);
}

QString TFormsAPI::GetXMLModuleExtension(const QString &filename)
{
    QFile file(filename);
    const bool readable = NotRegularFileProblem(filename).isEmpty() && TryOpenFileForReading(file);
    const QByteArray head = readable ? file.read(400) : QByteArray();
    if (head.contains("Module version=") && head.contains(D2F_XML_NAMESPACE_DOMAIN)) {
        if (head.contains("<FormModule "))
            return QStringLiteral(".fmb");
        if (head.contains("<MenuModule "))
            return QStringLiteral(".mmb");
        if (head.contains("<ObjectLibrary "))
            return QStringLiteral(".olb");
    }
    RaiseFormsAPIError(QStringLiteral("XML file is not a valid Oracle Forms Module"), D2FS_FAIL);
}

QString TFormsAPI::API_ConvertFileInt(const QString &filename)
{
    const moduleconvert::Conversion conversion = moduleconvert::conversionOf(filename);
    const QString target = GetConversionTargetName(filename);
    moduleconvert::refuseReadOnlyTarget(*this, target);
    // The library writes the counterpart beside the file it is given: a copy in
    // a private folder, so that the target changes only by the final move.
    const ToolRunFolder work;
    const QString input = work.copyIn(filename);
    if (input.isEmpty())
        RaiseFormsAPIError(QStringLiteral("failed to convert file"), D2FS_FAIL);

    convertWhereItLies(input, moduleconvert::moduleKindOf(conversion.type), conversion.toText);
    if (!MoveOutputOver(work.filePath(QFileInfo(target).fileName()), target))
        RaiseFormsAPIError(QStringLiteral("failed to convert file"), D2FS_FAIL);
    return target;
}

void TFormsAPI::convertWhereItLies(const QString &path, qint32 moduleKind, bool toText)
{
    const QByteArray name = fileNameBytes(path);
    d2fstatus status;
    {
        FormsAPILocker lock(FormsAPILock());
        status = EntryAs<d2fctxcf_ConvertFile_t>(FormsEntry::d2fctxcf_ConvertFile)(
            Context(), name.constData(), moduleKind, toText ? BINTOTEXT : TEXTTOBIN);
    }
    if (status != D2FS_SUCCESS)
        RaiseFormsAPIError(QStringLiteral("failed to convert file"), status);
}

QString TFormsAPI::API_ConvertWorkingCopy(const QString &copy)
{
    const moduleconvert::Conversion conversion = moduleconvert::conversionOf(copy);
    const QString target = GetConversionTargetName(copy);
    if (!QFileInfo(copy).isFile())
        RaiseFormsAPIError(QStringLiteral("failed to convert file"), D2FS_FAIL);
    convertWhereItLies(copy, moduleconvert::moduleKindOf(conversion.type), conversion.toText);
    if (!QFileInfo(target).isFile())
        RaiseFormsAPIError(QStringLiteral("failed to convert file"), D2FS_FAIL);
    return target;
}

QString TFormsAPI::API_ConvertFileExt(const QString &filename)
{
    if (!QFileInfo(filename).isFile())
        RaiseFormsAPIError(QStringLiteral("Error loading file <file not found>!"), D2FS_FAIL);
    const moduleconvert::Conversion conversion = moduleconvert::conversionOf(filename);
    QString moduleType;
    switch (conversion.type) {
    case oftFormsModule:
        moduleType = QStringLiteral("FORM");
        break;
    case oftFormsMenuModule:
        moduleType = QStringLiteral("MENU");
        break;
    case oftFormsPLSQLLibrary:
        moduleType = QStringLiteral("LIBRARY");
        break;
    default:
        // Object libraries have no compiler road; unknown kinds fail there too.
        return API_ConvertFileInt(filename);
    }

    const QString target = moduleconvert::withExtension(filename, conversion.targetExtension);
    moduleconvert::refuseReadOnlyTarget(*this, target);
    // The compiler works on a copy, so that its error file stays in the private folder too.
    const ToolRunFolder work;
    const QString input = work.copyIn(filename);
    if (input.isEmpty())
        RaiseFormsAPIError(QStringLiteral("Conversion failed!"), D2FS_FAIL);
    const QString output = work.filePath(QFileInfo(target).fileName());
    QStringList arguments{QStringLiteral("MODULE=") + input};
    arguments << (fConnection.isEmpty() ? QStringLiteral("logon=NO") : QStringLiteral("USERID=") + fConnection);
    arguments << QStringLiteral("BATCH=YES") << QStringLiteral("OUTPUT_FILE=") + output
              << QStringLiteral("MODULE_TYPE=") + moduleType
              << (conversion.toText ? QStringLiteral("Script=yes") : QStringLiteral("Parse=yes"));
    moduleconvert::runTool(l_apiversion, GetFormsCompilerPath(l_apiversion), arguments, work,
                           QFileInfo(filename).absolutePath());
    // The compiler's exit code tells nothing reliable: its output file does.
    // PL/SQL libraries have a second road through the Reports converter.
    if (!QFileInfo(output).isFile() && conversion.type == oftFormsPLSQLLibrary)
        RepAPI_ConvertFile(input);
    if (!MoveOutputOver(output, target))
        RaiseFormsAPIError(QStringLiteral("Conversion failed!"), D2FS_FAIL);
    return target;
}

QString TFormsAPI::API_ConvertFileXML(const QString &filename)
{
    if (l_apiversion < 4)
        RaiseFormsAPIError(QStringLiteral("XML conversion not supported in this Oracle Forms version"), D2FS_FAIL);
    if (!QFileInfo(filename).isFile())
        RaiseFormsAPIError(QStringLiteral("Error loading file <file not found>!"), D2FS_FAIL);

    const bool toXml = FileExtensionWithDot(filename).compare(QLatin1String(".xml"), Qt::CaseInsensitive) != 0;
    // The XML script takes forms, menus and object libraries; for anything else
    // it writes nothing and says nothing of why.
    if (const moduleconvert::Conversion kind = moduleconvert::conversionOf(filename);
        toXml && !(kind.toText && (kind.type == oftFormsModule || kind.type == oftFormsMenuModule
                                   || kind.type == oftFormsObjectLibrary)))
        RaiseFormsAPIError(QStringLiteral("The file \"%1\" cannot be converted to XML: only forms, menus and object "
                                          "libraries in their binary form have an XML form")
                               .arg(QDir::toNativeSeparators(filename)),
                           -1);
    const QString target =
        moduleconvert::withExtension(filename, toXml ? QStringLiteral(".xml") : GetXMLModuleExtension(filename));
    moduleconvert::refuseReadOnlyTarget(*this, target);
    const ToolRunFolder work;
    const QString input = work.copyIn(filename);
    if (input.isEmpty())
        RaiseFormsAPIError(QStringLiteral("Conversion failed!"), D2FS_FAIL);
    // The module-to-XML script names its file after the whole input name:
    // form.fmb gives form_fmb.xml.
    QString written = work.filePath(QFileInfo(target).fileName());
    if (toXml) {
        QString flat = QFileInfo(filename).fileName();
        const int dot = flat.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            flat[dot] = QLatin1Char('_');
        written = work.filePath(flat + QStringLiteral(".xml"));
    }

    moduleconvert::runTool(l_apiversion, moduleconvert::xmlScriptPath(l_apiversion, toXml),
                           {QStringLiteral("OVERWRITE=YES"), input}, work, QFileInfo(filename).absolutePath());

    if (!QFileInfo(written).isFile())
        RaiseFormsAPIError(QStringLiteral("Conversion failed!"), D2FS_FAIL);
    if (!MoveOutputOver(written, target))
        RaiseFormsAPIError(QStringLiteral("Conversion failed! temporary-filename [") + written
                               + QStringLiteral("] could not be renamed to target-filename [") + target
                               + QStringLiteral("]"),
                           D2FS_FAIL);
    return target;
}

QString TFormsAPI::API_ConvertFile(const QString &filename)
{
    if (!QFileInfo(filename).isFile())
        RaiseFormsAPIError(QStringLiteral("Error loading file [") + filename + QStringLiteral("] <file not found>!"),
                           D2FS_FAIL);
    const QString target = GetConversionTargetName(filename);
    moduleconvert::refuseReadOnlyTarget(*this, target);
    // The converter writes the counterpart beside the file it is given: a copy
    // in a private folder.
    const ToolRunFolder work;
    const QString input = work.copyIn(filename);
    if (input.isEmpty())
        RaiseFormsAPIError(QStringLiteral("Conversion failed!"), D2FS_FAIL);

    FormsAPILogAdd(QStringLiteral("converting ") + filename + QStringLiteral(" in a process of its own"));
    const int exitCode = RunAndWait(GetMetadataDirectory() + QStringLiteral("brevant"),
                                    {QString::number(CurrentFormsAPIVersion), input}, ShowModeHidden,
                                    ConsoleConversionTimeoutMs, {work.path(), {}});
    // Only a clean exit together with a newly written counterpart is a conversion.
    if (exitCode != 0 || !MoveOutputOver(work.filePath(QFileInfo(target).fileName()), target))
        RaiseFormsAPIError(QStringLiteral("Conversion failed!"), D2FS_FAIL);
    return target;
}
