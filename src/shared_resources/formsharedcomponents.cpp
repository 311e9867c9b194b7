#include "shared_resources/formsharedcomponents.h"

#include <QFileInfo>

namespace sharedresources {

struct ExtensionKind
{
    const char *extension;  // upper case, without the point
    TFileType type;
};

const ExtensionKind ExtensionKinds[] = {
    {"FMB", TFileType::ftFormsModule},          {"FMX", TFileType::ftFormsModuleExecutable},
    {"FMT", TFileType::ftFormsModuleText},      {"MMB", TFileType::ftMenuModule},
    {"MMX", TFileType::ftMenuModuleExecutable}, {"MMT", TFileType::ftMenuModuleText},
    {"OLB", TFileType::ftObjectLibrary},        {"OLT", TFileType::ftObjectLibraryText},
    {"PLL", TFileType::ftPLSQLLibrary},         {"PLX", TFileType::ftPLSQLLibraryExecutable},
    {"PLD", TFileType::ftPLSQLLibraryText},     {"RDF", TFileType::ftReportsModule},
    {"JSP", TFileType::ftReportsModule},        {"REP", TFileType::ftReportsExecutable},
    {"REX", TFileType::ftReportsText},          {"P2S", TFileType::ftScript},
    {"SQL", TFileType::ftSQL},                  {"PKS", TFileType::ftSQL},
    {"PKB", TFileType::ftSQL},                  {"PKG", TFileType::ftSQL},
    {"FNC", TFileType::ftSQL},                  {"PRC", TFileType::ftSQL},
    {"TRG", TFileType::ftSQL},                  {"VW", TFileType::ftSQL},
    {"SYN", TFileType::ftSQL},                  {"GRT", TFileType::ftSQL},
    {"TPS", TFileType::ftSQL},                  {"TPB", TFileType::ftSQL},
    {"TXT", TFileType::ftText},                 {"LOG", TFileType::ftText},
    {"ERR", TFileType::ftText},                 {"HTM", TFileType::ftHTML},
    {"HTML", TFileType::ftHTML},                {"XML", TFileType::ftXML},
    {"RTF", TFileType::ftRTF},                  {"CSV", TFileType::ftCSV},
    {"XLS", TFileType::ftSpreadsheet},          {"XLSX", TFileType::ftSpreadsheet},
    {"DOC", TFileType::ftDocument},             {"DOCX", TFileType::ftDocument},
};

} // namespace sharedresources

TFileType GetFileType(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return TFileType::ftUnknown;
    const QString extension = fileName.mid(dot + 1).toUpper();
    for (const auto &kind : sharedresources::ExtensionKinds)
        if (extension == QLatin1String(kind.extension))
            return kind.type;
    return TFileType::ftUnknown;
}

int TFormSharedComponents::GetFileIcon(const QString &fn) const
{
    switch (GetFileType(fn)) {
    case TFileType::ftFormsModule:
    case TFileType::ftFormsModuleExecutable:
    case TFileType::ftFormsModuleText:
        return 7;
    case TFileType::ftMenuModule:
    case TFileType::ftMenuModuleExecutable:
    case TFileType::ftMenuModuleText:
        return 8;
    case TFileType::ftObjectLibrary:
    case TFileType::ftObjectLibraryText:
        return 9;
    case TFileType::ftPLSQLLibrary:
    case TFileType::ftPLSQLLibraryExecutable:
    case TFileType::ftPLSQLLibraryText:
        return 10;
    case TFileType::ftReportsModule:
    case TFileType::ftReportsExecutable:
    case TFileType::ftReportsText:
        return 12;
    case TFileType::ftScript: return 16;
    case TFileType::ftSQL: return 11;
    case TFileType::ftText: return 13;
    case TFileType::ftHTML: return 15;
    case TFileType::ftXML: return 14;
    default: return 6;
    }
}

TFormSharedComponents::TFormSharedComponents()
{
    buildImageFilenames();
}

void TFormSharedComponents::SetImageListFormsReportsSubclassIndex(int index)
{
    m_subclassIndex = index;
    buildImageFilenames();
}

QString TFormSharedComponents::imageFilename(int imageindex) const
{
    if (imageindex < m_subclassIndex)
        return QStringLiteral("frmrdf_%1.gif").arg(imageindex);
    return QStringLiteral("frmrdf_%1s.gif").arg(imageindex - m_subclassIndex);
}

void TFormSharedComponents::buildImageFilenames()
{
    m_imageFilenames.clear();
    for (int i = 0; i < 2 * m_subclassIndex; ++i)
        m_imageFilenames.push_back(imageFilename(i));
}

QString TFormSharedComponents::GetImageFilename(int imageindex) const
{
    if (imageindex < 0)
        return {};
    if (size_t(imageindex) < m_imageFilenames.size())
        return m_imageFilenames[size_t(imageindex)];
    return imageFilename(imageindex);
}

TFormSharedComponents &FormSharedComponents()
{
    static TFormSharedComponents components;
    return components;
}
