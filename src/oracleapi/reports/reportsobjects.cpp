// Objects of an open report: finding, creating, deleting and copying them, their
// names and dotted paths, the object lists and values by data type.
#include "oracleapi/reports/reportsapi.h"

#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/reports/reportsinternal.h"

#include <QFileInfo>

#include <set>

namespace reportsobjects {

QString withoutKindPrefix(const QString &constname)
{
    return constname.startsWith(QStringLiteral("D2RRO_")) ? constname.mid(6) : constname;
}

QString crLfLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

} // namespace reportsobjects

TReportsHandle TReportsAPI::FindObject(TReportsHandle parent, const QString &name, qint32 type)
{
    const tRAPID2RRO_Object *row = reportsinternal::typeRow(ObjectType(parent));
    if (!row)
        return 0;
    const QString wanted = name.toUpper();
    for (const auto &entry : row->Properties) {
        if (!entry.RexName.startsWith(QStringLiteral("D2RRO_")) || entry.PropPNum == D2RP_OWNER)
            continue;
        qint32 kind = -1;
        if (!reportsinternal::tryTypeNumber(entry.RexName, kind))
            continue;
        if (type != D2RRO_ANY && kind != type)
            continue;
        for (TReportsHandle child = GetObjProp(parent, entry.PropPNum); child != 0; child = GetObjProp(child, D2RP_NEXT)) {
            QString childName;
            try {
                childName = GetTextProp(child, D2RP_NAME);
            } catch (const std::exception &) {
                // An object without a name is found under the name its paths
                // give it ("<???>" or its kind), else by none.
                const bool knownKind = kind >= 0 && size_t(kind) < ReportsObjectTypeTable.size();
                if (wanted == QStringLiteral("<\?\?\?>")
                    || (knownKind && wanted == reportsobjects::withoutKindPrefix(ReportsObjectTypeTable[size_t(kind)].constname)))
                    return child;
                continue;
            }
            if (childName == wanted)
                return child;
        }
    }
    return 0;
}

TReportsHandle TReportsAPI::CreateObject(TReportsHandle parent, const QString &name, qint32 type)
{
    using namespace reportsobjects;
    if (type < 1 || type > D2RRO_MAX || type >= ReportsObjectTypeRows)
        throw ReportsAPIException(QStringLiteral("REP-0014:Invalid D2RRO Constant!"));
    const tRAPID2RRO_Object &row = ReportsObjectTypeTable[size_t(type)];
    if (row.CreationString.isEmpty())
        throw ReportsAPIException(QStringLiteral("REP-0015:This object type cannot be created!"));

    const QString prefix = withoutKindPrefix(row.constname);
    QString newName = name.isEmpty() ? prefix + u'_' + QString::number(m_repCnt) : name.toUpper();
    for (qint32 counter = m_repCnt; FindObject(parent, newName, type) != 0; ++counter)
        newName = prefix + u'_' + QString::number(counter);

    const qint32 id = NewItem();
    QString block = row.CreationString;
    block.replace(QStringLiteral(":*+"), QStringLiteral("<"));
    block.replace(QStringLiteral(":*-"), QStringLiteral(">"));
    block.replace(QStringLiteral("$$$:ID$$$"), QString::number(id));
    block.replace(QStringLiteral("$$$:NAME$$$"), newName);
    // The REX text ends its lines with CR LF, and a block starts on a line of its own.
    block = crLfLines(block);
    if (!frexsource.isEmpty() && !frexsource.endsWith(u'\n'))
        replaceText(int(frexsource.size()), int(frexsource.size()), QStringLiteral("\r\n"), int(frexsource.size()) + 1);

    TReportsAPI_Object &object = m_objects[size_t(IdToIndex(id))];
    object.exists = true;
    object.objecttype = type;
    object.owner = 0;
    object.position = int(frexsource.size()) + 1;
    replaceText(int(frexsource.size()), int(frexsource.size()), block, int(frexsource.size()) + 1);
    SetNumProp(m_indexBase, D2RP_NEXT_FREE_REX_ID, id);
    return m_indexBase + TReportsHandle(id);
}

void TReportsAPI::DeleteObject(TReportsHandle handle)
{
    TReportsAPI_Object &object = objectOf(handle);
    const tRAPID2RRO_Object *row = reportsinternal::typeRow(object.objecttype);
    if (!row || !row->Deletable || !object.exists)
        throw ReportsAPIException(QStringLiteral("REP-0020:This object can not be deleted!"));
    const int pos = object.position;
    if (pos >= 1) {
        const int from = pos - 1;
        // Through "END", CR LF and CR: the last LF stays, and with it the blank
        // line before the next block.
        int to = frexsource.indexOf(QStringLiteral("END\r\n\r\n"), from);
        if (to >= 0)
            to += 6;
        else
            to = qMin(int(frexsource.size()), BlockEnd(pos) - 1 + 5);
        replaceText(from, to, QString(), pos);
    }
    TReportsAPI_Object &deleted = objectOf(handle);
    deleted.exists = false;
    deleted.objecttype = 0;
    deleted.position = -1;
    deleted.name = QStringLiteral(".");
}

TReportsHandle TReportsAPI::AttachLibrary(TReportsHandle report, const QString &libraryFile)
{
    QString file = libraryFile;
    const QString name = QFileInfo(file.replace(u'\\', u'/')).completeBaseName();
    TReportsHandle library = FindObject(report, name, D2RRO_ATT_LIB);
    if (library == 0)
        library = CreateObject(report, name, D2RRO_ATT_LIB);
    SetTextProp(library, ReportsPropertyNumber(QStringLiteral("D2RP_ATT_LIB_FILENAME")), libraryFile);
    return library;
}

void TReportsAPI::CloneDisplayTag(TReportsHandle handle)
{
    const qint32 objectId = qint32(handle & ReportsItemIdMask);
    const qint32 tagId = objectOf(handle).disptag;
    const TReportsAPI_Object *tag = tagId >= 101 ? ObjectById(tagId) : nullptr;
    if (!tag || tag->objecttype < 0 || tag->position < 1)
        throw ReportsAPIException(QStringLiteral("REP-0026:Object does not have a displaytag!"));
    const int pos = tag->position;
    // The copy starts at the block's "DEFINE" line and goes in front of it.
    const int start = frexsource[pos - 1] == u'\n' ? pos : pos - 1;
    const int end = BlockEnd(pos) - 1 + 4;
    const QString copy = frexsource.mid(start, end - start) + QStringLiteral("\r\n\r\n");
    replaceText(start, start, copy, pos - 1);

    const qint32 newId = NewItem();
    TReportsAPI_Object &clone = m_objects[size_t(IdToIndex(newId))];
    clone.exists = true;
    clone.objecttype = D2RRO_DISPLAY_TAG;
    clone.position = pos;
    clone.owner = objectId;
    WriteNumber(QStringLiteral("ITEMID"), pos, QStringLiteral("UB4"), newId);
    WriteNumber(QStringLiteral("TAG"), objectOf(handle).position, QStringLiteral("UB4"), newId);
    objectOf(handle).disptag = newId;
    SetNumProp(m_indexBase, D2RP_NEXT_FREE_REX_ID, newId);
}

// ---- routines across reports

QString ReportsObjectName(TReportsHandle handle)
{
    return ReportFromHandle(handle)->GetTextProp(handle, D2RP_NAME);
}

QString ReportsObjectPath(TReportsHandle handle, bool shortPath, bool raw)
{
    TReportsAPI *report = ReportFromHandle(handle);
    QString path;
    std::set<TReportsHandle> seen;
    // From the object up through its owners; a cycle of owners ends the walk.
    for (TReportsHandle current = handle; current != 0 && seen.insert(current).second;
         current = report->GetObjProp(current, D2RP_OWNER)) {
        const qint32 type = report->ObjectType(current);
        const tRAPID2RRO_ObjectProps *nameEntry = reportsinternal::entryOf(type, D2RP_NAME);
        // An owner without a visible name ends the path.
        if (!nameEntry || nameEntry->isHidden)
            break;
        if (type == D2RRO_REPORT_MODULE && shortPath)
            break;
        const tRAPID2RRO_Object &row = ReportsObjectTypeTable[size_t(type)];
        QString name;
        try {
            name = report->GetTextProp(current, D2RP_NAME).toUpper();
        } catch (const std::exception &) {
            // Objects that carry no name of their own (the data model, the layout)
            // stand in the path under their kind.
            name = reportsobjects::withoutKindPrefix(row.constname);
        }
        const QString part = (raw ? u'[' + row.constname + QStringLiteral("].") : row.labelnamePlural + u'.') + name;
        path = path.isEmpty() ? part : part + u'.' + path;
    }
    while (path.startsWith(u'.'))
        path.remove(0, 1);
    return path;
}

TReportsHandle ReportsObjectByPath(TReportsHandle start, const QString &path)
{
    TReportsAPI *report = ReportFromHandle(start);
    if (path.isEmpty())
        return start;
    const QStringList pieces = path.split(u'.');
    if (pieces.size() < 2)
        throw ReportsAPIException(QStringLiteral("REP-0028:Object not found!"));
    TReportsHandle current = start;
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        QString kind = pieces[i];
        if (kind.startsWith(u'['))
            kind.remove(0, 1);
        if (kind.endsWith(u']'))
            kind.chop(1);
        current = report->FindObject(current, pieces[i + 1], FindConstantValue(kind));
        if (current == 0)
            throw ReportsAPIException(QStringLiteral("REP-0028:Object not found!"));
    }
    return current;
}

namespace reportsobjects {

void addEntry(TReportsObjectList &list, TReportsHandle handle, bool withPaths)
{
    list.append({withPaths ? ReportsObjectPath(handle, false, false) : QString(), qint64(handle)});
}

void addChain(TReportsAPI &report, TReportsObjectList &list, TReportsHandle first, bool withPaths)
{
    for (TReportsHandle object = first; object != 0; object = report.GetObjProp(object, D2RP_NEXT))
        addEntry(list, object, withPaths);
}

void addOfTypes(TReportsAPI &report, TReportsObjectList &list, std::initializer_list<qint32> types, bool withPaths)
{
    const auto &objects = report.RepObjects();
    for (size_t k = 0; k < objects.size(); ++k) {
        if (!objects[k].exists)
            continue;
        for (qint32 type : types)
            if (objects[k].objecttype == type)
                addEntry(list, report.IndexBase() + TReportsHandle(report.IndexToId(qint32(k))), withPaths);
    }
}

void addOwned(TReportsAPI &report, TReportsObjectList &list, qint32 ownerId, bool withPaths, std::set<qint32> &seen)
{
    const auto &objects = report.RepObjects();
    for (size_t k = 0; k < objects.size(); ++k) {
        const qint32 id = report.IndexToId(qint32(k));
        if (!objects[k].exists || objects[k].owner != ownerId || id == ownerId || !seen.insert(id).second)
            continue;
        addEntry(list, report.IndexBase() + TReportsHandle(id), withPaths);
        addOwned(report, list, id, withPaths, seen);
    }
}

TReportsHandle dataModelOf(TReportsAPI &report)
{
    return report.GetObjProp(report.IndexBase(), ReportsPropertyNumber(QStringLiteral("D2RP_DATA_MODEL")));
}

} // namespace reportsobjects

TReportsObjectList ReportsAllObjects(TReportsHandle handle, bool withPaths)
{
    TReportsAPI &report = *ReportFromHandle(handle);
    TReportsObjectList list;
    const qint32 id = qint32(handle & ReportsItemIdMask);
    if (id == 0) {
        const auto &objects = report.RepObjects();
        for (size_t k = 0; k < objects.size(); ++k)
            if (objects[k].exists)
                reportsobjects::addEntry(list, report.IndexBase() + TReportsHandle(report.IndexToId(qint32(k))), withPaths);
        return list;
    }
    reportsobjects::addEntry(list, handle, withPaths);
    std::set<qint32> seen{id};
    reportsobjects::addOwned(report, list, id, withPaths, seen);
    return list;
}

TReportsObjectList ReportsUserParameters(TReportsHandle handle, bool withPaths)
{
    TReportsAPI &report = *ReportFromHandle(handle);
    TReportsObjectList list;
    if (const TReportsHandle model = reportsobjects::dataModelOf(report))
        reportsobjects::addChain(report, list,
                                 report.GetObjProp(model, ReportsPropertyNumber(QStringLiteral("D2RP_USER_PARAM"))),
                                 withPaths);
    return list;
}

TReportsObjectList ReportsSourceObjects(TReportsHandle handle, bool withPaths)
{
    TReportsAPI &report = *ReportFromHandle(handle);
    TReportsObjectList list;
    if (const TReportsHandle model = reportsobjects::dataModelOf(report))
        reportsobjects::addChain(report, list,
                                 report.GetObjProp(model, ReportsPropertyNumber(QStringLiteral("D2RP_QUERY"))), withPaths);
    reportsobjects::addChain(report, list, report.GetObjProp(report.IndexBase(), D2RP_PROG_UNIT), withPaths);
    return list;
}

TReportsObjectList ReportsColumnObjects(TReportsHandle handle, bool withPaths)
{
    TReportsObjectList list;
    reportsobjects::addOfTypes(*ReportFromHandle(handle), list,
                               {D2RRO_GROUP_COLUMN, D2RRO_FORMULA_COLUMN, D2RRO_SUMMARY_COLUMN, D2RRO_PLACEHOLDER_COLUMN},
                               withPaths);
    return list;
}

TReportsObjectList ReportsBoilerplateObjects(TReportsHandle handle, bool withPaths)
{
    TReportsObjectList list;
    reportsobjects::addOfTypes(*ReportFromHandle(handle), list, {D2RRO_BOILERPLATE}, withPaths);
    return list;
}

bool ReportsHasProperty(TReportsHandle handle, qint32 property)
{
    return ReportFromHandle(handle)->HasProperty(handle, property);
}

TReportsHandle DuplicateReportsObject(TReportsHandle newParent, TReportsHandle source, const QString &newName)
{
    TReportsAPI *target = ReportFromHandle(newParent);
    TReportsAPI *origin = ReportFromHandle(source);
    const TReportsHandle copy = target->CreateObject(newParent, newName, origin->ObjectType(source));
    for (qint32 property = 1; property <= D2RP_MAX && property < ReportsPropertyRows; ++property) {
        // The copy keeps the name it was created with.
        if (property == D2RP_NAME || reportsinternal::storedDataType(property) == D2RP_TYP_OBJECT
            || !origin->HasProperty(source, property) || target->PropertyIsReadOnly(copy, property))
            continue;
        ReportsSetValue(copy, property, ReportsGetValue(source, property, false));
    }
    return copy;
}

QVariant ReportsGetValue(TReportsHandle handle, qint32 property, bool translate)
{
    TReportsAPI *report = ReportFromHandle(handle);
    const qint32 type = reportsinternal::storedDataType(property);
    if (type == D2RP_TYP_BOOLEAN || type == D2RP_TYP_NBOOLEAN)
        return report->GetBoolProp(handle, property);
    if (type == D2RP_TYP_NUMBER) {
        const qint32 value = report->GetNumProp(handle, property);
        if (translate && ReportsPropertyTable[size_t(property)].enumeration >= 0) {
            try {
                return ReportsValueLabel(property, value);
            } catch (const std::exception &) {
                // A value without a label stays a number.
            }
        }
        return value;
    }
    if (type == D2RP_TYP_TEXT)
        return report->GetTextProp(handle, property);
    if (type == D2RP_TYP_OBJECT)
        return qint64(report->GetObjProp(handle, property));
    if (type == D2RP_TYP_DATE)
        return report->GetDateProp(handle, property);
    return QVariant();
}

void ReportsSetValue(TReportsHandle handle, qint32 property, const QVariant &value)
{
    TReportsAPI *report = ReportFromHandle(handle);
    const qint32 type = reportsinternal::storedDataType(property);
    if (type == D2RP_TYP_BOOLEAN || type == D2RP_TYP_NBOOLEAN) {
        bool flag = value.toBool();
        if (value.typeId() == QMetaType::QString && !TryStrToBoolText(value.toString(), flag))
            flag = false;
        report->SetBoolProp(handle, property, flag);
    } else if (type == D2RP_TYP_NUMBER) {
        bool isNumber = false;
        const qint32 number = value.toString().trimmed().toInt(&isNumber);
        report->SetNumProp(handle, property, isNumber ? number : ReportsValueByLabel(value.toString(), property));
    } else if (type == D2RP_TYP_TEXT) {
        report->SetTextProp(handle, property, value.toString());
    } else if (type == D2RP_TYP_OBJECT) {
        report->SetObjProp(handle, property, TReportsHandle(value.toLongLong()));
    } else {
        throw ReportsAPIException(QStringLiteral("REP-0099:Function is not yet implemented!"));
    }
}
