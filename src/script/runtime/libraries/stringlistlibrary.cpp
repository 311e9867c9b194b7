/*
 * Makes TStringList usable from scripts: Init registers two enumerations, the class with its
 * methods, operators and properties, and a description table. Each script call arrives as a
 * HostCall; a small handler reads the arguments by name, calls the C++ list and stores the result
 * back in the call. The handlers hold no state of their own, so what a script changes lives in the
 * list object. Range and sorting checks are left to the list, whose exceptions pass through the
 * handlers.
 */
#include "script/runtime/libraries/stringlistlibrary.h"

#include "core/text/texterror.h"

#include <algorithm>
#include <climits>

namespace scriptstringlist {

// Type names as the registration calls take them. ListClass serves twice, as the name of the class
// and as the type of the list parameters.
const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");
const QString ListClass = QStringLiteral("TStringList");
// The name of the new value's parameter in every property setter. The registration and the
// handlers both use this constant, so the two cannot drift apart.
const QString Value = QStringLiteral("Value");

TStringList &self(script::HostCall &call)
{
    return call.self<TStringList>();
}

// Script integers have 64 bits and list indexes 32. Clamping keeps a huge index out of range
// instead of wrapping it into a valid one: 4294967296 cut to 32 bits would be 0, while here it
// becomes 2147483647 and fails the list's index check.
int intArg(const script::HostCall &call, const QString &param)
{
    return int(std::clamp<qint64>(call.asInteger(param), INT_MIN, INT_MAX));
}

} // namespace scriptstringlist

TSaveEncodingMode SaveEncodingModeArgument(const script::HostCall &call, const QString &param)
{
    const qint64 mode = call.asInteger(param);
    // Checked before the cast, so that no number outside the enumeration becomes a mode. The test
    // relies on emAnsi being the lowest and emAutodetect the highest value.
    if (mode < emAnsi || mode > emAutodetect)
        throw TextError(QStringLiteral("Unknown encoding ... "));
    return TSaveEncodingMode(mode);
}

namespace scriptstringlist {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TSaveEncodingMode", "The encoding a text file is saved in: ANSI, Unicode, or detected (an existing file's own encoding, else from the text)."},
    {"TDuplicates", "What adding a line that a sorted list already holds does: ignore it, accept it or raise an error."},
    {"TStringList", "A list of text lines, each with an integer tag; it can be sorted and read and written as name=value pairs."},
    {"TStringList.Create", "Makes a new empty list."},
    {"TStringList.Add", "Adds the line s (at its sorted place in a sorted list) and returns its index."},
    {"TStringList.AddObject", "Adds the line s with the tag obj and returns its index."},
    {"TStringList.AddStrings", "Appends every line of the list strings, with its tag."},
    {"TStringList.Add_StringList", "Appends every line of the list strings, with its tag (as AddStrings)."},
    {"TStringList.Clear", "Removes every line."},
    {"TStringList.Delete", "Removes the line at Index."},
    {"TStringList.Exchange", "Swaps the lines at Index1 and Index2, with their tags."},
    {"TStringList.InsertObject", "Inserts the line s with the tag obj before the line at Index."},
    {"TStringList.IndexOf", "The index of the first line equal to s; -1 when there is none."},
    {"TStringList.IndexOfName", "The index of the first line whose name part (before =) is s; -1 when there is none."},
    {"TStringList.IndexOfObject", "The index of the first line with the tag obj; -1 when there is none."},
    {"TStringList.Insert", "Inserts the line s before the line at Index."},
    {"TStringList.Remove", "Removes the first line equal to s; nothing when there is none."},
    {"TStringList.Contains", "Whether a line equals s."},
    {"TStringList.LoadFromFile", "Replaces the lines by those of the file filename, noting its encoding and line break."},
    {"TStringList.Move", "Moves the line at CurIndex, with its tag, to NewIndex."},
    {"TStringList.SaveToFile", "Writes the lines to the file filename in the encoding SaveMode, with the line break of the file last loaded (CR LF before any); detected, in that file's encoding."},
    {"TStringList.Find", "Searches a sorted list for s: True when found; Index is its place or where it would go."},
    {"TStringList.Sort", "Sorts the lines."},
    {"TStringList.Count", "The number of lines."},
    {"TStringList.Text", "All lines as one text, each ended by a line break; writing it splits the text into lines."},
    {"TStringList.CommaText", "All lines as one comma-separated text, quoted where needed; writing it splits such a text."},
    {"TStringList.DelimitedText", "All lines as one text separated by Delimiter, quoted with QuoteChar where needed; writing it splits such a text."},
    {"TStringList.Delimiter", "The character that separates the lines in DelimitedText (a comma at first)."},
    {"TStringList.QuoteChar", "The character that quotes a line in DelimitedText (a double quote at first)."},
    {"TStringList.StrictDelimiter", "Whether only Delimiter separates lines in DelimitedText; otherwise blanks do too."},
    {"TStringList.Duplicates", "What Add does with a line that a sorted list already holds."},
    {"TStringList.Strings", "The line at Index; the list's default property, so list[i] reads it."},
    {"TStringList.Objects", "The integer tag of the line at Index."},
    {"TStringList.Names", "The name part of the line at Index: the text before its first =."},
    {"TStringList.Values", "The value part of the line whose name is s; writing it changes, adds or, with the empty text, removes that line."},
    {"TStringList.Sorted", "Whether the list keeps its lines sorted; setting it sorts the list at once."},
    {"TStringList.CaseSensitive", "Whether lines are compared with case; changing it sorts a sorted list again."},
};

} // namespace scriptstringlist

// Registers everything in one pass: enumerations, class, methods, operators, properties,
// descriptions. A handler asks for its arguments by the same names that ExposeParam registers, so
// a parameter must be renamed in both places.
void TScriptFunctions_StringList::Init()
{
    using namespace scriptstringlist;
    using script::HostCall;
    using script::Visibility;
    SetScriptUnitName(QStringLiteral("StringList"));
    TScriptGlobalUnit &unit = ScriptUnit();
    script::HostEnumeration &modes = unit.enumeration(QStringLiteral("TSaveEncodingMode"));
    modes.element(QStringLiteral("emAnsi"), emAnsi).element(QStringLiteral("emUnicode"), emUnicode)
        .element(QStringLiteral("emAutodetect"), emAutodetect);
    // The map is keyed by address. modes is a reference to what the unit returned, so this is the
    // address of that enumeration and not of a local copy.
    unit.EnumerationMap.insert(&modes, this);
    script::HostEnumeration &duplicates = unit.enumeration(QStringLiteral("TDuplicates"));
    duplicates.element(QStringLiteral("dupIgnore"), dupIgnore).element(QStringLiteral("dupAccept"), dupAccept)
        .element(QStringLiteral("dupError"), dupError);
    unit.EnumerationMap.insert(&duplicates, this);

    script::HostClass &cls = unit.hostClass(ListClass);
    // The new list is handed over as a unique_ptr, so the handler keeps no ownership once the
    // object is constructed.
    ExposeConstructor(cls, QStringLiteral("Create"), [](HostCall &call) {
        call.setConstructed(std::make_unique<TStringList>());
    });
    // Only looks the object up and deletes nothing: ownership went to the call in Create, and a
    // delete here would free the list a second time.
    ExposeDestructor(cls, QStringLiteral("Destroy"), [](HostCall &call) { self(call); });
    // Adds a public method and returns it so that parameters can be attached. Methods whose
    // handler sets no result pass an empty result type.
    const auto method = [&](const QString &name, const QString &resultType, script::HostHandler handler) -> script::HostMethod & {
        return ExposeMethod(cls, name, resultType, std::move(handler), Visibility::Public);
    };
    // The index returned is not always that of a new line: on a sorted list with dupIgnore it is
    // the index of the equal line already there.
    ExposeParam(method(QStringLiteral("Add"), Integer, [](HostCall &call) {
        call.setResult(self(call).Add(call.asString(QStringLiteral("s"))));
    }), QStringLiteral("s"), String);
    // The tag is read with asInteger and not intArg, because it is a full 64-bit value that
    // clamping would change.
    script::HostMethod &addObject = method(QStringLiteral("AddObject"), Integer, [](HostCall &call) {
        call.setResult(self(call).AddObject(call.asString(QStringLiteral("s")), call.asInteger(QStringLiteral("obj"))));
    });
    ExposeParam(addObject, QStringLiteral("s"), String);
    ExposeParam(addObject, QStringLiteral("obj"), Integer);
    // One handler under two script names, so both behave alike. A script may pass the list to
    // itself: self and the argument are then the same object, which AddStrings allows for by
    // copying the items first.
    const script::HostHandler addStrings = [](HostCall &call) {
        self(call).AddStrings(StringListArgument(call, QStringLiteral("strings")));
    };
    ExposeParam(method(QStringLiteral("AddStrings"), QString(), addStrings), QStringLiteral("strings"), ListClass);
    ExposeParam(method(QStringLiteral("Add_StringList"), QString(), addStrings), QStringLiteral("strings"), ListClass);
    method(QStringLiteral("Clear"), QString(), [](HostCall &call) { self(call).Clear(); });
    ExposeParam(method(QStringLiteral("Delete"), QString(), [](HostCall &call) {
        self(call).Delete(intArg(call, QStringLiteral("Index")));
    }), QStringLiteral("Index"), Integer);
    script::HostMethod &exchange = method(QStringLiteral("Exchange"), QString(), [](HostCall &call) {
        self(call).Exchange(intArg(call, QStringLiteral("Index1")), intArg(call, QStringLiteral("Index2")));
    });
    ExposeParam(exchange, QStringLiteral("Index1"), Integer);
    ExposeParam(exchange, QStringLiteral("Index2"), Integer);
    // Parameters are attached in the order Index, s, obj, the same as in the C++ method. Only the
    // index is clamped; the tag passes whole.
    script::HostMethod &insertObject = method(QStringLiteral("InsertObject"), QString(), [](HostCall &call) {
        self(call).InsertObject(intArg(call, QStringLiteral("Index")), call.asString(QStringLiteral("s")),
                                call.asInteger(QStringLiteral("obj")));
    });
    ExposeParam(insertObject, QStringLiteral("Index"), Integer);
    ExposeParam(insertObject, QStringLiteral("s"), String);
    ExposeParam(insertObject, QStringLiteral("obj"), Integer);
    ExposeParam(method(QStringLiteral("IndexOf"), Integer, [](HostCall &call) {
        call.setResult(self(call).IndexOf(call.asString(QStringLiteral("s"))));
    }), QStringLiteral("s"), String);
    ExposeParam(method(QStringLiteral("IndexOfName"), Integer, [](HostCall &call) {
        call.setResult(self(call).IndexOfName(call.asString(QStringLiteral("s"))));
    }), QStringLiteral("s"), String);
    ExposeParam(method(QStringLiteral("IndexOfObject"), Integer, [](HostCall &call) {
        call.setResult(self(call).IndexOfObject(call.asInteger(QStringLiteral("obj"))));
    }), QStringLiteral("obj"), Integer);
    script::HostMethod &insert = method(QStringLiteral("Insert"), QString(), [](HostCall &call) {
        self(call).Insert(intArg(call, QStringLiteral("Index")), call.asString(QStringLiteral("s")));
    });
    ExposeParam(insert, QStringLiteral("Index"), Integer);
    ExposeParam(insert, QStringLiteral("s"), String);
    ExposeParam(method(QStringLiteral("Remove"), QString(), [](HostCall &call) {
        self(call).Remove(call.asString(QStringLiteral("s")));
    }), QStringLiteral("s"), String);
    ExposeParam(method(QStringLiteral("Contains"), Boolean, [](HostCall &call) {
        call.setResult(self(call).Contains(call.asString(QStringLiteral("s"))));
    }), QStringLiteral("s"), String);
    ExposeParam(method(QStringLiteral("LoadFromFile"), QString(), [](HostCall &call) {
        self(call).LoadFromFile(call.asString(QStringLiteral("filename")));
    }), QStringLiteral("filename"), String);
    script::HostMethod &move = method(QStringLiteral("Move"), QString(), [](HostCall &call) {
        self(call).Move(intArg(call, QStringLiteral("CurIndex")), intArg(call, QStringLiteral("NewIndex")));
    });
    ExposeParam(move, QStringLiteral("CurIndex"), Integer);
    ExposeParam(move, QStringLiteral("NewIndex"), Integer);
    script::HostMethod &save = method(QStringLiteral("SaveToFile"), QString(), [](HostCall &call) {
        self(call).SaveToFile(call.asString(QStringLiteral("filename")), SaveEncodingModeArgument(call, QStringLiteral("SaveMode")));
    });
    ExposeParam(save, QStringLiteral("filename"), String);
    // The default lets a script leave SaveMode out. The list then reuses the encoding of the file
    // it last loaded, if there was one.
    ExposeParam(save, QStringLiteral("SaveMode"), QStringLiteral("TSaveEncodingMode"), qint64(emAutodetect));
    script::HostMethod &find = method(QStringLiteral("Find"), Boolean, [](HostCall &call) {
        // Index goes back to the script whether or not s was found, since without a match it tells
        // where s belongs. Searching b in a, c returns False and sets Index to 1. The search
        // halves the list, so the lines must already be in order.
        int index = 0;
        call.setResult(self(call).Find(call.asString(QStringLiteral("s")), index));
        call.setVar(QStringLiteral("Index"), index);
    });
    ExposeParam(find, QStringLiteral("s"), String);
    // Registered directly on the method because it needs the Var mode, which lets setVar above
    // hand the index back to the caller.
    find.param(QStringLiteral("Index"), Integer, script::ParamMode::Var);
    // Sorts once without turning Sorted on, so a later Add on an unsorted list still appends at
    // the end.
    method(QStringLiteral("Sort"), QString(), [](HostCall &call) { self(call).Sort(); });

    // Each operator is tied to a method by name, so the last argument must match a method
    // registered above: list += 'x' runs Add with 'x'.
    cls.classOperator(QStringLiteral("+="), String, QStringLiteral("Add"));
    cls.classOperator(QStringLiteral("-="), String, QStringLiteral("Remove"));
    cls.classOperator(QStringLiteral("in"), String, QStringLiteral("Contains"));

    // Each property reads and writes through private accessors of its stem.
    const auto property = [&](const QString &name, const QString &type, const QString &index, const QString &indexType,
                              script::HostHandler getter, script::HostHandler setter) -> script::HostProperty & {
        // For Count this makes the private method _GetCount, whose result type is the type of the
        // property.
        script::HostMethod &get = ExposeMethod(cls, QStringLiteral("_Get") + name, type, std::move(getter), Visibility::Private);
        if (!index.isEmpty())
            ExposeParam(get, index, indexType);
        // Stays empty when no setter is given, as for Count and Names, and the property is then
        // registered without one.
        QString setterName;
        if (setter) {
            setterName = QStringLiteral("_Set") + name;
            script::HostMethod &set = ExposeMethod(cls, setterName, std::move(setter), Visibility::Private);
            // The index comes before the value, so Strings gets a setter taking Index and then
            // Value.
            if (!index.isEmpty())
                ExposeParam(set, index, indexType);
            ExposeParam(set, Value, type);
        }
        // Ties the public name to the accessors by their names. get is read after the setter was
        // added, so ExposeMethod has to leave earlier method references valid.
        script::HostProperty &p = ExposeProperty(cls, name, type, get.name, setterName, Visibility::Published);
        if (!index.isEmpty())
            ExposeParam(p, index, indexType);
        return p;
    };
    property(QStringLiteral("Count"), Integer, {}, {}, [](HostCall &call) { call.setResult(self(call).Count()); }, {});
    property(QStringLiteral("Text"), String, {}, {}, [](HostCall &call) { call.setResult(self(call).Text()); },
             [](HostCall &call) { self(call).SetText(call.asString(Value)); });
    property(QStringLiteral("CommaText"), String, {}, {}, [](HostCall &call) { call.setResult(self(call).CommaText()); },
             [](HostCall &call) { self(call).SetCommaText(call.asString(Value)); });
    property(QStringLiteral("DelimitedText"), String, {}, {},
             [](HostCall &call) { call.setResult(self(call).DelimitedText()); },
             [](HostCall &call) { self(call).SetDelimitedText(call.asString(Value)); });
    // Delimiter and QuoteChar are characters: a text of another length is refused
    const auto oneChar = [](HostCall &call) {
        const QString text = call.asString(Value);
        // The size counts UTF-16 units, as a QChar holds just one. An empty text is refused with
        // "not 0", and a character outside the basic plane, which takes two units, with "not 2".
        if (text.size() != 1)
            throw script::HostError(QStringLiteral("A Char holds one character, not %1").arg(text.size()),
                                    QStringLiteral("EConvertError"));
        return text.at(0);
    };
    // oneChar is captured by value because the handler is called after Init has returned, when a
    // reference to the local would dangle. A new delimiter leaves the lines alone and affects only
    // later use of DelimitedText.
    property(QStringLiteral("Delimiter"), String, {}, {},
             [](HostCall &call) { call.setResult(QString(self(call).Delimiter())); },
             [oneChar](HostCall &call) { self(call).SetDelimiter(oneChar(call)); });
    property(QStringLiteral("QuoteChar"), String, {}, {},
             [](HostCall &call) { call.setResult(QString(self(call).QuoteChar())); },
             [oneChar](HostCall &call) { self(call).SetQuoteChar(oneChar(call)); });
    property(QStringLiteral("StrictDelimiter"), Boolean, {}, {},
             [](HostCall &call) { call.setResult(self(call).StrictDelimiter()); },
             [](HostCall &call) { self(call).SetStrictDelimiter(call.asBoolean(Value)); });
    property(QStringLiteral("Duplicates"), QStringLiteral("TDuplicates"), {}, {},
             [](HostCall &call) { call.setResult(qint64(self(call).Duplicates())); },
             [](HostCall &call) { self(call).SetDuplicates(TDuplicates(call.asInteger(Value))); });
    // As the default property it also serves list[i]. Assigning through it on a sorted list raises
    // the list's error, because a line written in place could break the order.
    property(QStringLiteral("Strings"), String, QStringLiteral("Index"), Integer,
             [](HostCall &call) { call.setResult(self(call).Strings(intArg(call, QStringLiteral("Index")))); },
             [](HostCall &call) { self(call).SetStrings(intArg(call, QStringLiteral("Index")), call.asString(Value)); })
        .setDefault();
    property(QStringLiteral("Objects"), Integer, QStringLiteral("Index"), Integer,
             [](HostCall &call) { call.setResult(self(call).Objects(intArg(call, QStringLiteral("Index")))); },
             [](HostCall &call) { self(call).SetObjects(intArg(call, QStringLiteral("Index")), call.asInteger(Value)); });
    property(QStringLiteral("Names"), String, QStringLiteral("Index"), Integer,
             [](HostCall &call) { call.setResult(self(call).Names(intArg(call, QStringLiteral("Index")))); }, {});
    // Indexed by a name instead of a number: list.Values['a'] := '1' calls the setter with s = 'a'
    // and Value = '1', which writes the line a=1.
    property(QStringLiteral("Values"), String, QStringLiteral("s"), String,
             [](HostCall &call) { call.setResult(self(call).Values(call.asString(QStringLiteral("s")))); },
             [](HostCall &call) { self(call).SetValues(call.asString(QStringLiteral("s")), call.asString(Value)); });
    // Order matters to a script: dupIgnore and dupError take effect only while Sorted is on, since
    // an unsorted list appends without looking for equal lines.
    property(QStringLiteral("Sorted"), Boolean, {}, {}, [](HostCall &call) { call.setResult(self(call).Sorted()); },
             [](HostCall &call) { self(call).SetSorted(call.asBoolean(Value)); });
    property(QStringLiteral("CaseSensitive"), Boolean, {}, {},
             [](HostCall &call) { call.setResult(self(call).CaseSensitive()); },
             [](HostCall &call) { self(call).SetCaseSensitive(call.asBoolean(Value)); });
    // The table is keyed by type name, or by class and member name joined with a dot, so a renamed
    // member needs its entry renamed too. The private _Get and _Set accessors have no entries.
    Describe(scriptstringlist::Descriptions);
}
