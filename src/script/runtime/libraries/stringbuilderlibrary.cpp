/*
 * Gives scripts a text buffer as a host class. Init registers the constructor, the methods and the
 * Text property, each with a small handler that runs when a script uses that member. Create hands
 * a new host object to the call, and the other handlers reach that object's text through buffer
 * and change or read it in place. The handlers that append to the buffer or load a file into it
 * first pass the coming length to RequireTextLength. File reading and writing is left to the
 * shared StringCollection.
 */
#include "script/runtime/libraries/stringbuilderlibrary.h"

#include "core/text/stringcollection.h"
#include "script/engine/hostlimits.h"
#include "script/runtime/libraries/stringlistlibrary.h"

#include <QFileInfo>

namespace scriptstringbuilder {

const QString String = QStringLiteral("string");

// Returns a reference into the host object the script called on, so a handler that assigns or
// appends through it changes the object itself; a copy would lose the change.
QString &buffer(script::HostCall &call)
{
    return call.self<TStringBuilder>().text;
}

} // namespace scriptstringbuilder

namespace scriptstringbuilder {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TStringBuilder", "A text buffer that grows as text is appended, faster than joining texts one by one."},
    {"TStringBuilder.Create", "Makes a new empty buffer."},
    {"TStringBuilder.Append", "Appends the text s."},
    {"TStringBuilder.AppendArray", "Appends every element of s in order, with nothing between them."},
    {"TStringBuilder.Clear", "Empties the buffer."},
    {"TStringBuilder.AddNewLine", "Appends a line break (carriage return and line feed)."},
    {"TStringBuilder.LoadFromFile", "Replaces the buffer by the whole text of the file filename."},
    {"TStringBuilder.SaveToFile", "Writes the buffer to the file filename, replacing it, in the encoding SaveMode (detected: an existing file's own encoding)."},
    {"TStringBuilder.AppendToFile", "Appends the buffer to the file filename."},
    {"TStringBuilder.Text", "The whole buffer; writing it replaces the buffer."},
};

} // namespace scriptstringbuilder

void TScriptFunctions_StringBuilder::Init()
{
    using namespace scriptstringbuilder;
    using script::HostCall;
    using script::Visibility;
    SetScriptUnitName(QStringLiteral("StringBuilder"));
    script::HostClass &cls = ScriptUnit().hostClass(QStringLiteral("TStringBuilder"));
    ExposeConstructor(cls, QStringLiteral("Create"), [](HostCall &call) {
        call.setConstructed(std::make_unique<TStringBuilder>());
    });
    // The handler frees nothing itself; it only resolves the object the call was made on.
    ExposeDestructor(cls, QStringLiteral("Destroy"), [](HostCall &call) { buffer(call); });
    ExposeParam(ExposeMethod(cls, QStringLiteral("Append"), [](HostCall &call) {
        QString &text = buffer(call);
        const QString piece = call.asString(QStringLiteral("s"));
        // The sum is taken in 64 bits so that it cannot wrap, and it is checked before the append,
        // so a refused length leaves the buffer as it was.
        script::RequireTextLength(QStringLiteral("TStringBuilder.Append"), qint64(text.size()) + piece.size());
        text += piece;
    }, Visibility::Public), QStringLiteral("s"), String);
    ExposeParam(ExposeMethod(cls, QStringLiteral("AppendArray"), [](HostCall &call) {
        QString &text = buffer(call);
        // The length is checked anew for each element against the buffer as grown so far. Elements
        // already appended stay in the buffer when a later one is refused.
        for (const QVariant &item : call.asArrayOfConst(QStringLiteral("s"))) {
            const QString piece = item.toString();
            script::RequireTextLength(QStringLiteral("TStringBuilder.AppendArray"), qint64(text.size()) + piece.size());
            text += piece;
        }
    }, Visibility::Public), QStringLiteral("s"), QStringLiteral("array of string"));
    ExposeMethod(cls, QStringLiteral("Clear"), [](HostCall &call) { buffer(call).clear(); }, Visibility::Public);
    ExposeMethod(cls, QStringLiteral("AddNewLine"), [](HostCall &call) {
        QString &text = buffer(call);
        // The 2 stands for the carriage return and the line feed appended below.
        script::RequireTextLength(QStringLiteral("TStringBuilder.AddNewLine"), qint64(text.size()) + 2);
        text += QStringLiteral("\r\n");
    }, Visibility::Public);
    ExposeParam(ExposeMethod(cls, QStringLiteral("LoadFromFile"), [](HostCall &call) {
        QString &text = buffer(call);
        const QString file = call.asString(QStringLiteral("filename"));
        // QFileInfo gives size 0 for a file that does not exist, so a missing file passes this
        // check and is left to LoadStr.
        script::RequireTextLength(QStringLiteral("TStringBuilder.LoadFromFile"), QFileInfo(file).size());
        // The file is read into a local text first: if reading raises an error, the old buffer is
        // still whole, because it is emptied only afterwards.
        const QString loaded = StringCollection->LoadStr(file);
        text.clear();
        text += loaded;
    }, Visibility::Public), QStringLiteral("filename"), String);
    script::HostMethod &save = ExposeMethod(cls, QStringLiteral("SaveToFile"), [](HostCall &call) {
        StringCollection->SaveStr(buffer(call), call.asString(QStringLiteral("filename")),
                                  SaveEncodingModeArgument(call, QStringLiteral("SaveMode")));
    }, Visibility::Public);
    ExposeParam(save, QStringLiteral("filename"), String);
    // The default lets a script leave out SaveMode and get emAutodetect.
    ExposeParam(save, QStringLiteral("SaveMode"), QStringLiteral("TSaveEncodingMode"), qint64(emAutodetect));
    ExposeParam(ExposeMethod(cls, QStringLiteral("AppendToFile"), [](HostCall &call) {
        StringCollection->SaveAppendStr(buffer(call), call.asString(QStringLiteral("filename")));
    }, Visibility::Public), QStringLiteral("filename"), String);
    // The read half of the Text property, kept private so that scripts go through the property.
    ExposeMethod(cls, QStringLiteral("_GetText"), String, [](HostCall &call) { call.setResult(buffer(call)); },
                 Visibility::Private);
    ExposeParam(ExposeMethod(cls, QStringLiteral("_SetText"), [](HostCall &call) {
        QString &text = buffer(call);
        text.clear();
        text += call.asString(QStringLiteral("Value"));
    }, Visibility::Private), QStringLiteral("Value"), String);
    // The property finds its accessors by these two names, so they must stay spelled as in the
    // registrations above.
    ExposeProperty(cls, QStringLiteral("Text"), String, QStringLiteral("_GetText"), QStringLiteral("_SetText"),
                   Visibility::Published);
    Describe(scriptstringbuilder::Descriptions);
}
