#pragma once

#include <QString>
#include <QStringList>

class TOracleModuleBase;
class TOracleModuleNode;
class TOracleModuleObject;
class TOracleModuleProperty;

// What an example script does with the located object: read, log and write a
// property of one data kind, walk a child list, or nothing (the object script).
enum TExampleScriptKind { eskNone, eskText, eskNum, eskBool, eskEnum, eskObj, eskDate, eskNode };

// Everything an example script is built from, free of any tree item, so that
// the scripts can be made and checked without a loaded module.
struct TExampleScriptParams
{
    bool reports = false;    // a Reports module: "rep" and the "Rep" functions
    QString filename;        // the module file the script opens
    QString objectPath;      // path from the module root: "[D2FFO_BLOCK].EMP"
    TExampleScriptKind kind = eskNone;
    QString d2fp;            // property constant name (property and node scripts)
    QString d2fc;            // value constant name; empty: d2fcValue is used
    qint32 d2fcValue = 0;    // the property's current number
    bool readOnly = false;   // the property cannot be written: no write back
    bool namedObjects = true; // a walked list's objects have names to log
};

// The script template's lines with their location ("//[!LOC1]") and kind
// ("//[TEXT]") tags.
const QStringList &ExampleScriptTemplate();

// Builds the example script: keeps the lines of the location the object path
// calls for and of the kind, and replaces every placeholder.
QString BuildExampleScript(const TExampleScriptParams &params);

// The script kind of a property's data type; eskNone when the type is unknown.
TExampleScriptKind ExampleScriptKindOf(const TOracleModuleProperty &prop);
// Whether a Forms or Reports property has named values.
bool PropertyHasNamedValues(const TOracleModuleProperty &prop);

// The object path the scripts locate an item by: the short path with raw
// constants, points between the parts, leading points removed.
QString ExampleScriptObjectPath(const TOracleModuleBase &item);

// "LOCATION-KIND" of the script an item gives ("LOC0-TEXT", "LOC2-NODE",
// "LOC1-OBJECT" for an object script); empty for items without a script.
QString ExampleScriptKey(const TOracleModuleBase &item);

// The three scripts of the information panel for items of a loaded module.
QString GetPropertyScript(const TOracleModuleProperty &prop);
QString GetNodeScript(const TOracleModuleNode &node);
QString GetObjectScript(const TOracleModuleObject &obj);

// The constants the information panel shows for an item; a kind's fields stay
// empty where they do not apply.
struct TApiInfoFields
{
    QString d2fp;
    QString d2ffo;
    QString d2fc;
    QString type;
    QString script;
    bool isProperty = false;
};
TApiInfoFields ApiInfoFor(const TOracleModuleBase *item);
