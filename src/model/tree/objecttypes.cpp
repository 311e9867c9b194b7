/*
 * Translates the model's object kinds to and from vendor type numbers and gives their names,
 * images and sort classes, and sorts file names into module kinds and images. The arrays come from
 * the macro lists in the header, so a kind's ordinal, less the first ordinal of its family, is its
 * index. Names and sort data take two steps: the kind gives a vendor number, and that number picks
 * a row in the metadata tables. A kind without a number gets -1, which finds no row and ends in an
 * empty or default answer.
 */
#include "model/tree/objecttypes.h"

#include "oracleapi/api/oraclefiletype.h"
#include "model/tree/moduleobject.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <QStringList>

namespace objecttypes {

// The active number of each Forms kind's vendor constant, in enumeration order.
#define QUELVAR_FORMS_CONSTANT_ADDRESS(name, image) &name,
// Holds addresses, not numbers, so every lookup reads the value the constant has at that moment.
const qint32 *const FormsConstants[] = {QUELVAR_FORMS_OBJECT_TYPES(QUELVAR_FORMS_CONSTANT_ADDRESS)};
#undef QUELVAR_FORMS_CONSTANT_ADDRESS

#define QUELVAR_REPORTS_CONSTANT_ADDRESS(name, image) &name,
const qint32 *const ReportsConstants[] = {QUELVAR_REPORTS_OBJECT_TYPES(QUELVAR_REPORTS_CONSTANT_ADDRESS)};
#undef QUELVAR_REPORTS_CONSTANT_ADDRESS

#define QUELVAR_TYPE_IMAGE(name, image) image,
#define QUELVAR_NO_IMAGE(name, label) -1,
// Indexed by the plain ordinal, so the three lists must stand in the order of the enumeration. The
// closing -1 is the entry of ootUNKNOWN. For example, ootD2FFO_ALERT has ordinal 4 and image 2.
const int TypeImages[OracleObjectTypeCount] = {
    QUELVAR_FORMS_OBJECT_TYPES(QUELVAR_TYPE_IMAGE)
    QUELVAR_EXTRA_OBJECT_TYPES(QUELVAR_NO_IMAGE)
    QUELVAR_REPORTS_OBJECT_TYPES(QUELVAR_TYPE_IMAGE)
    -1};
#undef QUELVAR_TYPE_IMAGE
#undef QUELVAR_NO_IMAGE

#define QUELVAR_EXTRA_LABEL(name, label) label,
const char *const ExtraLabels[] = {QUELVAR_EXTRA_OBJECT_TYPES(QUELVAR_EXTRA_LABEL)};
#undef QUELVAR_EXTRA_LABEL

constexpr int FormsTypeCount = int(ootD2FFO_TEXT_SEG) + 1;
constexpr int ReportsTypeCount = int(ootD2RRO_DISTRIBUTION) - int(ootD2RRO_COMMENT) + 1;
// Stops the build when a kind is added after the last one named above: it would have an array
// entry but fall outside the range tests of the header.
static_assert(std::size(FormsConstants) == FormsTypeCount);
static_assert(std::size(ReportsConstants) == ReportsTypeCount);

// The Reports distribution kind is optional and reads 0 when the version lacks it.
qint32 reportsConstant(int index)
{
    const qint32 *constant = ReportsConstants[index];
    // The address is compared, so this rule touches the distribution entry alone. Without it a
    // lookup of number 0 could answer the distribution kind.
    if (constant == &D2RRO_DISTRIBUTION && D2RRO_DISTRIBUTION <= 0)
        return -1;
    return *constant;
}

const tQVARd2ffol *formsRow(qint32 number)
{
    // Callers pass -1 for kinds without a number, so the lower bound is a normal case and not only
    // a guard.
    if (number < 0 || number >= FormsObjectTypeRows)
        return nullptr;
    return &FormsObjectTypeTable[size_t(number)];
}

const tRAPID2RRO_Object *reportsRow(qint32 number)
{
    if (number < 0 || number >= ReportsObjectTypeRows)
        return nullptr;
    return &ReportsObjectTypeTable[size_t(number)];
}

// The property number a child list hangs on, 0 for other items.
qint32 nodeProperty(const TOracleModuleBase *item)
{
    // A null item also gives 0, as dynamic_cast of a null pointer yields null.
    const auto *node = dynamic_cast<const TOracleModuleNode *>(item);
    return node ? node->D2XP() : 0;
}

bool extensionIn(const QString &extension, const QStringList &list)
{
    // The match is exact and case-sensitive: callers pass the extension in upper case with its
    // dot.
    return list.contains(extension);
}

} // namespace objecttypes

bool IsTextFile(const QString &fn)
{
    static const QStringList extensions = {
        QStringLiteral(".TXT"), QStringLiteral(".NFO"), QStringLiteral(".ERR"), QStringLiteral(".LOG"),
        QStringLiteral(".FMT"), QStringLiteral(".PLD"), QStringLiteral(".MMT"), QStringLiteral(".OLT"),
        QStringLiteral(".CSV"), QStringLiteral(".MD5"), QStringLiteral(".BAT"), QStringLiteral(".CMD"),
        QStringLiteral(".REX")};
    return objecttypes::extensionIn(FileExtensionWithDot(fn).toUpper(), extensions);
}

bool IsCodeFile(const QString &fn)
{
    static const QStringList extensions = {
        QStringLiteral(".C"),    QStringLiteral(".H"),   QStringLiteral(".PAS"), QStringLiteral(".P2S"),
        QStringLiteral(".PHP"),  QStringLiteral(".HTM"), QStringLiteral(".HTML"), QStringLiteral(".CSS"),
        QStringLiteral(".JS"),   QStringLiteral(".XML"), QStringLiteral(".DTD"), QStringLiteral(".XTS"),
        QStringLiteral(".VB"),   QStringLiteral(".ASP"), QStringLiteral(".ASPX"), QStringLiteral(".JSP"),
        QStringLiteral(".CS"),   QStringLiteral(".DFM"), QStringLiteral(".JAVA")};
    return objecttypes::extensionIn(FileExtensionWithDot(fn).toUpper(), extensions);
}

TOracleModuleType GetModuleTypeByFilename(const QString &fn)
{
    // The first test that accepts the name decides, so the order of the tests ranks the kinds.
    if (IsFormsModuleFile(fn))
        return mtOracleForms;
    if (GetOracleFileType(fn) == oftReportsModule)
        return mtOracleReports;
    if (IsDatabaseScriptFile(fn))
        return mtSQL;
    if (IsTextFile(fn))
        return mtText;
    if (IsCodeFile(fn))
        return mtCode;
    return mtUnknown;
}

TOracleObjectType D2FFOToObjectType(qint32 d2ffo)
{
    // The d2ffo >= 0 test keeps a negative argument from matching a constant that is itself
    // negative.
    for (int i = 0; i < objecttypes::FormsTypeCount; ++i)
        if (*objecttypes::FormsConstants[i] == d2ffo && d2ffo >= 0)
            return TOracleObjectType(i);
    // This number has no entry in the Forms list and maps to an extra kind. The way back is not
    // open: ObjectTypeToD2XXO gives -1 for that kind.
    if (d2ffo >= 0 && d2ffo == D2FFO_LIST_ELEMENT)
        return ootD2FFOEX_ITEM_LISTVAL;
    return ootUNKNOWN;
}

TOracleObjectType D2RROToObjectType(qint32 d2rro)
{
    if (d2rro < 0)
        return ootUNKNOWN;
    // Tested before the scan so that the report module wins over an earlier list entry with the
    // same number.
    if (d2rro == D2RRO_REPORT_MODULE)
        return ootD2RRO_REPORT_MODULE;
    for (int i = 0; i < objecttypes::ReportsTypeCount; ++i)
        if (objecttypes::reportsConstant(i) == d2rro)
            return TOracleObjectType(int(ootD2RRO_COMMENT) + i);
    return ootUNKNOWN;
}

qint32 ObjectTypeToD2XXO(TOracleObjectType ot)
{
    if (IsFormsObjectType(ot))
        return *objecttypes::FormsConstants[int(ot)];
    // Reports ordinals follow the Forms and extra kinds, so the first Reports ordinal is taken
    // off: ootD2RRO_BODY becomes index 5.
    if (IsReportsObjectType(ot))
        return objecttypes::reportsConstant(int(ot) - int(ootD2RRO_COMMENT));
    return -1;
}

QString GetObjectTypeConstName(const TOracleModuleBase *item, TOracleObjectType ot)
{
    if (IsFormsObjectType(ot)) {
        const qint32 d2xp = objecttypes::nodeProperty(item);
        // Both list kinds hang on several properties, so the property's name tells the lists
        // apart. Without a usable property number the kind's own name is used.
        if ((ot == ootD2FFO_DAT_SRC_ARG || ot == ootD2FFO_DAT_SRC_COL) && d2xp > 0 && d2xp < FormsPropertyRows)
            return FormsPropertyTable[size_t(d2xp)].propname;
        const tQVARd2ffol *row = objecttypes::formsRow(ObjectTypeToD2XXO(ot));
        return row ? row->constname : QString();
    }
    if (IsReportsObjectType(ot)) {
        const tRAPID2RRO_Object *row = objecttypes::reportsRow(ObjectTypeToD2XXO(ot));
        return row ? row->constname : QString();
    }
    return QStringLiteral("[]");
}

QString GetNodeTypeName(const TOracleModuleBase *node, TOracleObjectType ot)
{
    if (IsFormsObjectType(ot)) {
        const tQVARd2ffol *row = objecttypes::formsRow(ObjectTypeToD2XXO(ot));
        const QString label = row ? row->labelnamePlural : QString();
        const qint32 d2xp = objecttypes::nodeProperty(node);
        if (d2xp <= 0 || (ot != ootD2FFO_DAT_SRC_ARG && ot != ootD2FFO_DAT_SRC_COL))
            return label;
        const bool arguments = ot == ootD2FFO_DAT_SRC_ARG;
        // Pairs each property with its prefix, for arguments or for columns. A column list on
        // D2FP_INS_DAT_SRC_COL gets "Insert " before the plural label; a property not listed here
        // leaves the label bare.
        const std::pair<qint32, const char *> prefixes[] = {
            {arguments ? D2FP_QRY_DAT_SRC_ARG : D2FP_QRY_DAT_SRC_COL, "Query "},
            {arguments ? D2FP_INS_DAT_SRC_ARG : D2FP_INS_DAT_SRC_COL, "Insert "},
            {arguments ? D2FP_DEL_DAT_SRC_ARG : D2FP_DEL_DAT_SRC_COL, "Delete "},
            {arguments ? D2FP_LOCK_DAT_SRC_ARG : D2FP_LOCK_DAT_SRC_COL, "Lock "},
            {arguments ? D2FP_UPD_DAT_SRC_ARG : D2FP_UPD_DAT_SRC_COL, "Update "},
        };
        for (const auto &[property, prefix] : prefixes)
            if (property == d2xp)
                return QLatin1String(prefix) + label;
        return label;
    }
    // Extra kinds have no metadata row, so their label comes from the header list:
    // ootD2FFOEX_MNU_ROLE is index 2, "Roles".
    if (IsExtraObjectType(ot))
        return QLatin1String(objecttypes::ExtraLabels[int(ot) - int(ootD2FFOEX_RG_COLVAL)]);
    if (IsReportsObjectType(ot)) {
        const tRAPID2RRO_Object *row = objecttypes::reportsRow(ObjectTypeToD2XXO(ot));
        return row ? row->labelnamePlural : QString();
    }
    return {};
}

int GetObjectTypeImageIndex(TOracleObjectType ot)
{
    // ootUNKNOWN passes this test and reads the table's last entry, also -1.
    if (int(ot) < 0 || int(ot) >= OracleObjectTypeCount)
        return -1;
    return objecttypes::TypeImages[int(ot)];
}

int GetFileImageIndex(const QString &fn)
{
    switch (GetOracleFileType(fn)) {
    case oftFormsModule: return 93;
    case oftFormsMenuModule: return 94;
    case oftFormsObjectLibrary: return 95;
    case oftFormsPLSQLLibrary: return 88;
    case oftReportsModule: return 97;
    case __oftReportsModuleXML:
    // These two types have no image of their own here and go on to the extension tests below.
    case oftUnknown: break;
    }
    // A part of an extension counts too (".F" is a Forms text); no extension never does.
    const QString extension = FileExtensionWithDot(fn).toUpper();
    // An empty string is contained in every string, so without this test a name with no extension
    // would get 93 from the first list.
    if (!extension.isEmpty()) {
        const std::pair<const char *, int> lists[] = {
            {".FMT,.FMX", 93}, {".MMT,.MMX", 94}, {".OLT", 95}, {".PLD,.PLX", 88}, {".XML,.RDF,.REX,.JSP,.REP", 97}};
        for (const auto &[list, image] : lists)
            if (QLatin1String(list).contains(extension))
                return image;
    }
    if (IsDatabaseScriptFile(fn))
        return 96;
    if (IsTextFile(fn) || IsCodeFile(fn))
        return 86;
    return 87;
}

int GetItemTypeImageIndex(int versionCode, int itemType)
{
    // Each row maps an item type to its offset in the block of 15 images that starts at 63. Item
    // type 3 gives 66 for version code 0, 65 for code 4 (offset 2) and 76 for code 7 (offset 13).
    static const int forms9To10[15] = {14, 0, 1, 2, 13, 3, 4, 7, 8, 10, 11, 5, 6, 9, 12};
    static const int forms11To12[15] = {14, 1, 2, 13, 3, 4, 7, 8, 10, 11, 5, 0, 6, 9, 12};
    // Must come before the lookups, as both arrays have exactly 15 entries.
    if (itemType < 0 || itemType > 14)
        return -1;
    if (versionCode >= 0 && versionCode <= 3)
        return 63 + itemType;
    if (versionCode >= 4 && versionCode <= 6)
        return 63 + forms9To10[itemType];
    if (versionCode == 7 || versionCode == 8)
        return 63 + forms11To12[itemType];
    return -1;
}

int GetObjectTypeSortOrder(TOracleModuleType mt, TOracleObjectType ot)
{
    const qint32 number = ObjectTypeToD2XXO(ot);
    // Stays -1 when the kind belongs to another module kind or has no row.
    int order = -1;
    if (mt == mtOracleForms && IsFormsObjectType(ot)) {
        if (const tQVARd2ffol *row = objecttypes::formsRow(number))
            order = row->sortorder;
    } else if (mt == mtOracleReports && IsReportsObjectType(ot)) {
        if (const tRAPID2RRO_Object *row = objecttypes::reportsRow(number))
            order = row->SortOrder;
    }
    // A kind the display order does not list has no place of its own in it.
    if (order < 0)
        return 400000;
    // A higher display order gives a lower class, in steps of 100: order 5 gives 399500. Orders
    // above 4000 would turn negative and get 400000 instead.
    const int sortClass = 400000 - 100 * order;
    return sortClass < 0 ? 400000 : sortClass;
}

bool GetObjectTypeSortByName(TOracleModuleType mt, TOracleObjectType ot)
{
    // A kind without a row, or one that does not belong to the module kind, answers false.
    const qint32 number = ObjectTypeToD2XXO(ot);
    if (mt == mtOracleForms && IsFormsObjectType(ot)) {
        const tQVARd2ffol *row = objecttypes::formsRow(number);
        return row && row->sortbyname;
    }
    if (mt == mtOracleReports && IsReportsObjectType(ot)) {
        const tRAPID2RRO_Object *row = objecttypes::reportsRow(number);
        return row && row->SortByName;
    }
    return false;
}
