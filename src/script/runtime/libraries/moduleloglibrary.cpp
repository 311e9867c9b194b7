/*
 * Lets scripts fill and control the module log, a tree of entries with texts, icons, status,
 * progress and data columns. Init declares an entry class, whose handlers work on the native entry
 * behind the script object, and global functions, which fetch the log from ApplicationModule() at
 * each call and mostly address entries by ID. EntryClass declares the accessors and remembers the
 * properties, which publish then declares together. Entries are handed to scripts without
 * ownership, and a missing entry becomes nil. The script runner is told about display changes only
 * if there is one.
 */
#include "script/runtime/libraries/moduleloglibrary.h"

#include "script/engine/runtime.h"
#include "script/runtime/modulelog/modulelog.h"
#include "script/runtime/scriptmodule.h"
#include "script/runtime/scriptrunner.h"

#include <QMetaEnum>

namespace scriptmodulelog {

// Type names as the script declarations use them. An accessor and its property must name the same
// type, which the shared constants ensure.
const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");
const QString Entry = QStringLiteral("TModuleLogEntry");
const QString IconType = QStringLiteral("TModuleLogIcon");
const QString StatusType = QStringLiteral("TModuleLogTaskStatus");
const QString DisplayModeType = QStringLiteral("TModuleLogDisplayMode");
// The name of the one parameter of every setter made by EntryClass: setter declares it, and the
// handlers read the written value back under it.
const QString Value = QStringLiteral("Value");

// Null becomes an empty object reference, which a script sees as nil. Otherwise the wrapper does
// not own the entry, so the entry stays in the log when the script drops its reference.
void returnEntry(script::HostCall &call, TModuleLogEntry *entry)
{
    call.setResultObject(entry ? call.wrapNotOwned(*entry) : script::ScriptObjectRef());
}

// The read and write accessors of one entry property, private, and the
// published property on them; an empty setter makes it read only.
class EntryClass
{
public:
    explicit EntryClass(script::HostClass &cls) : m_cls(cls) {}

    // Declares the private _Get method. The function is copied into the handler, because it is
    // called when a script reads the property, after this helper object is gone.
    void getter(const QString &name, const QString &type, std::function<QVariant(const TModuleLogEntry &)> get)
    {
        m_cls.method(QStringLiteral("_Get") + name, type, [get](script::HostCall &call) {
            call.setResult(get(call.self<TModuleLogEntry>()));
        }, script::Visibility::Private);
    }

    // Declares the private _Set method with its Value parameter. The function receives the call as
    // well as the entry, so each kind of property can read Value in its own form: asString for
    // texts, asInteger for numbers.
    void setter(const QString &name, const QString &type, std::function<void(TModuleLogEntry &, const script::HostCall &)> set)
    {
        m_cls.method(QStringLiteral("_Set") + name, QString(), [set](script::HostCall &call) {
            set(call.self<TModuleLogEntry>(), call);
        }, script::Visibility::Private).param(Value, type);
    }

    // Declares both accessors and only records the property; scripts see it once publish has run.
    void text(const QString &name, std::function<QString(const TModuleLogEntry &)> get,
              std::function<void(TModuleLogEntry &, const QString &)> set)
    {
        getter(name, String, [get](const TModuleLogEntry &e) { return QVariant(get(e)); });
        setter(name, String, [set](TModuleLogEntry &e, const script::HostCall &call) { set(e, call.asString(Value)); });
        m_properties.append({name, String, true});
    }

    // The type is passed in because enumerations come through here too: they are declared under
    // their own type name but travel as qint64. An empty set function gives a property that can
    // only be read.
    void integer(const QString &name, const QString &type, std::function<qint64(const TModuleLogEntry &)> get,
                 std::function<void(TModuleLogEntry &, qint64)> set)
    {
        getter(name, type, [get](const TModuleLogEntry &e) { return QVariant(get(e)); });
        if (set)
            setter(name, type, [set](TModuleLogEntry &e, const script::HostCall &call) { set(e, call.asInteger(Value)); });
        // The flag follows the same test as the setter above. If the two differed, publish would
        // name a _Set method that was not declared.
        m_properties.append({name, type, bool(set)});
    }

    // Records a property without declaring an accessor, so the caller has to declare a matching
    // _Get method itself, as Init does for ID, Status and Parent.
    void readOnly(const QString &name, const QString &type) { m_properties.append({name, type, false}); }

    // The properties, after all accessors.
    void publish()
    {
        // Accessor names are built from the property name, so Text is tied to _GetText and
        // _SetText. The properties appear in the order they were recorded, and std::as_const keeps
        // the loop from detaching the shared list.
        for (const Property &p : std::as_const(m_properties))
            m_cls.property(p.name, p.type, QStringLiteral("_Get") + p.name,
                           p.writable ? QStringLiteral("_Set") + p.name : QString(), script::Visibility::Published);
    }

private:
    struct Property
    {
        QString name;
        QString type;
        // True only when a _Set accessor was declared and the property is meant to use it; Status
        // has such an accessor and is still recorded with false.
        bool writable;
    };
    // Only a reference, so this helper must not outlive the class it fills; Init keeps it as a
    // local.
    script::HostClass &m_cls;
    // Nothing empties this list, so a second publish would declare the same properties again.
    QList<Property> m_properties;
};

} // namespace scriptmodulelog

namespace scriptmodulelog {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TModuleLogIcon", "The pictures an entry of the module log can show."},
    {"TModuleLogTaskStatus", "The state of a task in the module log: initial, processing, error, warning, completed and the others."},
    {"TModuleLogDisplayMode", "When the module log pane shows: automatically, never, always, or hidden."},
    {"TModuleLogEntry", "An entry of the module log: a line with its text, note, icons, status, progress and five data columns."},
    {"TModuleLogTaskItem", "A task entry of the module log, with a status and a progress."},
    {"TModuleLogInfoItem", "An information entry of the module log."},
    {"TModuleLogInfo", "An information entry of the module log."},
    {"TModuleLogEntry.ID", "The entry's ID."},
    {"TModuleLogEntry.Text", "The entry's text; written text is shown as it is, not as HTML."},
    {"TModuleLogEntry.TextHTML", "The entry's text; written text is taken as HTML."},
    {"TModuleLogEntry.IconCustomIndex", "The index of the picture a custom, Forms-object or Reports-object icon shows."},
    {"TModuleLogEntry.Progress", "The entry's progress in percent."},
    {"TModuleLogEntry.Icon", "The icon of the entry's first column."},
    {"TModuleLogEntry.Status", "The entry's status; SetTaskProgress sets it."},
    {"TModuleLogEntry.StatusIcon", "The icon of the status column."},
    {"TModuleLogEntry.StatusText", "The text of the status column."},
    {"TModuleLogEntry.StatusNote", "The note of the status column."},
    {"TModuleLogEntry.Note", "The note of the entry's first column."},
    {"TModuleLogEntry.Parent", "The entry this one sits below; nil for a top-level entry."},
    {"TModuleLogEntry.AddTaskItem", "Adds a task entry as the last child of this entry and returns it."},
    {"TModuleLogEntry.AddInfoItem", "Adds an information entry as the last child of this entry and returns it."},
    {"TModuleLogEntry.SetTaskProgress", "Sets the entry's status, status text and note and its progress."},
    {"TModuleLogEntry.Data1", "The text of data column 1; written text is shown as it is, not as HTML."},
    {"TModuleLogEntry.Data1HTML", "The text of data column 1; written text is taken as HTML."},
    {"TModuleLogEntry.Data1Note", "The note of data column 1."},
    {"TModuleLogEntry.Data2", "The text of data column 2; written text is shown as it is, not as HTML."},
    {"TModuleLogEntry.Data2HTML", "The text of data column 2; written text is taken as HTML."},
    {"TModuleLogEntry.Data2Note", "The note of data column 2."},
    {"TModuleLogEntry.Data3", "The text of data column 3; written text is shown as it is, not as HTML."},
    {"TModuleLogEntry.Data3HTML", "The text of data column 3; written text is taken as HTML."},
    {"TModuleLogEntry.Data3Note", "The note of data column 3."},
    {"TModuleLogEntry.Data4", "The text of data column 4; written text is shown as it is, not as HTML."},
    {"TModuleLogEntry.Data4HTML", "The text of data column 4; written text is taken as HTML."},
    {"TModuleLogEntry.Data4Note", "The note of data column 4."},
    {"TModuleLogEntry.Data5", "The text of data column 5; written text is shown as it is, not as HTML."},
    {"TModuleLogEntry.Data5HTML", "The text of data column 5; written text is taken as HTML."},
    {"TModuleLogEntry.Data5Note", "The note of data column 5."},
    {"ModuleLogAddTaskItem", "Adds a task entry below the entry ParentID (at the top level when it is empty) and returns it."},
    {"ModuleLogSave", "Saves the module log to FileName: HTML for .htm and .html (after Template, or the default one), else text."},
    {"ModuleLogAddInfoItem", "Adds an information entry below the entry ParentID (at the top level when it is empty) and returns it."},
    {"ModuleLogRemoveItem", "Removes the entry, given as object or by ID, with everything below it; True when it was removed."},
    {"ModuleLogClear", "Removes every entry of the module log."},
    {"ModuleLogDisplayMode", "Sets when the module log pane shows."},
    {"ModuleLogSetTaskProgress", "Sets status, status text and note and progress of the entry ID; nothing when no entry has it."},
    {"ModuleLogShowColumn", "Shows a column of the module log pane with Title and Width: 1 to 5 the data columns, -1 the first, -2 the status column."},
    {"ModuleLogLoadCustomIcon", "Loads a picture for custom icons and returns its index; -1 when no pane shows the log."},
    {"ModuleLogFindItem", "Finds the entry with the ID: True and Item set to it, else False."},
};

} // namespace scriptmodulelog

void TScriptFunctions_ModuleLog::Init()
{
    using namespace scriptmodulelog;
    using script::HostCall;
    SetScriptUnitName(QStringLiteral("ModuleLog"));
    // The values scripts see are taken from Qt's meta-object data, so they agree with the C++
    // enumerations that the handlers cast the integers to.
    ExposeEnumeration(QMetaEnum::fromType<TModuleLogIcon>());
    ExposeEnumeration(QMetaEnum::fromType<TModuleLogTaskStatus>());
    ExposeEnumeration(QMetaEnum::fromType<TModuleLogDisplayMode>());

    script::HostClass &cls = ScriptUnit().hostClass(Entry);
    EntryClass entry(cls);
    // ID gets a getter and no setter: a script chooses it when it adds the entry, and the global
    // functions use it later to find the entry.
    entry.getter(QStringLiteral("ID"), String, [](const TModuleLogEntry &e) { return QVariant(e.ID()); });
    entry.readOnly(QStringLiteral("ID"), String);
    entry.text(QStringLiteral("Text"), &TModuleLogEntry::Text, &TModuleLogEntry::SetText);
    // Text and TextHTML read through the same Text() and differ only in how a written value is
    // taken. The member pointers fit because std::function calls them on the entry it is given.
    entry.text(QStringLiteral("TextHTML"), &TModuleLogEntry::Text, &TModuleLogEntry::SetTextHTML);
    entry.integer(QStringLiteral("IconCustomIndex"), Integer, [](const TModuleLogEntry &e) { return e.IconCustomIndex(); },
                  [](TModuleLogEntry &e, qint64 v) { e.SetIconCustomIndex(int(v)); });
    entry.integer(QStringLiteral("Progress"), Integer, [](const TModuleLogEntry &e) { return e.GetProgress(); },
                  [](TModuleLogEntry &e, qint64 v) { e.SetProgress(int(v)); });
    // Declared with the icon type for the script but carried as a number: widened to qint64 when
    // read and cast back to TModuleLogIcon when written.
    entry.integer(QStringLiteral("Icon"), IconType, [](const TModuleLogEntry &e) { return qint64(e.Icon()); },
                  [](TModuleLogEntry &e, qint64 v) { e.SetIcon(TModuleLogIcon(v)); });
    // _SetStatus exists, but no property reaches it: scripts set the status
    // through SetTaskProgress.
    entry.getter(QStringLiteral("Status"), StatusType, [](const TModuleLogEntry &e) { return QVariant(qint64(e.Status())); });
    entry.setter(QStringLiteral("Status"), StatusType,
                 [](TModuleLogEntry &e, const HostCall &call) { e.SetStatus(int(call.asInteger(Value))); });
    entry.readOnly(QStringLiteral("Status"), StatusType);
    entry.integer(QStringLiteral("StatusIcon"), IconType, [](const TModuleLogEntry &e) { return qint64(e.StatusIcon()); },
                  [](TModuleLogEntry &e, qint64 v) { e.SetStatusIcon(TModuleLogIcon(v)); });
    entry.text(QStringLiteral("StatusText"), &TModuleLogEntry::StatusText, &TModuleLogEntry::SetStatusText);
    entry.text(QStringLiteral("StatusNote"), &TModuleLogEntry::StatusNote, &TModuleLogEntry::SetStatusNote);
    entry.text(QStringLiteral("Note"), &TModuleLogEntry::Note, &TModuleLogEntry::SetNote);
    // Makes fifteen properties, from Data1, Data1HTML and Data1Note to Data5Note. The number is
    // captured by value because the handlers are called after the loop has ended, when a reference
    // to n would be dead.
    for (int n = 1; n <= 5; ++n) {
        const QString data = QStringLiteral("Data%1").arg(n);
        entry.text(data, [n](const TModuleLogEntry &e) { return e.Data(n); },
                   [n](TModuleLogEntry &e, const QString &v) { e.SetData(n, v); });
        // As with TextHTML, reading gives the same value as the plain data property; only the
        // writing side differs.
        entry.text(data + QStringLiteral("HTML"), [n](const TModuleLogEntry &e) { return e.Data(n); },
                   [n](TModuleLogEntry &e, const QString &v) { e.SetDataHTML(n, v); });
        entry.text(data + QStringLiteral("Note"), [n](const TModuleLogEntry &e) { return e.DataNote(n); },
                   [n](TModuleLogEntry &e, const QString &v) { e.SetDataNote(n, v); });
    }
    // A top-level entry's parent is the log, which scripts have no class for:
    // wrapping it raises the engine's "class not found" error.
    cls.method(QStringLiteral("_GetParent"), Entry, [](HostCall &call) {
        // A top-level entry sits below the log itself, which is no entry of it: nil.
        const TModuleLogEntry &self = call.self<TModuleLogEntry>();
        TModuleLogEntry *parent = self.Parent();
        // The log can itself stand as the parent of an entry. The cast brings the owner to the
        // entry type, so that the two pointers can be compared and the log be told from a real
        // parent.
        returnEntry(call, parent == static_cast<TModuleLogEntry *>(self.Owner()) ? nullptr : parent);
    }, script::Visibility::Private);
    // The getter for Parent was declared directly on the class, since its result is an object set
    // through returnEntry and not a plain value. Only the property is left to record.
    entry.readOnly(QStringLiteral("Parent"), Entry);
    // Has to follow the last recorded property: one recorded after this call would have accessors
    // but would never be declared.
    entry.publish();

    // One body serves both methods, and task selects the native function. The class is captured by
    // reference for use while Init runs; the handler, which is called later, takes only task, by
    // value.
    const auto addChild = [&cls](const QString &name, bool task) {
        script::HostMethod &m = cls.method(name, Entry, [task](HostCall &call) {
            TModuleLogEntry &self = call.self<TModuleLogEntry>();
            // The entry leads to its log through Owner(), so no lookup by module is needed here.
            // Passing &self makes the new entry a child of the one the script called the method
            // on.
            TModuleLog &log = *self.Owner();
            const QString id = call.asString(QStringLiteral("ID"));
            const QString text = call.asString(QStringLiteral("Text"));
            const QString note = call.asString(QStringLiteral("Note"));
            const auto icon = TModuleLogIcon(call.asInteger(QStringLiteral("Icon")));
            returnEntry(call, task ? log.AddTaskItem(id, &self, text, note, icon) : log.AddInfoItem(id, &self, text, note, icon));
        }, script::Visibility::Public);
        m.param(QStringLiteral("ID"), String);
        m.param(QStringLiteral("Text"), String);
        // Note and Icon may be left out and therefore come after the required parameters. A call
        // with 't1' and 'Copy' adds an entry with an empty note and the icon mliNone.
        m.param(QStringLiteral("Note"), String, QString());
        m.param(QStringLiteral("Icon"), IconType, qint64(mliNone));
    };
    addChild(QStringLiteral("AddTaskItem"), true);
    addChild(QStringLiteral("AddInfoItem"), false);
    // StatusNote and Progress are optional. A call without Progress passes 0 and not the entry's
    // present progress, so a script that changes only the status has to repeat the number.
    cls.method(QStringLiteral("SetTaskProgress"), QString(), [](HostCall &call) {
        call.self<TModuleLogEntry>().SetTaskProgress(TModuleLogTaskStatus(call.asInteger(QStringLiteral("Status"))),
                                                     call.asString(QStringLiteral("StatusText")),
                                                     call.asString(QStringLiteral("StatusNote")),
                                                     int(call.asInteger(QStringLiteral("Progress"))));
    }, script::Visibility::Public)
        .param(QStringLiteral("Status"), StatusType)
        .param(QStringLiteral("StatusText"), String)
        .param(QStringLiteral("StatusNote"), String, QString())
        .param(QStringLiteral("Progress"), Integer, qint64(0));

    // The global add functions bring the module log page forward at the first
    // entry after a clear, unless the script chose never to show it.
    const auto globalAdd = [this](const QString &name, bool task) {
        // Captures this so that the log is looked up at each call and not when the function is
        // declared.
        script::HostFunction &f = ExposeFunction(name, Entry, [this, task](HostCall &call) {
            TModuleLog &log = ApplicationModule().ModuleLog();
            // The flag is cleared before the mode and the runner are checked, so the chance is
            // used up even if nothing is shown. If the flag is set and three entries are added in
            // a row, only the first can call DisplayModuleLog. The AddTaskItem and AddInfoItem
            // methods of an entry do not take this step.
            if (log.FirstEntry()) {
                log.SetFirstEntry(false);
                if (log.DisplayMode() != mldmNever) {
                    // There may be no runner; the entry is then added all the same, without
                    // bringing a page forward.
                    if (TScriptRunner *runner = ApplicationModule().ScriptRunner())
                        runner->DisplayModuleLog();
                }
            }
            const QString id = call.asString(QStringLiteral("ID"));
            // The parent is given by its ID here, whereas the entry methods pass the parent entry
            // itself.
            const QString parent = call.asString(QStringLiteral("ParentID"));
            const QString text = call.asString(QStringLiteral("Text"));
            const QString note = call.asString(QStringLiteral("Note"));
            const auto icon = TModuleLogIcon(call.asInteger(QStringLiteral("Icon")));
            returnEntry(call, task ? log.AddTaskItem(id, parent, text, note, icon) : log.AddInfoItem(id, parent, text, note, icon));
        });
        ExposeParam(f, QStringLiteral("ID"), String);
        // ParentID has no default, so a script has to pass an empty text to add a top-level entry.
        ExposeParam(f, QStringLiteral("ParentID"), String);
        ExposeParam(f, QStringLiteral("Text"), String);
        ExposeParam(f, QStringLiteral("Note"), String, QString());
        ExposeParam(f, QStringLiteral("Icon"), IconType, qint64(mliNone));
    };
    globalAdd(QStringLiteral("ModuleLogAddTaskItem"), true);
    // A call without Template passes an empty text on to Save.
    script::HostFunction &save = ExposeProcedure(QStringLiteral("ModuleLogSave"), [this](HostCall &call) {
        ApplicationModule().ModuleLog().Save(call.asString(QStringLiteral("FileName")), call.asString(QStringLiteral("Template")));
    });
    ExposeParam(save, QStringLiteral("FileName"), String);
    ExposeParam(save, QStringLiteral("Template"), String, QString());
    globalAdd(QStringLiteral("ModuleLogAddInfoItem"), false);
    // Two functions share this name and are told apart by their parameter, an entry object or an
    // ID text. Both are marked as overloaded.
    ExposeParam(ExposeFunction(QStringLiteral("ModuleLogRemoveItem"), Boolean, [this](HostCall &call) {
        // An object that is not a log entry becomes null in the cast. No error is raised here;
        // RemoveItem gets the null and its answer is the result.
        auto *item = dynamic_cast<TModuleLogEntry *>(call.asHostObject(QStringLiteral("Item")));
        call.setResult(ApplicationModule().ModuleLog().RemoveItem(item));
    }).setOverloaded(), QStringLiteral("Item"), Entry);
    ExposeParam(ExposeFunction(QStringLiteral("ModuleLogRemoveItem"), Boolean, [this](HostCall &call) {
        call.setResult(ApplicationModule().ModuleLog().RemoveItem(call.asString(QStringLiteral("ID"))));
    }).setOverloaded(), QStringLiteral("ID"), String);
    ExposeProcedure(QStringLiteral("ModuleLogClear"), [this](HostCall &) { ApplicationModule().ModuleLog().Clear(); });
    // The mode is stored before the runner is told, because ModuleLogModeChanged carries no
    // argument and the new mode can only be found in the log.
    ExposeParam(ExposeProcedure(QStringLiteral("ModuleLogDisplayMode"), [this](HostCall &call) {
        ApplicationModule().ModuleLog().SetDisplayMode(TModuleLogDisplayMode(call.asInteger(QStringLiteral("Mode"))));
        if (TScriptRunner *runner = ApplicationModule().ScriptRunner())
            runner->ModuleLogModeChanged();
    }), QStringLiteral("Mode"), DisplayModeType);
    script::HostFunction &progress = ExposeProcedure(QStringLiteral("ModuleLogSetTaskProgress"), [this](HostCall &call) {
        TModuleLogEntry *item = ApplicationModule().ModuleLog().GetItemByID(call.asString(QStringLiteral("ID")));
        // An unknown ID ends the call without an error, so a script may report progress for an
        // entry that has been removed. To learn whether an entry exists, it has to ask
        // ModuleLogFindItem.
        if (!item)
            return;
        item->SetTaskProgress(TModuleLogTaskStatus(call.asInteger(QStringLiteral("Status"))),
                              call.asString(QStringLiteral("StatusText")), call.asString(QStringLiteral("StatusNote")),
                              int(call.asInteger(QStringLiteral("Progress"))));
    });
    ExposeParam(progress, QStringLiteral("ID"), String);
    ExposeParam(progress, QStringLiteral("Status"), StatusType);
    ExposeParam(progress, QStringLiteral("StatusText"), String);
    ExposeParam(progress, QStringLiteral("StatusNote"), String, QString());
    ExposeParam(progress, QStringLiteral("Progress"), Integer, qint64(0));
    script::HostFunction &column = ExposeProcedure(QStringLiteral("ModuleLogShowColumn"), [this](HostCall &call) {
        ApplicationModule().ModuleLog().ShowColumn(int(call.asInteger(QStringLiteral("ColumnID"))),
                                                   call.asString(QStringLiteral("Title")),
                                                   int(call.asInteger(QStringLiteral("Width"))));
    });
    ExposeParam(column, QStringLiteral("ColumnID"), Integer);
    ExposeParam(column, QStringLiteral("Title"), String);
    ExposeParam(column, QStringLiteral("Width"), Integer, qint64(20));
    // The result is meant for IconCustomIndex of an entry, so a script should test it for -1
    // before it uses it there.
    ExposeParam(ExposeFunction(QStringLiteral("ModuleLogLoadCustomIcon"), Integer, [this](HostCall &call) {
        call.setResult(ApplicationModule().ModuleLog().LoadCustomIcon(call.asString(QStringLiteral("Filename"))));
    }), QStringLiteral("Filename"), String);
    script::HostFunction &find = ExposeFunction(QStringLiteral("ModuleLogFindItem"), Boolean, [this](HostCall &call) {
        TModuleLogEntry *item = ApplicationModule().ModuleLog().GetItemByID(call.asString(QStringLiteral("ID")));
        // Item is written only when the entry was found. After a False the script's variable still
        // holds its former value, so the result must be tested before Item is used.
        if (item)
            call.setVar(QStringLiteral("Item"), QVariant::fromValue(call.wrapNotOwned(*item)));
        call.setResult(item != nullptr);
    });
    ExposeParam(find, QStringLiteral("ID"), String);
    // The var mode is what lets the handler write the entry back through setVar, so this parameter
    // is added with an explicit mode, unlike ID.
    find.param(QStringLiteral("Item"), Entry, script::ParamMode::Var);

    // These three classes derive from the entry class and add no members of their own, so their
    // objects offer the same properties and methods. The functions that add entries still name the
    // base class as their result type.
    ScriptUnit().hostClass(QStringLiteral("TModuleLogTaskItem"), Entry);
    ScriptUnit().hostClass(QStringLiteral("TModuleLogInfoItem"), Entry);
    ScriptUnit().hostClass(QStringLiteral("TModuleLogInfo"), Entry);
    // Comes after all declarations. Members are keyed by class and name, global functions by name
    // alone, so both forms of ModuleLogRemoveItem share one text.
    Describe(scriptmodulelog::Descriptions);
}
