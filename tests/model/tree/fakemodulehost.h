/*
 * Keeps one module's state in public maps keyed by object handle and property number, and answers
 * the host interface from them. A test fills the maps, lets the property tree read and edit
 * through the interface, and then compares the writes and relayed logs with what it expects. The
 * typed setters share one routine that logs the call, stores the value and marks the property as
 * changed, so a later read returns the edit. The metadata must be loaded before the link
 * properties are created, which the host's constructor takes care of.
 */
#pragma once

// A module loader stand-in for the tree tests: a small in-memory "module" of values,
// names and object lists behind the host interface, with a log of the writes and
// relayed notifications. Also loads the shipped Forms 11g and Reports 11g metadata.

#include "core/plsql/plsqlparser.h"
#include "model/tree/modulehost.h"
#include "model/tree/modulelinkproperty.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives. Failed comparisons then show the text in quotes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace treetest {

inline QString dataFile(const char *name)
{
    return QStringLiteral(QUELVAR_SOURCE_DIR "/data/") + QLatin1String(name);
}

// Loads the Reports and Forms 11g metadata unless they are loaded already; force
// reloads them after a test loaded other versions.
inline void loadMetadata11g(bool force = false)
{
    // An inline function has one copy of this flag for the whole test program, so the first caller
    // pays for the load and later calls return at once.
    static bool loaded = false;
    if (loaded && !force)
        return;
    MetadataLanguage = QStringLiteral("AMERICAN");
    LoadReportsMetadataFile(dataFile("reports11g.xml"));
    LoadFormsMetadataFile(dataFile("forms11g.xml"));
    loaded = true;
}

// One notification as the tree sent it. marksChanged is true when it came through DoModuleChanged
// and false for NotifyModuleChanged. The item may have been deleted since, so compare the pointer
// but do not follow it.
struct RelayedChange
{
    TOracleChangeSender sender;
    TOracleModuleBase *item;
    TOracleModuleChangeType type;
    bool marksChanged;
};

// Works on the 11g metadata, which it loads when no test did yet.
class FakeModuleHost : public TOracleModuleHost
{
public:
    explicit FakeModuleHost(TOracleModuleType type = mtOracleForms, QString filename = QStringLiteral("/m/emp.fmb"))
        : type(type), filename(std::move(filename)), links((loadMetadata11g(), CreateOracleModuleLinkProperties()))
    {
    }

    TOracleModuleType ModuleType() const override { return type; }
    QString Filename() const override { return filename; }
    bool IsReadOnly() const override { return readOnly; }
    bool IsFreed() const override { return freed; }
    void ReLoad() override
    {
        ++reloads;
        // Cleared before the callback runs, so onReload sees a module that is loaded again and can
        // give objects their handles back.
        freed = false;
        if (onReload)
            onReload();
    }
    bool HasAPI() const override { return hasApi; }
    bool ExtractMultiLineProperties() const override { return extractLines; }
    bool IsRunning() const override { return running; }
    int FormsVersionCode() const override { return versionCode; }
    TPLSQLParser &Tokenizer() override { return tokenizer; }
    const std::vector<TOracleModuleLinkProperty> &LinkProperties() const override { return links; }

    void SetIsChanged(bool changed) override { isChanged = changed; }
    void DoModuleChanged(TOracleChangeSender s, TOracleModuleBase *item, TOracleModuleChangeType t) override
    {
        isChanged = true;
        relayed.push_back({s, item, t, true});
    }
    void NotifyModuleChanged(TOracleChangeSender s, TOracleModuleBase *item, TOracleModuleChangeType t) override
    {
        relayed.push_back({s, item, t, false});
    }

    QString GetObjectName(qint64 obj) override
    {
        // An unknown handle throws, which is how a test gets an object whose name cannot be read;
        // a handle with an empty name still counts as known.
        if (!names.contains(obj))
            throw std::runtime_error("no such object");
        return names.value(obj);
    }
    // Reading a missing key inserts an invalid QVariant, so an unset property reads as invalid
    // here and as 0 through GetNumProp.
    QVariant GetValue(qint64 obj, qint32 pnum) override { return values[{obj, pnum}]; }
    qint32 GetNumProp(qint64 obj, qint32 pnum) override { return values[{obj, pnum}].toInt(); }
    TOraclePropertyChangeType GetPropertyStatus(qint64 obj, qint32 pnum) override
    {
        const auto it = statuses.find({obj, pnum});
        return it == statuses.end() ? opctDefault : it->second;
    }
    bool GetFormsValueName(qint32 pnum, qint32 value, QString &label) override
    {
        // pnum indexes the table directly and must be in its range. A negative enumeration means
        // that the property has no named values; on false the label is left untouched.
        const TFORMSAPI_PROPNAMEEntry &row = FormsPropertyTable[size_t(pnum)];
        if (row.enumeration < 0)
            return false;
        for (const TQVARd2fc_PropValE &entry : FormsPropertyValueGroups[size_t(row.enumeration)].values)
            if (entry.value == value) {
                label = entry.labelname;
                return true;
            }
        return false;
    }
    TOracleObjectList GetSubObjects(qint64 obj, qint32 pnum) override { return subObjects[{obj, pnum}]; }
    qint64 FindObj(qint64 parent, const QString &name, qint32) override
    {
        // Searches the block list of the parent whatever object type is asked for, and the name
        // must match in case too; 0 means not found.
        for (const auto &[n, handle] : subObjects[{parent, D2FP_BLOCK}])
            if (n == name)
                return handle;
        return 0;
    }

    bool PropertyIsReadOnly(qint64 obj, qint32 pnum) override { return readOnlyProperties.count({obj, pnum}) > 0; }
    void SetObjProp(qint64 obj, qint32 pnum, qint64 v) override { write("obj", obj, pnum, QVariant(v)); }
    void SetBoolProp(qint64 obj, qint32 pnum, bool v) override { write("bool", obj, pnum, QVariant(v)); }
    void SetNumProp(qint64 obj, qint32 pnum, qint32 v) override { write("num", obj, pnum, QVariant(v)); }
    void SetTextProp(qint64 obj, qint32 pnum, const QString &v) override { write("text", obj, pnum, QVariant(v)); }
    void SetDateProp(qint64 obj, qint32 pnum, const QDateTime &v) override { write("date", obj, pnum, QVariant(v)); }
    void SetRecordGroupQueryNoParse(qint64 obj, const QString &q) override
    {
        write("query", obj, D2FP_REC_GRP_QRY, QVariant(q));
    }
    void InheritProp(qint64 obj, qint32 pnum) override
    {
        writes << QStringLiteral("inherit %1 %2").arg(obj).arg(pnum);
        values[{obj, pnum}] = inherited[{obj, pnum}];
        statuses[{obj, pnum}] = inheritedStatus;
    }

    // The object's property in the module; a name property also renames the object.
    void write(const char *kind, qint64 obj, qint32 pnum, const QVariant &v)
    {
        // The value is filled in last, so a "%1" inside it is not taken for a place marker.
        // SetNumProp(20, 7, 5) logs "num 20 7 5".
        writes << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(kind)).arg(obj).arg(pnum).arg(v.toString());
        values[{obj, pnum}] = v;
        // The number is a Forms one; in a Reports module it could stand for another property, so
        // no rename follows there.
        if (type == mtOracleForms && pnum == D2FP_NAME)
            names[obj] = v.toString();
        statuses[{obj, pnum}] = opctChanged;
    }

    TOracleModuleType type;
    QString filename;
    bool readOnly = false;
    bool freed = false;
    bool hasApi = true;
    bool extractLines = false;
    bool running = false;
    bool isChanged = false;
    int versionCode = 7;
    int reloads = 0;
    // The state a property takes when it is inherited.
    TOraclePropertyChangeType inheritedStatus = opctInherited;
    std::function<void()> onReload;
    TPLSQLParser tokenizer{psPLSQL};
    std::vector<TOracleModuleLinkProperty> links;

    // Keys are {object handle, property number}. In subObjects the pair is the parent and the list
    // property, such as {10, D2FP_ITEM}.
    std::map<std::pair<qint64, qint32>, QVariant> values;
    std::map<std::pair<qint64, qint32>, QVariant> inherited;
    std::map<std::pair<qint64, qint32>, TOraclePropertyChangeType> statuses;
    std::map<std::pair<qint64, qint32>, TOracleObjectList> subObjects;
    // Properties the module refuses to write (as Reports keeps some to itself).
    std::set<std::pair<qint64, qint32>> readOnlyProperties;
    QHash<qint64, QString> names;
    QStringList writes;
    std::vector<RelayedChange> relayed;
};

} // namespace treetest
