/*
 * Fills global tables of Reports properties, object kinds and enumerated values from one XML file
 * and answers look-ups by number, constant name, label or title. Elements are numbered by their
 * position in the file, and these numbers serve as table indexes. The reading order matters: value
 * groups come first because property types refer to them, then properties, then kinds, whose
 * entries refer to properties. After that the D2RP_ and D2RRO_ variables are looked up by name,
 * the display order is set from them and the title list is built from the labels. The look-ups
 * share the tables and one name list without locking, so a load must not run beside them.
 */
#include "oracleapi/metadata/reportsmetadata.h"

#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/metadata/foldedkey.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/metadataxml.h"

#include <QByteArray>
#include <QHash>

#include <pugixml.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

qint32 D2RP_TYP_UNKNOWN = 0;
qint32 D2RP_TYP_BOOLEAN = 0;
qint32 D2RP_TYP_NUMBER = 0;
qint32 D2RP_TYP_TEXT = 0;
qint32 D2RP_TYP_OBJECT = 0;
qint32 D2RP_TYP_DATE = 0;
qint32 D2RP_TYP_NBOOLEAN = 0;

qint32 D2RP_MIN = 0;
qint32 D2RP_MAX = 0;
qint32 D2RRO_MIN = 0;
qint32 D2RRO_MAX = 0;
qint32 D2RRO_UNDEFINED = 255;

#define QUELVAR_DEFINE_REPORTS_CONSTANT(name) qint32 name = 0;
QUELVAR_REPORTS_PROPERTY_CONSTANTS(QUELVAR_DEFINE_REPORTS_CONSTANT)
QUELVAR_REPORTS_OBJECT_CONSTANTS(QUELVAR_DEFINE_REPORTS_CONSTANT)
#undef QUELVAR_DEFINE_REPORTS_CONSTANT
qint32 D2RRO_DISTRIBUTION = 0;

// The index is the number of the property or kind. Rows past the loaded count keep their default
// values, so the loops here are bounded by the counts or by D2RP_MAX, not by the array size.
std::array<TReportsapi_PropNameEntry, ReportsPropertyRows> ReportsPropertyTable;
std::array<tRAPID2RRO_Object, ReportsObjectTypeRows> ReportsObjectTypeTable;
std::vector<tRAPID2RC_ObjectPropVal> ReportsPropertyValueGroups;
QString ReportsLabelLanguage;
qint32 ReportsVersion = -1;

namespace reportsmetadata {

// Set by LoadReportsMetadata, not by LoadReportsMetadataFile, so loading a file directly does not
// block a later load by version.
bool loadTried = false;
// Number of properties and kinds in the loaded file.
int propertyCount = 0;
int kindCount = 0;

// Every name of the file with its number: groups, group + value, properties, kinds
// and "kind_property" keys. Names ignore case; a second entry of a name is an error.
class NameList
{
public:
    void clear() { m_names.clear(); }
    void add(const QString &name, qint32 number)
    {
        // Joined names can collide as well as plain ones: group AB1 with value 2 and group AB with
        // value 12 both give AB12, and the second add throws.
        const QString key = FoldedKey(name);
        if (m_names.contains(key))
            throw MetadataError(QStringLiteral("Duplicate name %1 in the Reports name list").arg(name));
        m_names.insert(key, number);
    }
    // What the number means depends on the entry: a table index for groups, properties and kinds,
    // but a position inside a vector for group values and kind properties.
    std::optional<qint32> find(const QString &name) const
    {
        const auto it = m_names.constFind(FoldedKey(name));
        if (it == m_names.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    QHash<QString, qint32> m_names;
};

NameList names;
// Property labels with their numbers, sorted case-folded; built at the end of a load.
std::vector<std::pair<QString, qint32>> titleList;

// Makes "5_12" for kind 5 and property 12. The underscore keeps kind 1 with property 23 apart from
// kind 12 with property 3. No element name can equal such a key, since XML names do not begin with
// a digit.
QString typeKey(qint32 objectType, qint32 property)
{
    return QString::number(objectType) + QLatin1Char('_') + QString::number(property);
}

class ReportsFileReader
{
public:
    ReportsFileReader(pugi::xml_node root, const QString &defaultLanguage)
        : m_root(root), m_language(ReportsLabelLanguage.toUtf8()), m_default(defaultLanguage.toUtf8()) {}

    // Registers the group name with its index, and the group name joined with each value's Index
    // with the position in Values. If the first value of a group COLOR has Index 4, COLOR4 is
    // stored with 0, and ReportsValueLabel later searches for that key.
    void readValueGroups()
    {
        const pugi::xml_node groups = metadataxml::requiredChild(m_root, "PropertyValues");
        for (const pugi::xml_node groupNode : metadataxml::elementsOf(groups)) {
            tRAPID2RC_ObjectPropVal group;
            group.groupname = metadataxml::nameOf(groupNode);
            names.add(group.groupname, static_cast<qint32>(ReportsPropertyValueGroups.size()));
            const pugi::xml_node values = metadataxml::requiredChild(groupNode, "Constants");
            for (const pugi::xml_node node : metadataxml::elementsOf(values)) {
                tRAPID2RC_ObjectPropValE value;
                value.constname = metadataxml::nameOf(node);
                value.constval = metadataxml::intAttribute(node, "Index");
                value.labelname = label(node, "Labels");
                names.add(group.groupname + QString::number(value.constval),
                          static_cast<qint32>(group.Values.size()));
                group.Values.push_back(std::move(value));
            }
            ReportsPropertyValueGroups.push_back(std::move(group));
        }
    }

    // Numbers the properties by file order from 0 and resolves each Type. A Type that is no plain
    // type is taken as the name of a value group, so the groups must have been read before.
    void readProperties()
    {
        const std::vector<pugi::xml_node> properties =
            metadataxml::elementsOf(metadataxml::requiredChild(m_root, "Properties"));
        if (properties.size() > size_t(ReportsPropertyRows))
            throw MetadataError(QStringLiteral("Properties holds %1 properties, more than %2")
                                    .arg(properties.size()).arg(ReportsPropertyRows));
        int number = 0;
        for (const pugi::xml_node node : properties) {
            TReportsapi_PropNameEntry &row = ReportsPropertyTable[static_cast<size_t>(number)];
            const QString name = metadataxml::nameOf(node);
            row.propname = name.toUpper();
            row.val = number;
            row.labelname = label(node, "Labels");
            row.multiobj = true;
            const QString type = metadataxml::attributeOf(node, "Type");
            const QString upper = type.toUpper();
            // The array holds addresses because it is built once, while the codes are assigned
            // anew by each load; the code is read when a match is found.
            static const std::pair<const char *, const qint32 *> plainTypes[] = {
                {"TEXT", &D2RP_TYP_TEXT},     {"BOOLEAN", &D2RP_TYP_BOOLEAN}, {"NBOOLEAN", &D2RP_TYP_NBOOLEAN},
                {"NUMBER", &D2RP_TYP_NUMBER}, {"DATE", &D2RP_TYP_DATE},       {"OBJECT", &D2RP_TYP_OBJECT}};
            const auto plain = std::find_if(std::begin(plainTypes), std::end(plainTypes),
                                            [&](const auto &t) { return upper == QLatin1String(t.first); });
            if (plain != std::end(plainTypes)) {
                row.datatype = *plain->second;
            } else {
                const auto group = std::find_if(ReportsPropertyValueGroups.begin(), ReportsPropertyValueGroups.end(),
                                                [&](const auto &g) { return g.groupname.toUpper() == upper; });
                if (group == ReportsPropertyValueGroups.end())
                    throw ReportsAPIException(QStringLiteral("REP-0027:Reports property type  <%1> is unknown!").arg(type));
                // An enumerated property counts as a number; enumeration keeps the index of its
                // group, through which the value look-ups reach labels and constant names.
                row.datatype = D2RP_TYP_NUMBER;
                row.enumeration = static_cast<qint32>(group - ReportsPropertyValueGroups.begin());
            }
            names.add(name, number);
            ++number;
        }
        // propertyNumber tests against this count, so it has to be set before readObjectKinds
        // runs. With no properties D2RP_MAX becomes -1 and checkProperty refuses each number.
        propertyCount = number;
        D2RP_MAX = number - 1;
    }

    // Numbers the kinds by file order and fills their rows. Image is required and throws when
    // absent; the other attributes fall back to empty text, false or -1. Flags need the exact
    // upper case text TRUE.
    void readObjectKinds()
    {
        const std::vector<pugi::xml_node> objects = metadataxml::elementsOf(metadataxml::requiredChild(m_root, "Objects"));
        if (objects.size() > size_t(ReportsObjectTypeRows))
            throw MetadataError(QStringLiteral("Objects holds %1 object kinds, more than %2")
                                    .arg(objects.size()).arg(ReportsObjectTypeRows));
        int number = 0;
        for (const pugi::xml_node node : objects) {
            using metadataxml::attributeOf;
            tRAPID2RRO_Object &kind = ReportsObjectTypeTable[static_cast<size_t>(number)];
            kind.constname = metadataxml::nameOf(node);
            names.add(kind.constname, number);
            kind.ROS_name = attributeOf(node, "ROS_String");
            kind.AutoCreate = attributeOf(node, "AutoCreated") == QLatin1String("TRUE");
            kind.ProcessAutoCreate = attributeOf(node, "ProcessAutoCreates") == QLatin1String("TRUE");
            kind.CreationString = decodeCreationString(attributeOf(node, "CreationString"));
            kind.ImageIndex = metadataxml::intAttribute(node, "Image");
            kind.ROS_CondField = attributeOf(node, "ROS_CND_FIELD");
            kind.ROS_CondValue = metadataxml::intAttributeOr(node, "ROS_CND_VALUE", -1);
            kind.ROS_Cond2Field = attributeOf(node, "ROS_CND2_FIELD");
            kind.ROS_Cond2Value = metadataxml::intAttributeOr(node, "ROS_CND2_VALUE", -1);
            kind.Deletable = attributeOf(node, "Deletable") == QLatin1String("TRUE");
            kind.labelname = label(node, "Labels");
            kind.labelnamePlural = label(node, "LabelsPlural");
            if (kind.labelnamePlural.isEmpty())
                kind.labelnamePlural = kind.labelname;
            // applyDisplayOrder sets both fields after the reading; a kind outside its lists keeps
            // these values.
            kind.SortOrder = -1;
            kind.SortByName = false;
            if (const pugi::xml_node properties = node.child("Properties"))
                readKindProperties(number, kind, properties);
            ++number;
        }
        kindCount = number;
    }

    void readConstants()
    {
        const pugi::xml_node max = metadataxml::requiredChild(m_root, "Constants").child("D2RRO_MAX");
        if (!max)
            throw MetadataError(QStringLiteral("constant \"D2RRO_MAX\" not found!"));
        D2RRO_MAX = metadataxml::intAttribute(max, "Value");
        // The scans walk kinds up to D2RRO_MAX; the table has no rows beyond 200.
        if (D2RRO_MAX < 0 || D2RRO_MAX >= ReportsObjectTypeRows)
            throw MetadataError(QStringLiteral("Constants/D2RRO_MAX %1 is outside 0 to %2")
                                    .arg(D2RRO_MAX).arg(ReportsObjectTypeRows - 1));
    }

private:
    void readKindProperties(int kindNumber, tRAPID2RRO_Object &kind, pugi::xml_node properties)
    {
        using metadataxml::attributeOf;
        for (const pugi::xml_node node : metadataxml::elementsOf(properties)) {
            const QString name = metadataxml::nameOf(node);
            const std::optional<qint32> property = propertyNumber(name);
            if (!property) {
                // Properties of other versions are skipped; anything else is a fault.
                if (name.startsWith(QLatin1String("D2RP")))
                    continue;
                throw MetadataError(QStringLiteral("%1 is not a known property").arg(metadataxml::elementPath(node)));
            }
            tRAPID2RRO_ObjectProps entry;
            entry.PropPNum = *property;
            entry.RexName = attributeOf(node, "ROS_String");
            // A ROS_String that starts with D2RP refers to another property; when the file does
            // not define that property, namefrom is -1, the same as for no reference.
            if (entry.RexName.startsWith(QLatin1String("D2RP")))
                entry.namefrom = propertyNumber(entry.RexName).value_or(-1);
            entry.bitlow = metadataxml::intAttributeOr(node, "BIT_LOW", -1);
            entry.bithigh = metadataxml::intAttributeOr(node, "BIT_HIGH", -1);
            checkBitRange(node, entry);
            entry.isHidden = attributeOf(node, "Hidden") == QLatin1String("TRUE");
            entry.ros_datatype = attributeOf(node, "ROS_DataType");
            entry.DefValue = attributeOf(node, "Default");
            // The stored number is the position in kind.Properties, not in the file, because
            // skipped properties take no place; it must be taken before the push_back. A property
            // listed twice in one kind makes the same key and throws.
            names.add(typeKey(kindNumber, entry.PropPNum), static_cast<qint32>(kind.Properties.size()));
            kind.Properties.push_back(std::move(entry));
        }
    }

    // A range must lie within one 32-bit number: the readers shift by it.
    static void checkBitRange(pugi::xml_node node, const tRAPID2RRO_ObjectProps &entry)
    {
        // Leaving out both ends gives -1 to -1, meaning no range. Otherwise 1 to 32 and 5 to 5
        // pass, while 0 to 4, 8 to 3 and a low end of 3 without a high end throw.
        const bool none = entry.bitlow == -1 && entry.bithigh == -1;
        const bool valid = entry.bitlow >= 1 && entry.bitlow <= entry.bithigh && entry.bithigh <= 32;
        if (!none && !valid)
            throw MetadataError(QStringLiteral("%1 has the bit range %2 to %3 outside 1 to 32")
                                    .arg(metadataxml::elementPath(node)).arg(entry.bitlow).arg(entry.bithigh));
    }

    // Only names of properties count, not groups or kinds that share the name list.
    static std::optional<qint32> propertyNumber(const QString &name)
    {
        // The shared list may return the number of a group or kind, which can also be a valid
        // property index. Comparing propname settles it: a kind numbered 7 leads to row 7, but
        // that row bears another name.
        const std::optional<qint32> number = names.find(name);
        if (!number || *number < 0 || *number >= propertyCount
            || ReportsPropertyTable[static_cast<size_t>(*number)].propname != name.toUpper())
            return std::nullopt;
        return number;
    }

    // The file writes "<" and ">" of the REX text as ":*+" and ":*-".
    static QString decodeCreationString(QString text)
    {
        return text.replace(QLatin1String(":*+"), QLatin1String("<")).replace(QLatin1String(":*-"), QLatin1String(">"));
    }

    QString label(pugi::xml_node node, const char *child) const
    {
        return metadataxml::labelOf(node, child, m_language, m_default);
    }

    pugi::xml_node m_root;
    QByteArray m_language; // the label language, as UTF-8
    QByteArray m_default;  // the file's default language, as UTF-8
};

// Passes each variable's own name, as text, to the look-up, so the name list must be complete. A
// listed name missing from the file throws REP-0002; D2RRO_DISTRIBUTION, kept out of the lists,
// becomes 0 instead.
void lookUpReaderConstants()
{
#define QUELVAR_LOOK_UP_PROPERTY(name) name = ReportsPropertyNumber(QStringLiteral(#name));
    QUELVAR_REPORTS_PROPERTY_CONSTANTS(QUELVAR_LOOK_UP_PROPERTY)
#undef QUELVAR_LOOK_UP_PROPERTY
#define QUELVAR_LOOK_UP_OBJECT(name) name = ReportsObjectTypeNumber(QStringLiteral(#name));
    QUELVAR_REPORTS_OBJECT_CONSTANTS(QUELVAR_LOOK_UP_OBJECT)
#undef QUELVAR_LOOK_UP_OBJECT
    D2RRO_DISTRIBUTION = names.find(QStringLiteral("D2RRO_DISTRIBUTION")).value_or(0);
}

// Gives the listed kinds their place, so D2RRO_REPORT_MODULE gets 1 and D2RRO_QUERY, fifth in the
// list, gets 5. It must run after lookUpReaderConstants, because the array takes the current
// values of the D2RRO_ variables.
void applyDisplayOrder()
{
#define QUELVAR_DISPLAY_ENTRY(name) name,
    const qint32 order[] = {QUELVAR_REPORTS_DISPLAY_ORDER(QUELVAR_DISPLAY_ENTRY)};
#undef QUELVAR_DISPLAY_ENTRY
    int position = 0;
    for (const qint32 kind : order) {
        // Counted before the range test, so a skipped kind leaves a gap and the others keep their
        // list places.
        ++position;
        if (kind >= 0 && kind < kindCount)
            ReportsObjectTypeTable[static_cast<size_t>(kind)].SortOrder = position;
    }
    for (const qint32 kind : {D2RRO_PROG_UNIT, D2RRO_SYS_PARAM, D2RRO_USER_PARAM})
        if (kind >= 0 && kind < kindCount)
            ReportsObjectTypeTable[static_cast<size_t>(kind)].SortByName = true;
}

void buildTitleList()
{
    titleList.clear();
    for (int i = 0; i <= D2RP_MAX; ++i)
        titleList.emplace_back(FoldedKey(ReportsPropertyTable[static_cast<size_t>(i)].labelname), i);
    // Stable, so properties that share a label stay in ascending number and the binary search in
    // TryGetReportsPropertyByTitle lands on the lowest one.
    std::stable_sort(titleList.begin(), titleList.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
}

// Guards the direct table accesses of the look-ups below. A load holds D2RP_MAX at -1 until its
// properties are read, so after a load that failed before that point each number is refused.
void checkProperty(qint32 property)
{
    if (property < 0 || property > D2RP_MAX)
        throw ReportsAPIException(
            QStringLiteral("REP-0007:Value <%1> is not a valid Property Constant Value!").arg(property));
}

} // namespace reportsmetadata

QString ReportsMetadataFileName(int versionCode)
{
    // The position in the array is the version code: 0 gives reports50.xml, 7 gives
    // reports11g.xml. A name inserted in the middle would shift the codes after it.
    static const char *const files[] = {"reports50.xml", "reports52.xml", "reports60.xml",
                                        "reports6i.xml", "reports9i.xml", "reports10g.xml",
                                        "reports10gR2.xml", "reports11g.xml", "reports12c.xml"};
    if (versionCode < 0 || versionCode >= static_cast<int>(std::size(files)))
        return QStringLiteral("reports6i.xml");
    return QLatin1String(files[versionCode]);
}

void SetReportsVersion(int versionCode)
{
    ReportsVersion = versionCode;
    LoadReportsMetadata();
}

void LoadReportsMetadata()
{
    // One load per process: a failed load is not tried again, and a later activation
    // of another version keeps the first version's tables.
    if (reportsmetadata::loadTried)
        return;
    // Set before the load, so an exception from it still counts as the one try.
    reportsmetadata::loadTried = true;
    LoadReportsMetadataFile(GetMetadataDirectory() + ReportsMetadataFileName(ReportsVersion));
}

void LoadReportsMetadataFile(const QString &fileName)
{
    using namespace reportsmetadata;

    // Without this reset the name list would refuse repeated entries as duplicates and the groups
    // would pile up. References handed out earlier by GetReportsTypeProperty become invalid here.
    ReportsPropertyTable.fill(TReportsapi_PropNameEntry{});
    ReportsObjectTypeTable.fill(tRAPID2RRO_Object{});
    ReportsPropertyValueGroups.clear();
    names.clear();
    titleList.clear();
    propertyCount = 0;
    kindCount = 0;
    D2RP_MIN = 0;
    D2RP_MAX = -1;
    D2RRO_MIN = 0;
    D2RRO_MAX = -1;
    D2RRO_UNDEFINED = 255;

    // Assigned before the reading, because readProperties copies these codes into the rows.
    D2RP_TYP_UNKNOWN = 0;
    D2RP_TYP_BOOLEAN = 1;
    D2RP_TYP_NUMBER = 2;
    D2RP_TYP_TEXT = 3;
    D2RP_TYP_OBJECT = 4;
    D2RP_TYP_DATE = 5;
    D2RP_TYP_NBOOLEAN = 6;

    try {
        pugi::xml_document document;
        const pugi::xml_node root = metadataxml::loadRoot(document, fileName);
        const pugi::xml_node languages = metadataxml::requiredChild(root, "Languages");
        QString defaultLanguage = metadataxml::attributeOf(languages, "Default");
        // Without the attribute AMERICAN is used, but a Default that is present and empty stays
        // empty, and labelOf then skips the default language.
        if (!metadataxml::hasAttribute(languages, "Default"))
            defaultLanguage = QStringLiteral("AMERICAN");
        if (ReportsLabelLanguage.isEmpty())
            ReportsLabelLanguage = MetadataLanguage;

        // The constructor copies ReportsLabelLanguage, so the language must be settled by now.
        ReportsFileReader reader(root, defaultLanguage);
        reader.readValueGroups();
        reader.readProperties();
        reader.readObjectKinds();
        reader.readConstants();
    } catch (const std::exception &e) {
        throw ReportsAPIException(QStringLiteral("REP-0003:Error processing file %1=>%2")
                                      .arg(fileName, QString::fromUtf8(e.what())));
    }

    // This runs outside the try block: a missing constant is reported with the REP-0002 message of
    // its look-up, without the REP-0003 prefix and file name.
    lookUpReaderConstants();
    applyDisplayOrder();
    buildTitleList();
    // The merged constant list of the Forms side includes the Reports names.
    RebuildMetadataLookupLists();
}

// The search covers the whole name list and does not test that the hit is a property; a group or
// kind name yields its number too.
qint32 ReportsPropertyNumber(const QString &constName)
{
    const std::optional<qint32> number = reportsmetadata::names.find(constName);
    if (!number)
        throw ReportsAPIException(QStringLiteral("REP-0002:Error locating property constant %1!").arg(constName));
    return *number;
}

qint32 ReportsObjectTypeNumber(const QString &constName)
{
    const std::optional<qint32> number = reportsmetadata::names.find(constName);
    if (!number)
        throw ReportsAPIException(QStringLiteral("REP-0002:Error locating object constant <%1>!").arg(constName));
    return *number;
}

// Goes from the key to the position in the kind's Properties. The reference points into the global
// table and holds until the next load.
const tRAPID2RRO_ObjectProps &GetReportsTypeProperty(qint32 objectType, qint32 property)
{
    const QString key = reportsmetadata::typeKey(objectType, property);
    const std::optional<qint32> position = reportsmetadata::names.find(key);
    if (!position || objectType < 0 || objectType >= ReportsObjectTypeRows)
        throw ReportsAPIException(QStringLiteral("REP-0002:Error locating property constant %1!").arg(key));
    return ReportsObjectTypeTable[static_cast<size_t>(objectType)].Properties.at(static_cast<size_t>(*position));
}

// Returns the display label in the loaded language, not the D2RP_ constant; it is empty when the
// file gives no label.
QString ReportsPropertyName(qint32 property)
{
    reportsmetadata::checkProperty(property);
    return ReportsPropertyTable[static_cast<size_t>(property)].labelname;
}

qint32 ReportsPropertyType(qint32 property)
{
    reportsmetadata::checkProperty(property);
    // Both Boolean codes come back as D2RP_TYP_BOOLEAN; a caller that must know whether the stored
    // value is inverted has to read datatype from the table row.
    const qint32 type = ReportsPropertyTable[static_cast<size_t>(property)].datatype;
    return type == D2RP_TYP_NBOOLEAN ? D2RP_TYP_BOOLEAN : type;
}

// Joins group name and value into the key stored by readValueGroups, which leads to a position in
// Values. A property without a group and a value without an entry both end in REP-0004.
QString ReportsValueLabel(qint32 property, qint32 value)
{
    reportsmetadata::checkProperty(property);
    const qint32 group = ReportsPropertyTable[static_cast<size_t>(property)].enumeration;
    if (group >= 0) {
        const tRAPID2RC_ObjectPropVal &values = ReportsPropertyValueGroups[static_cast<size_t>(group)];
        const std::optional<qint32> position =
            reportsmetadata::names.find(values.groupname + QString::number(value));
        if (position)
            return values.Values.at(static_cast<size_t>(*position)).labelname;
    }
    throw ReportsAPIException(QStringLiteral("REP-0004:Can not translate this property constant value!"));
}

// Scans the group by constval and, unlike ReportsValueLabel, does not fail for an unknown value:
// with no group or no match, 7 comes back as the text "7". An invalid property number still
// throws.
QString ReportsValueConstantName(qint32 property, qint32 value)
{
    reportsmetadata::checkProperty(property);
    const qint32 group = ReportsPropertyTable[static_cast<size_t>(property)].enumeration;
    if (group >= 0)
        for (const tRAPID2RC_ObjectPropValE &entry : ReportsPropertyValueGroups[static_cast<size_t>(group)].Values)
            if (entry.constval == value)
                return entry.constname;
    return QString::number(value);
}

qint32 ReportsValueByLabel(const QString &label, qint32 property)
{
    std::optional<qint32> found;
    const auto search = [&](const tRAPID2RC_ObjectPropVal &group) {
        for (const tRAPID2RC_ObjectPropValE &entry : group.Values)
            if (entry.labelname.compare(label, Qt::CaseInsensitive) == 0) {
                // The return leaves the lambda, not the function: the first match within a group
                // counts, and with property -1 the remaining groups are still searched and may
                // overwrite found.
                found = entry.constval;
                return;
            }
    };
    if (property == -1) {
        for (const tRAPID2RC_ObjectPropVal &group : ReportsPropertyValueGroups)
            search(group);
    } else {
        reportsmetadata::checkProperty(property);
        const qint32 group = ReportsPropertyTable[static_cast<size_t>(property)].enumeration;
        if (group >= 0)
            search(ReportsPropertyValueGroups[static_cast<size_t>(group)]);
    }
    if (!found)
        throw ReportsAPIException(QStringLiteral("REP-0025:PropertyValue with label <'%1'> not found!").arg(label));
    return *found;
}

qint32 ReportsValueByName(const QString &constName)
{
    std::optional<qint32> found;
    for (const tRAPID2RC_ObjectPropVal &group : ReportsPropertyValueGroups)
        for (const tRAPID2RC_ObjectPropValE &entry : group.Values)
            if (entry.constname.compare(constName, Qt::CaseInsensitive) == 0) {
                found = entry.constval;
                // Leaves the inner loop alone, so when several groups hold the name, the last of
                // them decides.
                break;
            }
    if (!found)
        throw ReportsAPIException(QStringLiteral("REP-0025:PropertyValue with name <'%1'> not found!").arg(constName));
    return *found;
}

qint32 TryGetReportsPropertyByTitle(const QString &title)
{
    // Folded as buildTitleList folds the labels; the list is sorted by those keys, so an unfolded
    // title could miss its entry.
    const QString folded = FoldedKey(title);
    const auto &list = reportsmetadata::titleList;
    const auto it = std::lower_bound(list.begin(), list.end(), folded,
                                     [](const auto &entry, const QString &k) { return entry.first < k; });
    return it != list.end() && it->first == folded ? it->second : -1;
}

qint32 ReportsPropertyByTitle(const QString &title)
{
    const qint32 number = TryGetReportsPropertyByTitle(title);
    if (number < 0)
        throw FormsAPIException(QStringLiteral("Property by title \"%1\" not found").arg(title), 1);
    return number;
}

// Adds to the end of the list without clearing it. Values carry their constval, properties and
// kinds their index, so the same number can appear under several names. The loops stop at the
// loaded counts, which keeps blank rows out.
void AppendReportsConstants(std::vector<std::pair<QString, qint32>> &list)
{
    for (int i = 0; i < reportsmetadata::propertyCount; ++i)
        list.emplace_back(ReportsPropertyTable[static_cast<size_t>(i)].propname, i);
    for (const tRAPID2RC_ObjectPropVal &group : ReportsPropertyValueGroups)
        for (const tRAPID2RC_ObjectPropValE &entry : group.Values)
            list.emplace_back(entry.constname, entry.constval);
    for (int i = 0; i < reportsmetadata::kindCount; ++i)
        list.emplace_back(ReportsObjectTypeTable[static_cast<size_t>(i)].constname, i);
}
