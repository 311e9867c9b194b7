/*
 * Gives scripts value-by-value access to an INI file and keeps nothing between calls but the
 * file's name. A read loads the whole document under the file's lock and queries that copy after
 * the lock is released; a change reads, edits and writes back inside one lock. Integers, Booleans,
 * floats and dates all travel as text through ReadString and WriteString, so the typed calls
 * differ only in their conversion. Init registers the handlers, which fetch their arguments by
 * name and forward them to TIniFile.
 */
#include "script/runtime/libraries/inifilelibrary.h"

#include "core/text/inidocument.h"
#include "script/runtime/libraries/conversionlibrary.h"
#include "script/runtime/libraries/libraryparams.h"
#include "script/runtime/libraries/stringlist.h"

namespace scriptinifile {

const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");
const QString Float = QStringLiteral("float");
// Section and Ident name the parameters at registration and are also the keys by which the
// handlers fetch the arguments, so both uses must stay on the same constant.
const QString Section = QStringLiteral("Section");
const QString Ident = QStringLiteral("Ident");

// Returns a copy that the caller can query without the lock. Two calls in a row may therefore see
// different states of the file; a method that needs a consistent view must take one copy and ask
// it for everything.
IniDocument readLocked(const QString &fileName)
{
    IniDocument doc;
    WithIniFileLock(fileName, [&] { doc = IniDocument::read(fileName); });
    return doc;
}

// Reads, changes and writes the file under its lock; a change that changes
// nothing writes nothing.
void change(const QString &fileName, const std::function<bool(IniDocument &)> &step)
{
    // Reading and writing share one lock. With two separate locks, a change by another holder
    // could fall in between and be overwritten by the older document.
    WithIniFileLock(fileName, [&] {
        IniDocument doc = IniDocument::read(fileName);
        QString reason;
        // A step that returns false ends the condition before the write, so the file is left as it
        // was. A failed write fills reason, and the error leaves through the lock helper to the
        // script.
        if (step(doc) && !doc.write(fileName, &reason))
            throw script::HostError(QStringLiteral("Unable to write to %1. %2").arg(fileName, reason),
                                    QStringLiteral("EIniFileException"));
    });
}

// A line break in a section, name or value would start a line of its own when
// read back (a new section or key), a "=" ends a name and a "]" a section; a
// name that begins with ";" reads back as a comment, one that begins with "["
// as a section, and blanks around a name are not read back: the file is not
// written.
void refuseUnreadable(const QString &section, const QString &ident, const QString &value)
{
    // Either character alone counts, so a lone carriage return is refused like a full line break.
    const auto breaks = [](const QString &text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    // The first rule that matches sets the message, so one call reports one problem: with section
    // "a]" and key "x=y" only the section is named. A key " ;x" passes the comment rule, since it
    // starts with a blank, and is refused by the blank rule further down.
    QString problem;
    if (breaks(section) || section.contains(QLatin1Char(']')))
        problem = QStringLiteral("Section \"%1\" cannot be written to an INI file").arg(section);
    else if (breaks(ident) || ident.contains(QLatin1Char('=')))
        problem = QStringLiteral("Key \"%1\" cannot be written to an INI file").arg(ident);
    else if (ident.startsWith(QLatin1Char(';')) || ident.startsWith(QLatin1Char('[')))
        problem = QStringLiteral("Key \"%1\" cannot be written to an INI file: it would read back as a %2")
                      .arg(ident, ident.startsWith(QLatin1Char(';')) ? QStringLiteral("comment") : QStringLiteral("section"));
    else if (ident != ident.trimmed())
        problem = QStringLiteral("Key \"%1\" cannot be written to an INI file: it begins or ends with a blank").arg(ident);
    else if (breaks(value))
        problem = QStringLiteral("The value of key \"%1\" holds a line break and cannot be written to an INI file")
                      .arg(ident);
    // An empty problem means that no rule matched. Values are tested for line breaks only, so a
    // value such as "a=b;c" is accepted.
    if (!problem.isEmpty())
        throw script::HostError(problem, QStringLiteral("EIniFileException"));
}

// The object the running call was made on. Handlers are registered once for the class, so each one
// that works on an object has to look up its target here.
TIniFile &self(script::HostCall &call)
{
    return call.self<TIniFile>();
}

} // namespace scriptinifile

// The default replaces only a value the document does not have. A value that is present but empty
// comes back as empty text.
QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    return scriptinifile::readLocked(m_fileName).value(section, ident).value_or(defaultValue);
}

// Tries one number base, chosen by the prefix, and falls back to the default when that parse
// fails. "0x1F" gives 31 and "31" gives 31, while "-0x1F" is tried as decimal and yields the
// default.
qint64 TIniFile::ReadInteger(const QString &section, const QString &ident, qint64 defaultValue) const
{
    // An absent key becomes empty text, which does not parse as a number, so absent, empty and
    // malformed values all end in the same fallback.
    const QString text = ReadString(section, ident, QString());
    bool ok = false;
    qint64 value = 0;
    // The length test keeps a bare "0x" out of the hexadecimal branch; it has no digits and fails
    // the decimal parse instead.
    if (text.size() > 2 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    // A number beyond the signed 64-bit range also clears ok and so returns the default, not a
    // cut-off value.
    return ok ? value : defaultValue;
}

double TIniFile::ReadFloat(const QString &section, const QString &ident, double defaultValue) const
{
    const QString text = ReadString(section, ident, QString());
    double value = 0;
    // Empty text is caught before the conversion, so the result for an absent key does not depend
    // on how the converter treats it.
    if (text.isEmpty() || !LocaleTextToFloat(text, value))
        return defaultValue;
    return value;
}

// Tests for presence, not content: a value that is present but empty counts as existing.
bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    return scriptinifile::readLocked(m_fileName).value(section, ident).has_value();
}

// Judges by idents alone, so a section without any is reported as absent.
bool TIniFile::SectionExists(const QString &section) const
{
    return !scriptinifile::readLocked(m_fileName).idents(section).isEmpty();
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    return scriptinifile::readLocked(m_fileName).idents(section);
}

QStringList TIniFile::ReadSections() const
{
    return scriptinifile::readLocked(m_fileName).sections();
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    // Names and values come from this one copy. Asking ReadSection and then ReadString for each
    // name would load the file once per key and could mix two states of it.
    const IniDocument doc = scriptinifile::readLocked(m_fileName);
    QStringList lines;
    for (const QString &ident : doc.idents(section))
        lines.append(ident + QLatin1Char('=') + doc.value(section, ident).value_or(QString()));
    return lines;
}

// Builds on the flat list of section names, in which nesting exists only as backslashes inside a
// name. The results are relative to the given section, not full names.
QStringList TIniFile::ReadSubSections(const QString &section, bool recurse) const
{
    QStringList names;
    for (const QString &name : ReadSections()) {
        QString rest = name;
        // With an empty section the full name is kept, so the search starts at the top level.
        if (!section.isEmpty()) {
            if (name.size() <= section.size() || !name.startsWith(section, Qt::CaseInsensitive))
                continue;
            rest = name.mid(section.size() + 1);
        }
        // A backslash left in the rest means a deeper level. Below "App", the section "App\Win"
        // leaves "Win" and is listed; "App\Win\Pos" leaves "Win\Pos" and is listed only with
        // recurse. A level that has no section of its own is not made up from its children.
        if (!recurse && rest.contains(QLatin1Char('\\')))
            continue;
        names.append(rest);
    }
    return names;
}

// The typed write handlers end here too, so the checks on section and key hold for every kind of
// value.
void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    // Must come before the change: a refused name or value then raises without the file being
    // locked or read.
    scriptinifile::refuseUnreadable(section, ident, value);
    scriptinifile::change(m_fileName, [&](IniDocument &doc) {
        doc.setValue(section, ident, value);
        // Reports a change in every case, so the file is written even when the key already held
        // this value.
        return true;
    });
}

void TIniFile::EraseSection(const QString &section)
{
    // The document's own answer decides whether the file is written. The name is not checked for
    // unreadable characters, as it is only looked up and never stored.
    scriptinifile::change(m_fileName, [&](IniDocument &doc) { return doc.eraseSection(section); });
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    scriptinifile::change(m_fileName, [&](IniDocument &doc) { return doc.deleteKey(section, ident); });
}

namespace scriptinifile {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TIniFile", "An INI file of sections with ident=value lines, read and written value by value."},
    {"TIniFile.Create", "Opens the INI file filename; the file need not exist yet."},
    {"TIniFile.Filename", "The name of the INI file."},
    {"TIniFile.SectionExists", "Whether the section holds at least one ident."},
    {"TIniFile.ReadString", "The value of Ident in Section, or Default when it is absent."},
    {"TIniFile.ReadInteger", "The value of Ident in Section as an integer, or Default when it is absent or no integer."},
    {"TIniFile.ReadBool", "The value of Ident in Section as a Boolean (a number other than 0 is True), or Default."},
    {"TIniFile.ReadFloat", "The value of Ident in Section as a number, or Default when it is absent or no number."},
    {"TIniFile.ReadDateTime", "The value of Ident in Section as a date and time, or Default when it is absent or none."},
    {"TIniFile.ValueExists", "Whether Section holds Ident."},
    {"TIniFile.WriteString", "Writes Value as Ident in Section, making both where missing; refuses an Ident that would not read back (a line break, \"=\", a leading \";\" or \"[\", blanks around it)."},
    {"TIniFile.WriteInteger", "Writes the integer Value as Ident in Section."},
    {"TIniFile.WriteBool", "Writes the Boolean Value as 1 or 0 as Ident in Section."},
    {"TIniFile.WriteDateTime", "Writes the date and time Value as Ident in Section."},
    {"TIniFile.WriteFloat", "Writes the number Value as Ident in Section."},
    {"TIniFile.ReadSection", "Fills sl with the idents of Section, in file order."},
    {"TIniFile.ReadSections", "Fills sl with the names of all sections, in file order."},
    {"TIniFile.ReadSectionValues", "Fills sl with an ident=value line for each ident of Section."},
    {"TIniFile.EraseSection", "Removes Section with all its idents."},
    {"TIniFile.DeleteKey", "Removes Ident from Section; nothing when it is absent."},
    {"TIniFile.ReadSubSections", "Adds to sl the names of the sections below Section (nested by backslashes): the direct ones, or with Recurse all."},
};

} // namespace scriptinifile

void TScriptFunctions_IniFile::Init()
{
    using namespace scriptinifile;
    using script::HostCall;
    using script::HostFunction;
    using script::Visibility;
    SetScriptUnitName(QStringLiteral("IniFile"));
    script::HostClass &cls = ScriptUnit().hostClass(QStringLiteral("TIniFile"));
    // Creating the object only stores the name. A path that cannot be used therefore shows up at a
    // later read or write, not here.
    ExposeParam(ExposeConstructor(cls, QStringLiteral("Create"), [](HostCall &call) {
        call.setConstructed(std::make_unique<TIniFile>(call.asString(QStringLiteral("filename"))));
    }), QStringLiteral("filename"), String);
    // The handler looks up its object and frees nothing itself; since no file stays open between
    // calls, there is nothing to close.
    ExposeDestructor(cls, QStringLiteral("Destroy"), [](HostCall &call) { self(call); });
    ExposeMethod(cls, QStringLiteral("_GetFilename"), String, [](HostCall &call) {
        call.setResult(self(call).FileName());
    }, Visibility::Private);
    // The property finds its getter by name, so renaming _GetFilename means changing both strings.
    ExposeProperty(cls, QStringLiteral("Filename"), String, QStringLiteral("_GetFilename"), QString(),
                   Visibility::Published);
    // Registers one method with its parameters. An empty result type selects the form without a
    // result, which makes a procedure. The returned reference lets the caller append a parameter
    // that needs a default, which ParamSpec cannot carry.
    const auto method = [&](const QString &name, const QString &result, script::HostHandler handler,
                            std::initializer_list<ParamSpec> params) -> HostFunction & {
        return WithParams(result.isEmpty() ? ExposeMethod(cls, name, std::move(handler), Visibility::Public)
                                           : ExposeMethod(cls, name, result, std::move(handler), Visibility::Public),
                          params);
    };
    const std::pair<QString, QString> section{Section, String};
    const std::pair<QString, QString> ident{Ident, String};
    const std::pair<QString, QString> list{QStringLiteral("sl"), QStringLiteral("TStringList")};
    // The handlers run long after Init has returned, so they copy these helpers through [=]; a
    // capture by reference would dangle.
    const auto sectionArg = [](const HostCall &call) { return call.asString(Section); };
    const auto identArg = [](const HostCall &call) { return call.asString(Ident); };
    method(QStringLiteral("SectionExists"), Boolean, [=](HostCall &call) {
        call.setResult(self(call).SectionExists(sectionArg(call)));
    }, {section});
    method(QStringLiteral("ReadString"), String, [=](HostCall &call) {
        call.setResult(self(call).ReadString(sectionArg(call), identArg(call), call.asString(QStringLiteral("Default"))));
    }, {section, ident, {QStringLiteral("Default"), String}});
    method(QStringLiteral("ReadInteger"), Integer, [=](HostCall &call) {
        call.setResult(self(call).ReadInteger(sectionArg(call), identArg(call), call.asInteger(QStringLiteral("Default"))));
    }, {section, ident, {QStringLiteral("Default"), Integer}});
    method(QStringLiteral("ReadBool"), Boolean, [=](HostCall &call) {
        // The Boolean default goes through ReadInteger as 1 or 0. A stored "-1" reads as True,
        // while a stored "True" is no integer and gives the default.
        const qint64 defaultValue = call.asBoolean(QStringLiteral("Default")) ? 1 : 0;
        call.setResult(self(call).ReadInteger(sectionArg(call), identArg(call), defaultValue) != 0);
    }, {section, ident, {QStringLiteral("Default"), Boolean}});
    // Shared by ReadFloat and ReadDateTime: a date is stored and read as a plain number, and only
    // the declared result type differs.
    const script::HostHandler readFloat = [=](HostCall &call) {
        call.setResult(self(call).ReadFloat(sectionArg(call), identArg(call), call.asFloat(QStringLiteral("Default"))));
    };
    method(QStringLiteral("ReadFloat"), Float, readFloat, {section, ident, {QStringLiteral("Default"), Float}});
    method(QStringLiteral("ReadDateTime"), QStringLiteral("tdatetime"), readFloat,
           {section, ident, {QStringLiteral("Default"), Float}});
    method(QStringLiteral("ValueExists"), Boolean, [=](HostCall &call) {
        call.setResult(self(call).ValueExists(sectionArg(call), identArg(call)));
    }, {section, ident});
    const std::pair<QString, QString> valueOf{QStringLiteral("Value"), String};
    method(QStringLiteral("WriteString"), QString(), [=](HostCall &call) {
        self(call).WriteString(sectionArg(call), identArg(call), call.asString(QStringLiteral("Value")));
    }, {section, ident, valueOf});
    method(QStringLiteral("WriteInteger"), QString(), [=](HostCall &call) {
        // The value is written in decimal whatever it looked like before: a key read from "0x1F"
        // as 31 is written back as "31".
        self(call).WriteString(sectionArg(call), identArg(call), QString::number(call.asInteger(QStringLiteral("Value"))));
    }, {section, ident, {QStringLiteral("Value"), Integer}});
    method(QStringLiteral("WriteBool"), QString(), [=](HostCall &call) {
        // Digits are needed here because ReadBool parses an integer; the words True and False
        // would not read back.
        self(call).WriteString(sectionArg(call), identArg(call),
                               call.asBoolean(QStringLiteral("Value")) ? QStringLiteral("1") : QStringLiteral("0"));
    }, {section, ident, {QStringLiteral("Value"), Boolean}});
    // Writes the locale's number text, the form that ReadFloat parses, so the two conversions have
    // to change together.
    const script::HostHandler writeFloat = [=](HostCall &call) {
        self(call).WriteString(sectionArg(call), identArg(call), FloatToLocaleText(call.asFloat(QStringLiteral("Value"))));
    };
    method(QStringLiteral("WriteDateTime"), QString(), writeFloat, {section, ident, {QStringLiteral("Value"), Float}});
    method(QStringLiteral("WriteFloat"), QString(), writeFloat,
           {section, ident, {QStringLiteral("Value"), QStringLiteral("tdatetime")}});
    // Replaces the content of the script's list. The lines are read before this body runs, so a
    // read that raises leaves the list as it was.
    const auto fill = [](HostCall &call, const QStringList &lines) {
        TStringList &target = StringListArgument(call, QStringLiteral("sl"));
        target.Clear();
        target.AddLines(lines);
    };
    method(QStringLiteral("ReadSection"), QString(), [=](HostCall &call) {
        fill(call, self(call).ReadSection(sectionArg(call)));
    }, {section, list});
    method(QStringLiteral("ReadSections"), QString(), [=](HostCall &call) { fill(call, self(call).ReadSections()); },
           {list});
    method(QStringLiteral("ReadSectionValues"), QString(), [=](HostCall &call) {
        fill(call, self(call).ReadSectionValues(sectionArg(call)));
    }, {section, list});
    method(QStringLiteral("EraseSection"), QString(), [=](HostCall &call) { self(call).EraseSection(sectionArg(call)); },
           {section});
    method(QStringLiteral("DeleteKey"), QString(), [=](HostCall &call) {
        self(call).DeleteKey(sectionArg(call), identArg(call));
    }, {section, ident});
    // Recurse is added separately because it is optional: without it the call lists direct
    // children only.
    ExposeParam(method(QStringLiteral("ReadSubSections"), QString(), [=](HostCall &call) {
        // The list keeps what it holds: the names are added.
        StringListArgument(call, QStringLiteral("sl"))
            .AddLines(self(call).ReadSubSections(sectionArg(call), call.asBoolean(QStringLiteral("Recurse"))));
    }, {section, list}), QStringLiteral("Recurse"), Boolean, false);
    // The texts are keyed by class and method name, so a renamed method needs its key renamed in
    // Descriptions as well.
    Describe(scriptinifile::Descriptions);
}
