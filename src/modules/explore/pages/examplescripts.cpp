#include "modules/explore/pages/examplescripts.h"

#include "model/tree/modulebase.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "model/tree/objecttypes.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <QLatin1String>

namespace {

const QString locationPrefix = QStringLiteral("//[!");
const QString kindPrefix = QStringLiteral("//[");
const QString unnamedObject = QStringLiteral("<\?\?\?>");

// The locations an object path calls for; LOC0 (the module itself) keeps no
// location line.
enum class Location { Loc0, Loc1, Loc2, Loc3, LocCoord };

QString locationTag(Location loc)
{
    switch (loc) {
    case Location::Loc1: return QStringLiteral("LOC1");
    case Location::Loc2: return QStringLiteral("LOC2");
    case Location::Loc3: return QStringLiteral("LOC3");
    case Location::LocCoord: return QStringLiteral("LOCCOORD");
    case Location::Loc0: break;
    }
    return QStringLiteral("LOC0");
}

QString kindTag(TExampleScriptKind kind)
{
    switch (kind) {
    case eskText: return QStringLiteral("TEXT");
    case eskNum: return QStringLiteral("NUM");
    case eskBool: return QStringLiteral("BOOL");
    case eskEnum: return QStringLiteral("ENUM");
    case eskObj: return QStringLiteral("OBJ");
    case eskDate: return QStringLiteral("DATE");
    case eskNode: return QStringLiteral("NODE");
    case eskNone: break;
    }
    return {};
}

bool isLocationLine(const QString &line)
{
    return line.startsWith(locationPrefix);
}

bool isKindLine(const QString &line)
{
    return line.startsWith(kindPrefix) && !isLocationLine(line);
}

// Keeps the lines tagged with tag (without their prefix) and drops the other
// lines with the same kind of prefix.
QStringList keepTagged(const QStringList &lines, const QString &prefix, bool (*tagged)(const QString &),
                       const QString &tag)
{
    const QString own = prefix + tag + QLatin1Char(']');
    QStringList kept;
    for (const QString &line : lines) {
        if (!tagged(line))
            kept.append(line);
        else if (!tag.isEmpty() && line.startsWith(own))
            kept.append(line.mid(own.size()));
    }
    return kept;
}

// A text inside a script's string literal: quotes doubled.
QString quoted(const QString &text)
{
    QString result = text;
    return result.replace(QLatin1Char('\''), QLatin1String("''"));
}

// The module property that holds a Reports top object without a name.
QString reportsTopProperty(const QString &type)
{
    if (type == QLatin1String("D2RRO_DATA_MODEL"))
        return QStringLiteral("D2RP_DATA_MODEL");
    if (type == QLatin1String("D2RRO_LAYOUT"))
        return QStringLiteral("D2RP_LAYOUT");
    if (type == QLatin1String("D2RRO_PARAM_FORM"))
        return QStringLiteral("D2RP_PARAM_FORM");
    if (type == QLatin1String("D2RRO_REPORT_TRIGGER"))
        return QStringLiteral("D2RP_REP_TRIGGER");
    return {};
}

// A path of one object type and one name: the type without its brackets and
// the name ("<???>" for none). False for other paths.
bool splitTopPath(const QString &path, QString &type, QString &name)
{
    if (path.count(QLatin1Char('.')) != 1)
        return false;
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    type = path.left(dot);
    if (type.startsWith(QLatin1Char('[')))
        type.remove(0, 1);
    if (type.endsWith(QLatin1Char(']')))
        type.chop(1);
    name = path.mid(dot + 1);
    // An object without a name (the coordinate object) shows none in its path.
    if (name.isEmpty())
        name = unnamedObject;
    return true;
}

Location locationOfPath(const QString &path)
{
    QString type;
    QString name;
    if (path.isEmpty())
        return Location::Loc0;
    if (!splitTopPath(path, type, name))
        return Location::Loc1;
    if (name != unnamedObject)
        return Location::Loc2;
    return type == QLatin1String("D2FFO_COORD") ? Location::LocCoord : Location::Loc3;
}

// The location step: the lines of the location the path calls for, with the
// object variable and the location's own placeholders filled in.
QStringList applyLocation(QStringList lines, const QString &path)
{
    const Location loc = locationOfPath(path);
    QString objvar = QStringLiteral("obj");
    QString name;
    QString type;
    QString objectProp;
    splitTopPath(path, type, name);
    if (loc == Location::Loc0) {
        objvar = QStringLiteral("modobj");
    } else if (loc == Location::LocCoord) {
        objvar = QStringLiteral("crd");
    } else if (loc == Location::Loc3) {
        objectProp = reportsTopProperty(type);
        if (objectProp.isEmpty()) {
            // No way to reach this object: the bare frame that opens and frees
            // the module, still declaring its variable.
            QStringList bare;
            for (const QString &line : lines)
                if (!line.startsWith(kindPrefix))
                    bare.append(line);
            lines = bare;
        }
    }
    lines = keepTagged(lines, locationPrefix, isLocationLine, loc == Location::Loc0 ? QString() : locationTag(loc));
    for (QString &line : lines) {
        line.replace(QLatin1String("[objvar]"), objvar);
        if (loc == Location::Loc2) {
            line.replace(QLatin1String("[objectname]"), quoted(name));
            line.replace(QLatin1String("[objecttype]"), type);
        } else if (loc == Location::Loc3) {
            line.replace(QLatin1String("[objectprop]"), objectProp);
        }
    }
    return lines;
}

// The kind step; eskNone removes every kind line.
QStringList applyKind(const QStringList &lines, TExampleScriptKind kind, bool objectScript)
{
    if (objectScript)
        return keepTagged(lines, kindPrefix, isKindLine, QString());
    const QString tag = kindTag(kind);
    if (tag.isEmpty())
        return lines;
    return keepTagged(lines, kindPrefix, isKindLine, tag);
}

const TFORMSAPI_PROPNAMEEntry *formsRow(qint32 d2xp)
{
    if (d2xp < 0 || d2xp >= FormsPropertyRows)
        return nullptr;
    return &FormsPropertyTable[size_t(d2xp)];
}

const TReportsapi_PropNameEntry *reportsRow(qint32 d2xp)
{
    if (d2xp < 0 || d2xp >= ReportsPropertyRows)
        return nullptr;
    return &ReportsPropertyTable[size_t(d2xp)];
}

QString propertyConstName(TOracleModuleType type, qint32 d2xp)
{
    if (type == mtOracleForms) {
        const TFORMSAPI_PROPNAMEEntry *row = formsRow(d2xp);
        return row ? row->propname : QString();
    }
    if (type == mtOracleReports) {
        const TReportsapi_PropNameEntry *row = reportsRow(d2xp);
        return row ? row->propname : QString();
    }
    return {};
}

// The counts the Forms API computes from an object's lists; it refuses to
// write them.
bool isComputedCount(const QString &d2fp)
{
    static const QStringList counts = {QStringLiteral("D2FP_OBJ_COUNT"), QStringLiteral("D2FP_LST_ELEMENT_COUNT"),
                                       QStringLiteral("D2FP_COL_VALS_COUNT"), QStringLiteral("D2FP_ROLE_COUNT")};
    return counts.contains(d2fp, Qt::CaseInsensitive);
}

QString moduleFilename(const TOracleModuleBase &item)
{
    const TOracleModuleBase *root = &item;
    while (root->Parent())
        root = root->Parent();
    if (const auto *file = dynamic_cast<const TOracleModuleFile *>(root))
        return file->Filename();
    return {};
}

} // namespace

const QStringList &ExampleScriptTemplate()
{
    static const QStringList lines = {
        QStringLiteral("DECLARE"),
        QStringLiteral("  modobj : number;"),
        QStringLiteral("//[!LOC1]  [objvar] : number;"),
        QStringLiteral("//[!LOC2]  [objvar] : number;"),
        QStringLiteral("//[!LOC3]  [objvar] : number;"),
        QStringLiteral("//[!LOCCOORD]  [objvar] : number;"),
        QStringLiteral("//[TEXT]  s   : varchar2;"),
        QStringLiteral("//[NUM]  x   : number;"),
        QStringLiteral("//[BOOL]  bl  : boolean;"),
        QStringLiteral("//[ENUM]  x   : number;"),
        QStringLiteral("//[OBJ]  vobj : number;"),
        QStringLiteral("//[NODE]  vobj : number;"),
        QStringLiteral("//[DATE]  dat : TDateTime;"),
        QString(),
        QStringLiteral("BEGIN"),
        QStringLiteral("  modobj := [repfrm]API_LoadModule('[filename]');"),
        QStringLiteral("  try"),
        QStringLiteral("//[!LOC1]    //let's locate the object we want by his path..."),
        QStringLiteral("//[!LOC1]    //[repfrm]API_GetObjectPath() function was used to get this path."),
        QStringLiteral("//[!LOC1]    [objvar] := [repfrm]API_GetObject(modobj, '[objectpath]');"),
        QStringLiteral("//[!LOC2]    //let's locate the object we want..."),
        QStringLiteral("//[!LOC2]    [objvar] := [repfrm]Generic_FindObj(modobj, '[objectname]',[objecttype]);"),
        QStringLiteral("//[!LOC2]    if [objvar]=0 then"),
        QStringLiteral("//[!LOC2]    begin"),
        QStringLiteral("//[!LOC2]      //ups! - no object by that name found! - lets raise an exception and exit here!"),
        QStringLiteral("//[!LOC2]      RaiseException('Object by that name not found!');"),
        QStringLiteral("//[!LOC2]    end;"),
        QStringLiteral("//[!LOC3]    //let's locate the object we want ..."),
        // The module property is passed as the number its constant stands for.
        QStringLiteral("//[!LOC3]    [objvar] := [repfrm]Generic_GetObjProp(modobj, [objectprop]);"),
        QStringLiteral("//[!LOCCOORD]    //let's get the coordinate object, this is a bit special (ps: similar concept "
                       "also applies to Fonts!) ..."),
        QStringLiteral("//[!LOCCOORD]    [objvar] := Coord_Create;"),
        QStringLiteral("//[!LOCCOORD]    Coord_Extract([objvar],modobj);"),
        QStringLiteral("//[OBJ]"),
        QStringLiteral("//[OBJ]    vObj := [repfrm]Generic_GetObjProp( [objvar], [d2fp]);"),
        QStringLiteral("//[OBJ]    logadd( 'value: ' || to_char(vObj) );"),
        QStringLiteral("//[OBJ]    [repfrm]Generic_SetObjProp( [objvar], [d2fp], vObj);"),
        QStringLiteral("//[TEXT]"),
        QStringLiteral("//[TEXT]    s := [repfrm]Generic_GetTextProp( [objvar], [d2fp]);"),
        QStringLiteral("//[TEXT]    logadd( 'value: ' || s );"),
        QStringLiteral("//[TEXT]    [repfrm]Generic_SetTextProp( [objvar], [d2fp], s);"),
        QStringLiteral("//[NUM]"),
        QStringLiteral("//[NUM]    x := [repfrm]Generic_GetNumProp( [objvar], [d2fp]);"),
        QStringLiteral("//[NUM]    logadd( 'value: ' || to_char(x) );"),
        QStringLiteral("//[NUM]    [repfrm]Generic_SetNumProp( [objvar], [d2fp], x);"),
        QStringLiteral("//[BOOL]"),
        QStringLiteral("//[BOOL]    bl := [repfrm]Generic_GetBoolProp( [objvar], [d2fp]);"),
        QStringLiteral("//[BOOL]    logadd( 'value: ' || to_char(bl) );"),
        QStringLiteral("//[BOOL]    [repfrm]Generic_SetBoolProp( [objvar], [d2fp], bl);"),
        QStringLiteral("//[DATE]"),
        QStringLiteral("//[DATE]    dat := [repfrm]Generic_GetDateProp( [objvar], [d2fp]);"),
        QStringLiteral("//[DATE]    logadd( 'value: ' || DateTimeToStr(dat) );"),
        // The API cannot write dates: the write stays a comment, so the script runs.
        QStringLiteral("//[DATE]    //[repfrm]Generic_SetDateProp( [objvar], [d2fp], dat); (dates are read only)"),
        QStringLiteral("//[ENUM]"),
        QStringLiteral("//[ENUM]    x := [repfrm]Generic_GetNumProp( [objvar], [d2fp]);"),
        QStringLiteral("//[ENUM]    LogAdd( 'value: ' || [repfrm]Property_GetValueName( [d2fp], x ));"),
        QStringLiteral("//[ENUM]    if x<> [d2fc] then"),
        QStringLiteral("//[ENUM]    begin"),
        QStringLiteral("//[ENUM]      [repfrm]Generic_SetNumProp( [objvar], [d2fp], [d2fc]);"),
        QStringLiteral("//[ENUM]    end;"),
        QStringLiteral("//[NODE]"),
        QStringLiteral("//[NODE]    //find the first object of this type ..."),
        QStringLiteral("//[NODE]    vObj := [repfrm]Generic_GetObjProp( [objvar], [d2fp]);"),
        QStringLiteral("//[NODE]"),
        QStringLiteral("//[NODE]    //loop through all of the objects and output the name of each one."),
        QStringLiteral("//[NODE]    while vObj<>0 do"),
        QStringLiteral("//[NODE]    begin"),
        QStringLiteral("//[NODE]      logadd( [repfrm]API_GetObjectName(vobj) );"),
        QStringLiteral("//[NODE]      //the [d2fpnext] property can be used to access the next sibling of the current object"),
        QStringLiteral("//[NODE]      vObj := [repfrm]Generic_GetObjProp( vObj, [d2fpnext]);"),
        QStringLiteral("//[NODE]    end;"),
        QString(),
        QStringLiteral("  finally"),
        QStringLiteral("    //whatever happens, always a good idea to free all used modules from memory!"),
        QStringLiteral("    [repfrm]API_FreeModule(modobj);"),
        QStringLiteral("  end;"),
        QStringLiteral("END;"),
    };
    return lines;
}

QString BuildExampleScript(const TExampleScriptParams &params)
{
    QStringList lines = applyLocation(ExampleScriptTemplate(), params.objectPath);
    lines = applyKind(lines, params.kind, params.kind == eskNone);
    const QString d2fc = params.d2fc.isEmpty() ? QString::number(params.d2fcValue) : params.d2fc;
    for (QString &line : lines) {
        // A write that the API refuses would stop the script: it stays a comment.
        if (params.readOnly && line.contains(QLatin1String("Generic_Set"))) {
            qsizetype indent = 0;
            while (indent < line.size() && line.at(indent) == QLatin1Char(' '))
                ++indent;
            line.insert(indent, QLatin1String("//"));
            line += QLatin1String(" (read only)");
        }
        if (!params.namedObjects)
            line.replace(QLatin1String("[repfrm]API_GetObjectName(vobj)"), QLatin1String("to_char(vobj)"));
        line.replace(QLatin1String("modobj"), params.reports ? QLatin1String("rep") : QLatin1String("frm"));
        line.replace(QLatin1String("[repfrm]"), params.reports ? QLatin1String("Rep") : QLatin1String(""));
        line.replace(QLatin1String("[d2fpnext]"), params.reports ? QLatin1String("d2rp_next") : QLatin1String("d2fp_next"));
        line.replace(QLatin1String("[d2fp]"), params.d2fp);
        line.replace(QLatin1String("[filename]"), quoted(params.filename));
        line.replace(QLatin1String("[objectpath]"), quoted(params.objectPath));
        line.replace(QLatin1String("[d2fc]"), d2fc);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool PropertyHasNamedValues(const TOracleModuleProperty &prop)
{
    if (prop.ModuleType() == mtOracleForms) {
        const TFORMSAPI_PROPNAMEEntry *row = formsRow(prop.d2xp());
        return row && row->enumeration >= 0 && size_t(row->enumeration) < FormsPropertyValueGroups.size();
    }
    if (prop.ModuleType() == mtOracleReports) {
        const TReportsapi_PropNameEntry *row = reportsRow(prop.d2xp());
        return row && row->enumeration >= 0 && size_t(row->enumeration) < ReportsPropertyValueGroups.size();
    }
    return false;
}

TExampleScriptKind ExampleScriptKindOf(const TOracleModuleProperty &prop)
{
    switch (prop.DataType()) {
    case odtBoolean: return eskBool;
    case odtText: return eskText;
    case odtNumber: return PropertyHasNamedValues(prop) ? eskEnum : eskNum;
    case odtObject: return eskObj;
    case odtDate: return prop.ModuleType() == mtOracleReports ? eskDate : eskNone;
    case odtUnknown: break;
    }
    return eskNone;
}

QString ExampleScriptKey(const TOracleModuleBase &item)
{
    static const char *const kinds[] = {"OBJECT", "TEXT", "NUM", "BOOL", "ENUM", "OBJ", "DATE", "NODE"};
    const auto locationOf = [](const TOracleModuleObject *obj) { return locationTag(locationOfPath(ExampleScriptObjectPath(*obj))); };
    if (const auto *prop = dynamic_cast<const TOracleModuleProperty *>(&item)) {
        const TExampleScriptKind kind = ExampleScriptKindOf(*prop);
        if (kind == eskNone || !prop->ParentObject() || prop->D2XPConstName().isEmpty())
            return {};
        return locationOf(prop->ParentObject()) + QLatin1Char('-') + QLatin1String(kinds[kind]);
    }
    if (const auto *node = dynamic_cast<const TOracleModuleNode *>(&item)) {
        if (!node->ParentObject() || propertyConstName(node->ModuleType(), node->D2XP()).isEmpty())
            return {};
        return locationOf(node->ParentObject()) + QStringLiteral("-NODE");
    }
    if (const auto *obj = dynamic_cast<const TOracleModuleObject *>(&item))
        return locationOf(obj) + QStringLiteral("-OBJECT");
    return {};
}

QString ExampleScriptObjectPath(const TOracleModuleBase &item)
{
    QString path = item.GetPath(true, true, QLatin1Char('.'));
    while (path.startsWith(QLatin1Char('.')))
        path.remove(0, 1);
    return path;
}

QString GetPropertyScript(const TOracleModuleProperty &prop)
{
    TExampleScriptParams params;
    params.reports = prop.ModuleType() == mtOracleReports;
    params.filename = moduleFilename(prop);
    if (const TOracleModuleObject *obj = prop.ParentObject())
        params.objectPath = ExampleScriptObjectPath(*obj);
    params.kind = ExampleScriptKindOf(prop);
    params.d2fp = prop.D2XPConstName();
    params.readOnly = prop.CanEdit() == opcNo || isComputedCount(params.d2fp);
    if (params.kind == eskEnum) {
        params.d2fc = prop.D2XCConstName();
        params.d2fcValue = prop.Value().toInt();
    }
    return BuildExampleScript(params);
}

QString GetNodeScript(const TOracleModuleNode &node)
{
    TExampleScriptParams params;
    params.reports = node.ModuleType() == mtOracleReports;
    params.filename = moduleFilename(node);
    if (const TOracleModuleObject *obj = node.ParentObject())
        params.objectPath = ExampleScriptObjectPath(*obj);
    params.kind = eskNode;
    params.d2fp = propertyConstName(node.ModuleType(), node.D2XP());
    params.namedObjects = node.Objects().empty() || node.Objects().front()->GetNameProperty() != nullptr;
    return BuildExampleScript(params);
}

QString GetObjectScript(const TOracleModuleObject &obj)
{
    TExampleScriptParams params;
    params.reports = obj.ModuleType() == mtOracleReports;
    params.filename = moduleFilename(obj);
    params.objectPath = ExampleScriptObjectPath(obj);
    return BuildExampleScript(params);
}

TApiInfoFields ApiInfoFor(const TOracleModuleBase *item)
{
    TApiInfoFields fields;
    if (const auto *prop = dynamic_cast<const TOracleModuleProperty *>(item)) {
        fields.isProperty = true;
        fields.d2fp = prop->D2XPConstName();
        if (const TOracleModuleObject *obj = prop->ParentObject())
            fields.d2ffo = obj->D2XXOConstName();
        fields.type = prop->DataTypeConstName();
        if (PropertyHasNamedValues(*prop)) {
            fields.d2fc = prop->D2XCConstName();
            // A number without a name of its own is no constant.
            bool isNumber = false;
            fields.d2fc.toInt(&isNumber);
            if (isNumber)
                fields.d2fc.clear();
        }
        fields.script = GetPropertyScript(*prop);
    } else if (const auto *node = dynamic_cast<const TOracleModuleNode *>(item)) {
        fields.d2fp = propertyConstName(node->ModuleType(), node->D2XP());
        if (!node->Objects().empty())
            fields.d2ffo = node->Objects().front()->D2XXOConstName();
        // Lists the model adds itself have no property to walk them by.
        if (!fields.d2fp.isEmpty())
            fields.script = GetNodeScript(*node);
    } else if (const auto *obj = dynamic_cast<const TOracleModuleObject *>(item)) {
        fields.d2ffo = obj->D2XXOConstName();
        if (const TOracleModuleNode *parentNode = obj->ParentNode())
            fields.d2fp = propertyConstName(parentNode->ModuleType(), parentNode->D2XP());
        fields.script = GetObjectScript(*obj);
    }
    return fields;
}
