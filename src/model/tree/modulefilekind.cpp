/*
 * Sorts files into module kinds by name and, for XML, by content. kindByName matches the name
 * against KindRows and may answer with the XML placeholder, which OracleFileKind settles by
 * reading the start of the file. IsFormsModuleFile and IsReportsModuleFile go through that
 * decision, so they too open the file for an XML name; IsDatabaseScriptFile looks at the extension
 * alone.
 */
#include "model/tree/modulefilekind.h"

#include <QFile>
#include <QFileInfo>

namespace modulefilekind {

namespace {
// Placeholder for XML files until their first bytes were read.
constexpr int ReportsXmlCandidate = -1;

struct KindRow
{
    const char *extension;
    int kind;
};

// The row order decides when a name holds several extensions: "a.pll.fmb.bak" is a form, because
// the ".fmb" row is tried before the ".pll" row.
const KindRow KindRows[] = {
    {".fmb", int(Kind::Form)},          {".mmb", int(Kind::Menu)},
    {".olb", int(Kind::ObjectLibrary)}, {".pll", int(Kind::PLSQLLibrary)},
    {".rdf", int(Kind::Reports)},       {".jsp", int(Kind::Reports)},
    {".xml", ReportsXmlCandidate},
};

// Only the file's own name counts: a folder named "rdf_files" makes no report of
// the files in it.
int kindByName(const QString &name)
{
    const QString extension = UpperExtension(name);
    const QString fileName = QFileInfo(name).fileName();
    for (const KindRow &row : KindRows)
        if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return row.kind;
    for (const KindRow &row : KindRows)
        if (fileName.contains(QLatin1String(row.extension), Qt::CaseInsensitive))
            return row.kind;
    // The + 1 skips the point, so "my_rdf_copy" matches "rdf". This loosest test runs last, so
    // that it cannot override a real extension.
    for (const KindRow &row : KindRows)
        if (fileName.contains(QLatin1String(row.extension + 1), Qt::CaseInsensitive))
            return row.kind;
    return int(Kind::Unknown);
}

bool isReportsXml(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(200);
    // A file shorter than 200 bytes is turned down even when it holds both texts.
    return head.size() == 200 && head.contains("DTDVersion=") && head.contains("<report name=");
}
} // namespace

QString UpperExtension(const QString &name)
{
    const QString fileName = QFileInfo(name).fileName();
    // The last point counts, so "x.pll.bak" gives ".BAK".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot).toUpper();
}

Kind OracleFileKind(const QString &name)
{
    const int kind = kindByName(name);
    if (kind == ReportsXmlCandidate)
        return isReportsXml(name) ? Kind::Reports : Kind::Unknown;
    // The cast needs the placeholder to be handled above, since -1 is no value of Kind.
    return Kind(kind);
}

bool IsFormsModuleFile(const QString &name)
{
    const Kind kind = OracleFileKind(name);
    return kind == Kind::Form || kind == Kind::Menu || kind == Kind::ObjectLibrary || kind == Kind::PLSQLLibrary;
}

bool IsReportsModuleFile(const QString &name)
{
    return OracleFileKind(name) == Kind::Reports;
}

bool IsDatabaseScriptFile(const QString &name)
{
    // Kept in upper case because UpperExtension answers that way and contains() compares exactly.
    static const QStringList scripts = {
        QStringLiteral(".SQL"), QStringLiteral(".FNC"), QStringLiteral(".PRC"), QStringLiteral(".PKG"),
        QStringLiteral(".PKS"), QStringLiteral(".PKB"), QStringLiteral(".TRG"), QStringLiteral(".VW"),
        QStringLiteral(".SYN"), QStringLiteral(".GRT"), QStringLiteral(".TPS"), QStringLiteral(".TPB"),
    };
    return scripts.contains(UpperExtension(name));
}

} // namespace modulefilekind
