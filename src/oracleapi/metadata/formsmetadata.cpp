/*
 * Reads a version's XML file into process-wide tables and answers searches by constant name or
 * property title from two hash lists built from them. A load empties the lists and fixed-size
 * tables, then reads constants, statuses, value groups, properties and object types. It merges the
 * names into one list, through which it sets the cached constant globals and the display order.
 * The sequence matters because later stages use numbers left by earlier ones. Each rebuild of the
 * lists also raises a generation count that tells caches their values are out of date.
 */
#include "oracleapi/metadata/formsmetadata.h"

#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/metadata/foldedkey.h"
#include "oracleapi/metadata/metadatacache.h"
#include "oracleapi/metadata/metadataxml.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QByteArray>
#include <QHash>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <utility>

#define QUELVAR_DEFINE_CACHED_CONSTANT(name) qint32 name = 0;
QUELVAR_CACHED_D2FS_CONSTANTS(QUELVAR_DEFINE_CACHED_CONSTANT)
QUELVAR_CACHED_D2FFO_CONSTANTS(QUELVAR_DEFINE_CACHED_CONSTANT)
QUELVAR_CACHED_D2FP_CONSTANTS(QUELVAR_DEFINE_CACHED_CONSTANT)
QUELVAR_CACHED_D2FC_CONSTANTS(QUELVAR_DEFINE_CACHED_CONSTANT)
#undef QUELVAR_DEFINE_CACHED_CONSTANT

qint32 BINTOTEXT = 0;
// These globals are set by readConstants itself and not through the look-up list, because property
// rows need the type numbers before that list exists.
qint32 TEXTTOBIN = 0;
qint32 D2FP_MAX = 0;
qint32 D2FP_MIN = 0;
qint32 D2FS_MAX = 0;
qint32 D2FFO_MAX = 0;
qint32 D2FFO_MIN = 0;
qint32 D2FFO_UNDEFINED = 0;
qint32 D2FP_UNDEFINED = 0;
qint32 D2FP_TYP_UNKNOWN = 0;
qint32 D2FP_TYP_BOOLEAN = 0;
qint32 D2FP_TYP_NUMBER = 0;
qint32 D2FP_TYP_TEXT = 0;
qint32 D2FP_TYP_OBJECT = 0;
qint32 D2FP_ALL_PROPERTIES = 0;

std::array<TFORMSAPI_PROPNAMEEntry, FormsPropertyRows> FormsPropertyTable;
std::array<tQVARd2ffol, FormsObjectTypeRows> FormsObjectTypeTable;
std::vector<tQVARd2fsE> FormsErrorTable;
std::vector<TQVARd2fc_PropVal> FormsPropertyValueGroups;
QString BooleanTrueLabel;
QString BooleanFalseLabel;
QString MetadataLanguage;

namespace formsmetadata {

// (key, number) pairs searched by key; keys are filed case-folded (FoldedKey) so
// that look-ups ignore case. Of equal keys the first added wins.
class LookupList
{
public:
    // Fills a separate hash and moves it in at the end. The order of the entries matters: with
    // ("A", 1) followed by ("a", 2), both fold to "a" and the contains check keeps 1.
    void build(const std::vector<std::pair<QString, qint32>> &entries)
    {
        QHash<QString, qint32> numbers;
        numbers.reserve(qsizetype(entries.size()));
        for (const auto &[name, number] : entries) {
            const QString key = FoldedKey(name);
            if (!numbers.contains(key))
                numbers.insert(key, number);
        }
        m_numbers = std::move(numbers);
    }
    void clear() { m_numbers.clear(); }
    // folded: as FoldedKey gives it.
    std::optional<qint32> findFolded(const QString &folded) const
    {
        const auto it = m_numbers.constFind(folded);
        if (it == m_numbers.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    QHash<QString, qint32> m_numbers;
};

LookupList mergedConstantList;
LookupList formsPropertyTitleList;
std::atomic<quint64> metadataGeneration{0};

struct CachedConstant
{
    const char *name;
    qint32 *value;
};

#define QUELVAR_CACHED_ENTRY(name) {#name, &name},
// Looked up before the property and value constants, since applyDisplayOrder reads the object-type
// numbers set here.
const CachedConstant statusAndTypeConstants[] = {
    QUELVAR_CACHED_D2FS_CONSTANTS(QUELVAR_CACHED_ENTRY)
    QUELVAR_CACHED_D2FFO_CONSTANTS(QUELVAR_CACHED_ENTRY)
};
const CachedConstant propertyAndValueConstants[] = {
    QUELVAR_CACHED_D2FP_CONSTANTS(QUELVAR_CACHED_ENTRY)
    QUELVAR_CACHED_D2FC_CONSTANTS(QUELVAR_CACHED_ENTRY)
};
#undef QUELVAR_CACHED_ENTRY

#define QUELVAR_DISPLAY_ENTRY(name) &name,
// Holds addresses, not numbers, since object-type numbers differ by version and are known only
// after a load. The place in this array gives the sort order.
qint32 *const displayOrder[] = {QUELVAR_FORMS_DISPLAY_ORDER(QUELVAR_DISPLAY_ENTRY)};
#undef QUELVAR_DISPLAY_ENTRY

QString withFile(const QString &message, const QString &fileName)
{
    return QStringLiteral("%1 (metadata file %2)").arg(message, fileName);
}

// Reads the Forms file into the tables; failures raise MetadataError (or the
// ReportsAPIException of an unknown property type) without the file name.
class FormsFileReader
{
public:
    // Copies the label language at construction, so MetadataLanguage must be settled before a
    // reader is made.
    FormsFileReader(pugi::xml_node root, const QString &defaultLanguage)
        : m_root(root), m_language(MetadataLanguage.toUtf8()), m_default(defaultLanguage.toUtf8()) {}

    // Must run before readProperties, which stores the D2FP_TYP_ numbers set here. The maxima are
    // assigned before they are checked, so a refused file leaves its bad value in the global;
    // RebuildMetadataLookupLists therefore limits D2FP_MAX and D2FS_MAX itself.
    void readConstants()
    {
        m_constants = metadataxml::requiredChild(m_root, "Constants");
        BINTOTEXT = constant("BINTOTEXT");
        TEXTTOBIN = constant("TEXTTOBIN");
        D2FP_MAX = constant("D2FP_MAX");
        D2FP_MIN = 0;
        D2FS_MAX = constant("D2FS_MAX");
        D2FFO_MAX = constant("D2FFO_MAX");
        BooleanTrueLabel = constantLabel("D2FC_TRUE");
        BooleanFalseLabel = constantLabel("D2FC_FALSE");
        D2FFO_MIN = 0;
        D2FFO_UNDEFINED = constant("D2FFO_UNDEFINED");
        D2FP_UNDEFINED = constant("D2FP_UNDEFINED");
        D2FP_TYP_UNKNOWN = constant("D2FP_TYP_UNKNOWN");
        D2FP_TYP_BOOLEAN = constant("D2FP_TYP_BOOLEAN");
        D2FP_TYP_NUMBER = constant("D2FP_TYP_NUMBER");
        D2FP_TYP_TEXT = constant("D2FP_TYP_TEXT");
        D2FP_TYP_OBJECT = constant("D2FP_TYP_OBJECT");
        D2FP_ALL_PROPERTIES = constant("D2FP_ALL_PROPERTIES");
        constantLabel("D2FP_ALL_PROPERTIES");  // must be present; nothing keeps it

        // The table has rows up to 1000 only; a larger maximum would make every walk
        // up to D2FP_MAX read past its end.
        if (D2FP_MAX < 0 || D2FP_MAX >= FormsPropertyRows)
            throw MetadataError(QStringLiteral("Constants/D2FP_MAX %1 is outside 0 to %2")
                                    .arg(D2FP_MAX).arg(FormsPropertyRows - 1));
        if (D2FFO_MAX < 0 || D2FFO_MAX >= FormsObjectTypeRows)
            throw MetadataError(QStringLiteral("Constants/D2FFO_MAX %1 is outside 0 to %2")
                                    .arg(D2FFO_MAX).arg(FormsObjectTypeRows - 1));
        if (D2FS_MAX < 0 || D2FS_MAX >= FormsErrorRowLimit)
            throw MetadataError(QStringLiteral("Constants/D2FS_MAX %1 is outside 0 to %2")
                                    .arg(D2FS_MAX).arg(FormsErrorRowLimit - 1));
    }

    // The table grows to the highest number met so far: statuses 0 and then 3 give four rows, with
    // 1 and 2 left empty. A repeated number overwrites the earlier row.
    void readErrors()
    {
        const pugi::xml_node errors = metadataxml::requiredChild(m_root, "Errors");
        FormsErrorTable.clear();
        for (const pugi::xml_node node : metadataxml::elementsOf(errors)) {
            const int number = inRange(node, 0, FormsErrorRowLimit - 1);
            if (FormsErrorTable.size() < static_cast<size_t>(number) + 1)
                FormsErrorTable.resize(static_cast<size_t>(number) + 1);
            FormsErrorTable[static_cast<size_t>(number)] = {metadataxml::nameOf(node), label(node)};
        }
    }

    // Has to come before readProperties, which searches these groups and stores the position of
    // the match. Positions follow the file's order, so the third group is index 2.
    void readValueGroups()
    {
        const pugi::xml_node groups = metadataxml::requiredChild(m_root, "PropertyValues");
        FormsPropertyValueGroups.clear();
        for (const pugi::xml_node groupNode : metadataxml::elementsOf(groups)) {
            TQVARd2fc_PropVal group;
            group.groupname = metadataxml::nameOf(groupNode);
            const pugi::xml_node values = metadataxml::requiredChild(groupNode, "Constants");
            for (const pugi::xml_node node : metadataxml::elementsOf(values))
                group.values.push_back({metadataxml::nameOf(node), metadataxml::intAttribute(node, "Value"),
                                        label(node)});
            FormsPropertyValueGroups.push_back(std::move(group));
        }
    }

    // Files each property under its number, not its place in the file. A type that is none of the
    // four basic ones is taken as the name of a value group.
    void readProperties()
    {
        const pugi::xml_node properties = metadataxml::requiredChild(m_root, "Properties");
        for (const pugi::xml_node node : metadataxml::elementsOf(properties)) {
            const int number = inRange(node, 0, FormsPropertyRows - 1);
            TFORMSAPI_PROPNAMEEntry &row = FormsPropertyTable[static_cast<size_t>(number)];
            // Clears what an earlier element with the same number left, notably enumeration and
            // multiobj, which not every branch sets.
            row = TFORMSAPI_PROPNAMEEntry{};
            row.propname = metadataxml::nameOf(node);
            row.val = number;
            row.labelname = label(node);
            const QString type = metadataxml::attributeOf(node, "Type");
            const QString upper = type.toUpper();
            if (upper == QLatin1String("TEXT")) {
                row.datatype = D2FP_TYP_TEXT;
            } else if (upper == QLatin1String("BOOLEAN")) {
                row.datatype = D2FP_TYP_BOOLEAN;
            } else if (upper == QLatin1String("NUMBER")) {
                row.datatype = D2FP_TYP_NUMBER;
            } else if (upper == QLatin1String("OBJECT")) {
                row.datatype = D2FP_TYP_OBJECT;
                // A property named after a single window, canvas, object or menu refers
                // to one object; every other object property heads a list.
                const QString &n = row.propname;
                row.multiobj = !(n.endsWith(QLatin1String("_WIN")) || n.endsWith(QLatin1String("_CNV"))
                                 || n.endsWith(QLatin1String("_OBJ")) || n.endsWith(QLatin1String("_MNU")));
            } else {
                // Group names are compared exactly with the upper-cased type, so a group matches
                // only when its own name is in upper case.
                const auto group = std::find_if(FormsPropertyValueGroups.begin(), FormsPropertyValueGroups.end(),
                                                [&](const TQVARd2fc_PropVal &g) { return g.groupname == upper; });
                if (group == FormsPropertyValueGroups.end())
                    throw ReportsAPIException(QStringLiteral("Forms property type  <%1> is unknown!").arg(type));
                // An enumerated property is stored as a number, and enumeration leads to its
                // group. As that is an index, the groups must not be reordered afterwards.
                row.datatype = D2FP_TYP_NUMBER;
                row.enumeration = static_cast<qint32>(group - FormsPropertyValueGroups.begin());
            }
        }
    }

    // Leaves sortorder at -1 and sortbyname false; applyDisplayOrder sets them later, once the
    // type constants have their numbers.
    void readObjectTypes()
    {
        const pugi::xml_node objects = metadataxml::requiredChild(m_root, "Objects");
        for (const pugi::xml_node node : metadataxml::elementsOf(objects)) {
            const int number = inRange(node, 0, FormsObjectTypeRows - 1);
            tQVARd2ffol &row = FormsObjectTypeTable[static_cast<size_t>(number)];
            row = tQVARd2ffol{};
            row.constname = metadataxml::nameOf(node);
            row.labelname = label(node);
            // The plural has no default-language fallback: without a plural in the
            // label language the singular stands in.
            row.labelnamePlural = metadataxml::labelOf(node, "LabelsPlural", m_language, {});
            if (row.labelnamePlural.isEmpty())
                row.labelnamePlural = row.labelname;
            row.imageindex = metadataxml::intAttributeOr(node, "Image", -1);
        }
    }

private:
    qint32 constant(const char *name) const
    {
        const pugi::xml_node node = m_constants.child(name);
        if (!node)
            throw MetadataError(QStringLiteral("constant \"%1\" not found!").arg(QLatin1String(name)));
        return metadataxml::intAttribute(node, "Value");
    }

    QString constantLabel(const char *name) const
    {
        const pugi::xml_node node = m_constants.child(name);
        if (!node)
            throw MetadataError(QStringLiteral("constant \"%1\" not found!").arg(QLatin1String(name)));
        if (!node.child("Labels"))
            throw MetadataError(QStringLiteral("Labels for \"%1\" not found!").arg(QLatin1String(name)));
        return label(node);
    }

    QString label(pugi::xml_node node) const
    {
        return metadataxml::labelOf(node, "Labels", m_language, m_default);
    }

    // The element's Value, which indexes a table with rows low to high.
    static int inRange(pugi::xml_node node, int low, int high)
    {
        // Checked here so that callers can use the result as an index without a further test.
        const int number = metadataxml::intAttribute(node, "Value");
        if (number < low || number > high)
            throw MetadataError(QStringLiteral("%1 has the number %2 outside %3 to %4")
                                    .arg(metadataxml::elementPath(node)).arg(number).arg(low).arg(high));
        return number;
    }

    pugi::xml_node m_root;
    QByteArray m_language; // the label language, as UTF-8
    QByteArray m_default;  // the file's default language, as UTF-8
    pugi::xml_node m_constants;
};

// Needs a built mergedConstantList. A name that it lacks gets -1, so no number of a previously
// loaded version survives in a global.
void lookUpCachedConstants(const CachedConstant *first, const CachedConstant *last)
{
    for (const CachedConstant *c = first; c != last; ++c)
        *c->value = mergedConstantList.findFolded(FoldedKey(QLatin1String(c->name))).value_or(-1);
}

// Positions also count types that the version lacks: if the second entry is -1, the first and
// third still get 1 and 3, so gaps are normal.
void applyDisplayOrder()
{
    int position = 0;
    for (const qint32 *type : displayOrder) {
        ++position;
        // An absent type is -1, which as size_t would index far outside the table.
        if (*type >= 0 && *type < FormsObjectTypeRows)
            FormsObjectTypeTable[static_cast<size_t>(*type)].sortorder = position;
    }
    for (const qint32 type : {D2FFO_PROG_UNIT, D2FFO_TRIGGER, D2FFO_LIB_PROG_UNIT})
        if (type >= 0 && type < FormsObjectTypeRows)
            FormsObjectTypeTable[static_cast<size_t>(type)].sortbyname = true;
}

} // namespace formsmetadata

QString GetMetadataDirectory()
{
    // The initializer of a static local runs once, even when several threads call.
    // QCoreApplication must exist by the first call, since the result is kept.
    static const QString directory = [] {
        QString dir = QCoreApplication::applicationDirPath();
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        // forms11g.xml serves as the marker whichever version is active. The fallback, two folders
        // up, is taken without a check.
        if (!QFileInfo::exists(dir + QLatin1String("forms11g.xml")))
            dir += QLatin1String("../../");
        return dir;
    }();
    return directory;
}

QString FormsMetadataFileName(int versionCode)
{
    // The version code is the index, so the order is fixed: 0 gives forms50.xml and 7 gives
    // forms11g.xml.
    static const char *const names[] = {"forms50.xml", "forms52.xml", "forms60.xml", "forms6i.xml", "forms9i.xml",
                                        "forms10g.xml", "forms10gR2.xml", "forms11g.xml", "forms12c.xml"};
    if (versionCode < 0 || versionCode >= static_cast<int>(std::size(names)))
        return {};
    return QLatin1String(names[versionCode]);
}

// Refuses an unknown code before touching any table, so the metadata loaded earlier stays in
// place.
void LoadFormsMetadata(int versionCode, const QString &homeNlsLanguage)
{
    const QString name = FormsMetadataFileName(versionCode);
    if (name.isEmpty())
        throw MetadataError(QStringLiteral("There is no Forms metadata for the version code %1").arg(versionCode));
    LoadFormsMetadataFile(GetMetadataDirectory() + name, homeNlsLanguage);
}

// Empties the lists first, so after a failed load searches find nothing until the next rebuild.
// FormsErrorTable and FormsPropertyValueGroups are cleared by their own read methods and keep
// their old rows if the load fails before those run.
void LoadFormsMetadataFile(const QString &fileName, const QString &homeNlsLanguage)
{
    using namespace formsmetadata;

    mergedConstantList.clear();
    formsPropertyTitleList.clear();
    FormsPropertyTable.fill(TFORMSAPI_PROPNAMEEntry{});
    FormsObjectTypeTable.fill(tQVARd2ffol{});

    // Owns the parsed tree; root and the reader's nodes only point into it and must not outlive
    // it.
    pugi::xml_document document;
    try {
        const pugi::xml_node root = metadataxml::loadRoot(document, fileName);
        const pugi::xml_node languages = metadataxml::requiredChild(root, "Languages");
        QString defaultLanguage = metadataxml::attributeOf(languages, "Default");
        // Falls back to AMERICAN only when the attribute is absent; one that is present but empty
        // is taken as it stands.
        if (!metadataxml::hasAttribute(languages, "Default"))
            defaultLanguage = QStringLiteral("AMERICAN");
        // Once set, the language is kept by later loads. A text without "_" is used whole, and an
        // empty one leaves the language for a later load to set.
        if (MetadataLanguage.isEmpty())
            MetadataLanguage = homeNlsLanguage.section(QLatin1Char('_'), 0, 0).toUpper();

        FormsFileReader reader(root, defaultLanguage);
        reader.readConstants();
        reader.readErrors();
        reader.readValueGroups();
        reader.readProperties();
        reader.readObjectTypes();
    } catch (const MetadataError &e) {
        throw MetadataError(withFile(e.message(), fileName));
    }

    // The look-ups below search this list, which was emptied at the start. The second rebuild
    // raises the generation again, so a value cached in between from half-set globals is made
    // anew.
    RebuildMetadataLookupLists();
    lookUpCachedConstants(std::begin(statusAndTypeConstants), std::end(statusAndTypeConstants));
    applyDisplayOrder();
    lookUpCachedConstants(std::begin(propertyAndValueConstants), std::end(propertyAndValueConstants));
    // The lists stay built: readers on other threads search them without a lock.
    RebuildMetadataLookupLists();
}

// Collects the pairs first and builds both lists at the end. The order of collection settles
// clashes, since the first of equal names wins: properties, object types, statuses, value
// constants, Reports constants, then the globals listed by name.
void RebuildMetadataLookupLists()
{
    using namespace formsmetadata;

    std::vector<std::pair<QString, qint32>> constants;
    std::vector<std::pair<QString, qint32>> titles;
    // Caps the walk at row 1000, because a load that failed its range check leaves the bad maximum
    // behind and a Reports load may rebuild after it. A negative maximum becomes -1 and the loop
    // does not run.
    const int lastProperty = std::clamp(D2FP_MAX, -1, FormsPropertyRows - 1);
    for (int i = 0; i <= lastProperty; ++i) {
        constants.emplace_back(FormsPropertyTable[static_cast<size_t>(i)].propname, i);
        // Numbers rise, so if properties 12 and 40 share a title, a search by that title finds 12.
        titles.emplace_back(FormsPropertyTable[static_cast<size_t>(i)].labelname, i);
    }
    // Rows are skipped by empty label, not empty name, so an object type without a label is not
    // added here.
    for (int i = 0; i < FormsObjectTypeRows; ++i)
        if (!FormsObjectTypeTable[static_cast<size_t>(i)].labelname.isEmpty())
            constants.emplace_back(FormsObjectTypeTable[static_cast<size_t>(i)].constname, i);
    // The size is cast before 1 is subtracted, so an empty table gives -1 and no pass. With
    // D2FS_MAX 500 and 301 rows the walk ends at 300.
    const int lastStatus = std::min(D2FS_MAX, static_cast<int>(FormsErrorTable.size()) - 1);
    for (int i = 0; i <= lastStatus; ++i)
        if (!FormsErrorTable[static_cast<size_t>(i)].constname.isEmpty())
            constants.emplace_back(FormsErrorTable[static_cast<size_t>(i)].constname, i);
    for (const TQVARd2fc_PropVal &group : FormsPropertyValueGroups)
        for (const TQVARd2fc_PropValE &value : group.values)
            constants.emplace_back(value.constname, value.value);
    AppendReportsConstants(constants);
    // Makes limits and type codes searchable by name too. The values are copied now, so a change
    // to one of these globals shows only after another rebuild.
    const std::pair<const char *, qint32> cached[] = {
        {"BINTOTEXT", BINTOTEXT}, {"TEXTTOBIN", TEXTTOBIN}, {"D2FP_MAX", D2FP_MAX}, {"D2FP_MIN", D2FP_MIN},
        {"D2FP_ALL_PROPERTIES", D2FP_ALL_PROPERTIES}, {"D2FS_MAX", D2FS_MAX}, {"D2FFO_MIN", D2FFO_MIN},
        {"D2FFO_MAX", D2FFO_MAX}, {"D2RP_MAX", D2RP_MAX}, {"D2RP_MIN", D2RP_MIN}, {"D2RRO_MIN", D2RRO_MIN},
        {"D2RRO_MAX", D2RRO_MAX}, {"D2RRO_UNDEFINED", D2RRO_UNDEFINED}, {"D2FP_TYP_UNKNOWN", D2FP_TYP_UNKNOWN},
        {"D2FP_TYP_BOOLEAN", D2FP_TYP_BOOLEAN}, {"D2FP_TYP_NUMBER", D2FP_TYP_NUMBER},
        {"D2FP_TYP_TEXT", D2FP_TYP_TEXT}, {"D2FP_TYP_OBJECT", D2FP_TYP_OBJECT},
        {"D2RP_TYP_UNKNOWN", D2RP_TYP_UNKNOWN}, {"D2RP_TYP_BOOLEAN", D2RP_TYP_BOOLEAN},
        {"D2RP_TYP_NUMBER", D2RP_TYP_NUMBER}, {"D2RP_TYP_TEXT", D2RP_TYP_TEXT},
        {"D2RP_TYP_OBJECT", D2RP_TYP_OBJECT}, {"D2RP_TYP_DATE", D2RP_TYP_DATE},
        {"D2FFO_UNDEFINED", D2FFO_UNDEFINED}, {"D2FP_UNDEFINED", D2FP_UNDEFINED}};
    for (const auto &[name, value] : cached)
        constants.emplace_back(QLatin1String(name), value);

    // Rows without a name (numbers a version skips) would match the empty text only.
    std::erase_if(constants, [](const auto &entry) { return entry.first.isEmpty(); });
    std::erase_if(titles, [](const auto &entry) { return entry.first.isEmpty(); });
    mergedConstantList.build(constants);
    formsPropertyTitleList.build(titles);
    // Raised after both lists are in place, so a cache that sees the new count also finds the new
    // lists.
    ++metadataGeneration;
}

quint64 MetadataGeneration()
{
    return formsmetadata::metadataGeneration.load();
}

// The -1 for an absent name cannot be told from a constant whose value is -1; FindConstantValue
// tells them apart.
qint32 TryGetConstantValue(const QString &name)
{
    return formsmetadata::mergedConstantList.findFolded(FoldedConstantKey(name)).value_or(-1);
}

// "d2fc_true" and "D2FC_TRUE" both search for the key "d2fc_true". The message quotes the name as
// the caller wrote it.
qint32 FindConstantValue(const QString &name)
{
    const std::optional<qint32> value = formsmetadata::mergedConstantList.findFolded(FoldedConstantKey(name));
    if (!value)
        throw FormsAPIException(QStringLiteral("constant \"%1\" not found").arg(name), 1);
    return *value;
}

// Uses FoldedKey, the function that filed the titles. FoldedConstantKey would upper-case a
// non-ASCII title first and could arrive at a different key.
qint32 TryGetFormsPropertyByTitle(const QString &title)
{
    return formsmetadata::formsPropertyTitleList.findFolded(FoldedKey(title)).value_or(-1);
}

// The number returned is also the property's row index in FormsPropertyTable.
qint32 FindFormsPropertyByTitle(const QString &title)
{
    const std::optional<qint32> value = formsmetadata::formsPropertyTitleList.findFolded(FoldedKey(title));
    if (!value)
        throw FormsAPIException(QStringLiteral("Property by title \"%1\" not found").arg(title), 1);
    return *value;
}
