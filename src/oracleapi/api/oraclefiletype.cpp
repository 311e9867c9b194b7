#include "oracleapi/api/oraclefiletype.h"

#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/reports/reportsapi.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace oraclefiletype {

struct FileTypeRow
{
    const char *extension;
    TOracleFileType type;
};

const FileTypeRow FileTypeTable[] = {
    {".fmb", oftFormsModule},
    {".mmb", oftFormsMenuModule},
    {".olb", oftFormsObjectLibrary},
    {".pll", oftFormsPLSQLLibrary},
    {".rdf", oftReportsModule},
    {".jsp", oftReportsModule},
    {".xml", __oftReportsModuleXML},
};

// Only the file's own name counts: a folder named "rdf_files" makes no report of
// the files in it.
TOracleFileType byNameUncached(const QString &path)
{
    // Folded once and compared exactly: the table's extensions are folded already.
    const QString name = QFileInfo(path).fileName().toCaseFolded();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringView extension = dot < 0 ? QStringView() : QStringView(name).sliced(dot);
    for (const auto &row : FileTypeTable)
        if (extension == QLatin1String(row.extension))
            return row.type;
    for (const auto &row : FileTypeTable)
        if (name.contains(QLatin1String(row.extension)))
            return row.type;
    for (const auto &row : FileTypeTable)
        if (name.contains(QLatin1String(row.extension + 1)))
            return row.type;
    return oftUnknown;
}

// A search or a load asks for the type of the same file many times in a row; the
// answer depends on the name alone, so the last one is kept per thread.
TOracleFileType byName(const QString &path)
{
    thread_local QString lastPath;
    thread_local TOracleFileType lastType = oftUnknown;
    if (lastPath.isNull() || path != lastPath) {
        lastType = byNameUncached(path);
        lastPath = path;
    }
    return lastType;
}

} // namespace oraclefiletype

QString FileExtensionWithDot(const QString &name)
{
    // The file's own name is what follows the last "/": a search asks this of every
    // file it meets, several times, so no file information is made for it.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 || dot < name.lastIndexOf(QLatin1Char('/')) ? QString() : name.mid(dot);
}

TOracleFileType GetOracleFileType(const QString &name)
{
    const TOracleFileType type = oraclefiletype::byName(name);
    if (type == __oftReportsModuleXML && IsReportsXMLFile(name))
        return oftReportsModule;
    return type;
}

bool IsFormsModuleFile(const QString &name)
{
    const TOracleFileType type = GetOracleFileType(name);
    return type == oftFormsModule || type == oftFormsMenuModule || type == oftFormsObjectLibrary
           || type == oftFormsPLSQLLibrary;
}

bool IsDatabaseScriptFile(const QString &name)
{
    static const QStringList scripts = {
        QStringLiteral(".SQL"), QStringLiteral(".FNC"), QStringLiteral(".PRC"), QStringLiteral(".PKG"),
        QStringLiteral(".PKS"), QStringLiteral(".PKB"), QStringLiteral(".TRG"), QStringLiteral(".VW"),
        QStringLiteral(".SYN"), QStringLiteral(".GRT"), QStringLiteral(".TPS"), QStringLiteral(".TPB"),
    };
    return scripts.contains(FileExtensionWithDot(name).toUpper());
}

bool IsReportsSourceCodeProperty(int n)
{
    if (n < 0 || size_t(n) >= ReportsPropertyTable.size())
        return false;
    const QString name = ReportsPropertyTable[size_t(n)].propname.toUpper();
    // Whole names only: an empty or partial name is no source property.
    return !name.isEmpty()
           && QStringLiteral("D2RP_PGU_TXT,D2RP_QRY_TXT,D2RP_LOV_QRY,").contains(name + QLatin1Char(','));
}

bool TryStrToBoolText(const QString &text, bool &value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    bool isNumber = false;
    const double number = QLocale::c().toDouble(trimmed, &isNumber);
    if (isNumber) {
        value = number != 0;
        return true;
    }
    if (!BooleanTrueLabel.isEmpty() && text.compare(BooleanTrueLabel, Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (!BooleanFalseLabel.isEmpty() && text.compare(BooleanFalseLabel, Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}
