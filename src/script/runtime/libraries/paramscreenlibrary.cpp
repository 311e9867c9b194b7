/*
 * Builds the script unit "ParameterScreen" by registering filter strings, two enumerations and
 * three host classes whose members forward to the C++ screen, its boards and its fields. Init does
 * the registration once; the handlers it stores run later, when a script calls them, reading
 * arguments by name from the HostCall and putting the result back into it. ClassBuilder adds a
 * property's private accessors at once but holds the property itself back until publish, so
 * publish has to follow the last property of a class. The script owns the screen it creates, while
 * boards and fields are handed out as references that the screen keeps owning. Descriptions are
 * attached at the end, under the names that were registered.
 */
#include "script/runtime/libraries/paramscreenlibrary.h"

#include "script/runtime/paramscreen/paramscreen.h"
#include "script/runtime/scriptmodule.h"

#include <QMetaEnum>

namespace scriptparamscreen {

// These spellings are the type names given to the script engine in declarations, so they serve as
// result and parameter types throughout the registration below.
const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");
const QString Boolean = QStringLiteral("boolean");
// A setter declares its parameter under this name and its handler reads the argument back by the
// same name. Using one constant on both sides keeps them equal; a differing spelling would make
// the lookup miss the declared parameter.
const QString Value = QStringLiteral("Value");
const QString Index = QStringLiteral("Index");
// Class names are used twice: to obtain the host class and as the result type of members that
// return such an object, for example AddParam, which returns a FieldClass. Both uses must agree.
const QString FieldClass = QStringLiteral("TParamField");
const QString BoardClass = QStringLiteral("TParamBoard");
const QString ScreenClass = QStringLiteral("TParamScreen");

// Each value is a run of label and mask pairs, with every part closed by a bar: "XML Files
// (*.XML)|*.XML|" is one pair. Several masks in one pair are joined by semicolons. C_FD_FORMS
// holds five pairs, first the combined one and then FMB, MMB, PLL and OLB separately. A new entry
// must keep the closing bar and the even number of parts.
const QList<std::pair<QString, QString>> &filterConstants()
{
    // The list is built on the first call and kept for the life of the program, which is why a
    // reference to it can be returned.
    static const QList<std::pair<QString, QString>> constants{
        {QStringLiteral("C_FD_ALL"), QStringLiteral("All Files (*.*)|*.*|")},
        {QStringLiteral("C_FD_FMB"), QStringLiteral("Forms Modules (*.FMB)|*.FMB|")},
        {QStringLiteral("C_FD_MMB"), QStringLiteral("Menu Modules (*.MMB)|*.MMB|")},
        {QStringLiteral("C_FD_PLL"), QStringLiteral("PL/SQL Libraries (*.PLL)|*.PLL|")},
        {QStringLiteral("C_FD_OLB"), QStringLiteral("Object Libraries (*.OLB)|*.OLB|")},
        {QStringLiteral("C_FD_FORMS"),
         QStringLiteral("Oracle Forms Files (*.FMB,*.MMB,*.PLL,*.OLB)|*.FMB;*.MMB;*.PLL;*.OLB|Forms Modules (*.FMB)|*.FMB|"
                        "Menu Modules (*.MMB)|*.MMB|PL/SQL Libraries (*.PLL)|*.PLL|Object Libraries (*.OLB)|*.OLB|")},
        {QStringLiteral("C_FD_DEV"),
         QStringLiteral("Oracle Developer Files (*.FMB,*.MMB,*.PLL,*.OLB,*.RDF,*.JSP,*.XML)|"
                        "*.FMB;*.MMB;*.PLL;*.OLB;*.RDF;*.JSP;*.XML|Forms Modules (*.FMB)|*.FMB|Menu Modules (*.MMB)|*.MMB|"
                        "PL/SQL Libraries (*.PLL)|*.PLL|Object Libraries (*.OLB)|*.OLB|"
                        "Reports Modules (*.RDF,*.JSP,*.XML)|*.RDF;*.JSP;*.XML|")},
        {QStringLiteral("C_FD_RDF"), QStringLiteral("Reports Modules (*.RDF,*.JSP,*.XML)|*.RDF;*.JSP;*.XML|")},
        {QStringLiteral("C_FD_REPORTS"),
         QStringLiteral("Reports Files (*.RDF,*.PLL,*.JSP,*.XML)|*.RDF;*.PLL;*.JSP;*.XML|"
                        "Reports Modules (*.RDF,*.JSP,*.XML)|*.RDF;*.JSP;*.XML|PL/SQL Libraries (*.PLL)|*.PLL|")},
        {QStringLiteral("C_FD_XML"), QStringLiteral("XML Files (*.XML)|*.XML|")},
        {QStringLiteral("C_FD_TXT"), QStringLiteral("Text Files (*.TXT)|*.TXT|")},
        {QStringLiteral("C_FD_SQL"), QStringLiteral("PL/SQL Files (*.SQL)|*.SQL|")},
        {QStringLiteral("C_FD_FMBMMB"),
         QStringLiteral("Forms Files (*.FMB,*.MMB)|*.FMB;*.MMB|Forms Modules (*.FMB)|*.FMB|Menu Modules (*.MMB)|*.MMB|")},
    };
    return constants;
}

// Registers the private accessors of a host class's properties and, after
// them, the published properties, in the order they were declared.
template <class Host>
class ClassBuilder
{
public:
    // The builder keeps a reference to the class and does not own it, so the host class has to
    // outlive the builder.
    explicit ClassBuilder(script::HostClass &cls) : m_cls(cls) {}

    using Getter = std::function<QVariant(Host &, script::HostCall &)>;
    using Setter = std::function<void(Host &, const script::HostCall &)>;

    // Registers the accessors immediately and queues the property for publish. Whether a setter
    // was passed decides if the property is writable: ParamCount passes none, so it gets
    // _GetParamCount alone, while Enabled gets both _GetEnabled and _SetEnabled.
    void property(const QString &name, const QString &type, Getter get, Setter set = {})
    {
        // The getter is captured by value because the handler is stored in the class and called
        // long after this function has returned.
        m_cls.method(QStringLiteral("_Get") + name, type, [get](script::HostCall &call) {
            const QVariant value = get(call.template self<Host>(), call);
            // An invalid QVariant leaves the call's result as it is, so a getter may also set the
            // result on the call itself and return an empty value.
            if (value.isValid())
                call.setResult(value);
        }, script::Visibility::Private);
        // An empty std::function tests as false, which is how the default argument stands for
        // "read-only".
        if (set) {
            m_cls.method(QStringLiteral("_Set") + name, QString(), [set](script::HostCall &call) {
                set(call.template self<Host>(), call);
            }, script::Visibility::Private).param(Value, type);
        }
        // The last two values are the writable and indexed flags, in the order in which Property
        // declares them; both are bool, so swapping them would compile unnoticed.
        m_properties.append({name, type, bool(set), false});
    }

    // A read-only property with one "Index" parameter.
    void indexed(const QString &name, const QString &type, Getter get)
    {
        // What the getter returns is dropped here, unlike in property. An indexed getter must
        // therefore put its result into the call itself, as returnNotOwned does.
        m_cls.method(QStringLiteral("_Get") + name, type, [get](script::HostCall &call) {
            get(call.template self<Host>(), call);
        }, script::Visibility::Private).param(Index, Integer);
        m_properties.append({name, type, false, true});
    }

    // Turns the queued entries into published properties. It must run once for each class, after
    // the last property was added: entries added later would have accessors but no property, and a
    // second run would register the same ones again because the queue is not emptied.
    void publish()
    {
        // The const view keeps the range loop from detaching the QList, which would copy it if it
        // were shared.
        for (const Property &p : std::as_const(m_properties)) {
            // The accessors are referred to by name, so the prefixes here must match those used in
            // property and indexed. An empty writer name marks a read-only property.
            script::HostProperty &property =
                m_cls.property(p.name, p.type, QStringLiteral("_Get") + p.name,
                               p.writable ? QStringLiteral("_Set") + p.name : QString(), script::Visibility::Published);
            // The property has to declare the same index parameter as its accessor, because the
            // accessor reads the argument under that name.
            if (p.indexed)
                property.index(Index, Integer);
        }
    }

private:
    // Filled by brace lists in member order, so reordering the members means changing both append
    // calls too.
    struct Property
    {
        QString name;
        QString type;
        bool writable;
        bool indexed;
    };
    // Not owned; see the constructor for how long it must stay valid.
    script::HostClass &m_cls;
    // The entries waiting for publish, in the order of declaration, which is also the order in
    // which they are published.
    QList<Property> m_properties;
};

// Binds a script property straight to a QString member through a pointer to member, so reading and
// writing need no code for each property. With writable false an empty Setter is passed on, and
// property then registers no _Set accessor.
template <class Host>
void textProperty(ClassBuilder<Host> &builder, const QString &name, QString Host::*member, bool writable = true)
{
    // Both branches of the conditional are spelled out as Setter because a lambda and an empty
    // std::function have no common type without it.
    builder.property(name, String, [member](Host &h, script::HostCall &) { return QVariant(h.*member); },
                     writable ? typename ClassBuilder<Host>::Setter([member](Host &h, const script::HostCall &call) {
                         h.*member = call.asString(Value);
                     })
                              : typename ClassBuilder<Host>::Setter());
}

// Like textProperty for a bool member, but without a read-only form: the setter is always
// registered.
template <class Host>
void booleanProperty(ClassBuilder<Host> &builder, const QString &name, bool Host::*member)
{
    builder.property(name, Boolean, [member](Host &h, script::HostCall &) { return QVariant(h.*member); },
                     [member](Host &h, const script::HostCall &call) { h.*member = call.asBoolean(Value); });
}

// The member is an int while script integers travel as qint64, so the value is widened on reading
// and converted back on writing. A property bound this way therefore holds values within the range
// of int.
template <class Host>
void integerProperty(ClassBuilder<Host> &builder, const QString &name, int Host::*member)
{
    builder.property(name, Integer, [member](Host &h, script::HostCall &) { return QVariant(qint64(h.*member)); },
                     [member](Host &h, const script::HostCall &call) { h.*member = int(call.asInteger(Value)); });
}

} // namespace scriptparamscreen

// The screen supplies the finished lines and this function only passes them on in their order, so
// the wording of a line is decided in LogLines. A screen that gives no lines writes nothing.
void LogParamScreen(TScriptApplicationModule &module, const TParamScreen &screen)
{
    for (const QString &line : screen.LogLines())
        module.LogAdd(line, LogNone);
}

namespace scriptparamscreen {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"C_FD_ALL", "File filter of a file field: all files."},
    {"C_FD_FMB", "File filter of a file field: form modules (.fmb)."},
    {"C_FD_MMB", "File filter of a file field: menu modules (.mmb)."},
    {"C_FD_PLL", "File filter of a file field: PL/SQL libraries (.pll)."},
    {"C_FD_OLB", "File filter of a file field: object libraries (.olb)."},
    {"C_FD_FORMS", "File filter of a file field: all Forms files, then each kind of them."},
    {"C_FD_DEV", "File filter of a file field: all Forms and Reports files, then each kind of them."},
    {"C_FD_RDF", "File filter of a file field: reports (.rdf, .jsp, .xml)."},
    {"C_FD_REPORTS", "File filter of a file field: reports and PL/SQL libraries, then each kind of them."},
    {"C_FD_XML", "File filter of a file field: XML files."},
    {"C_FD_TXT", "File filter of a file field: text files."},
    {"C_FD_SQL", "File filter of a file field: PL/SQL files (.sql)."},
    {"C_FD_FMBMMB", "File filter of a file field: form and menu modules."},
    {"TParamTypeX", "The kinds of input field a parameter screen can have: check box, file name, folder, text, number, list and the others."},
    {"TPictureType", "The picture a page of a parameter screen shows: none, modules, options, registry, display or properties."},
    {"TParamField", "One input field of a parameter screen."},
    {"TParamField.Enabled", "Whether the field can be changed."},
    {"TParamField.IsNewGroup", "Whether the field starts a new group, with some space above it."},
    {"TParamField.Mandantory", "Whether the field must be filled; it has no effect."},
    {"TParamField.DisplayHeight", "The height of the field's row."},
    {"TParamField.Name", "The field's name, by which ParamValue and ParamByName find it."},
    {"TParamField.Hint", "The hint the field shows."},
    {"TParamField.Value", "The field's value."},
    {"TParamField.Values", "The choices of a field with a list of values."},
    {"TParamField.Prompt", "The label shown beside the field."},
    {"TParamField.DefaultValue", "The field's default value; changing it later does not change Value."},
    {"TParamBoard", "A page of a parameter screen with its fields."},
    {"TParamBoard.Title", "The page's title."},
    {"TParamBoard.Visible", "Whether the page is shown."},
    {"TParamBoard.PictureType", "The picture the page shows."},
    {"TParamBoard.Param", "The page's field at Index."},
    {"TParamBoard.ParamCount", "The number of the page's fields."},
    {"TParamBoard.AddParam", "Adds a field of the kind paramtype named paramname with its caption, default value and choices, and returns it."},
    {"TParamScreen", "A parameter screen: pages of input fields that a script shows to ask for its settings, remembered between runs."},
    {"TParamScreen.Create", "Makes an empty parameter screen; with UseRegistry it remembers its values between runs."},
    {"TParamScreen.ShowParamScreen", "Shows the screen with caption (values from the command line first); True when the user confirmed it."},
    {"TParamScreen.ClearRegistry", "Forgets the values the screen remembered from earlier runs."},
    {"TParamScreen.LogParamScreen", "Writes one run-log line per field: its name and its value."},
    {"TParamScreen.AddBoard", "Adds a page with a title and a picture and returns it."},
    {"TParamScreen.ParamValue", "The value of the field named paramname."},
    {"TParamScreen.ParamByName", "The field named paramname."},
    {"TParamScreen.ParamCount", "The number of fields of all pages."},
    {"TParamScreen.BoardCount", "The number of pages."},
    {"TParamScreen.Param", "The field at Index, counted over all pages in order."},
    {"TParamScreen.Board", "The page at Index."},
    {"TParamScreen.Caption", "The screen's caption."},
    {"TParamScreen.DefaultWidth", "The screen's width."},
    {"TParamScreen.LeftStart", "Where the fields start, right of their labels."},
    {"TParamScreen.CanCancel", "Whether the screen offers Cancel; it has no effect."},
    {"TParamScreen.CanDefault", "Whether the screen offers to restore defaults; it has no effect."},
    {"TParamScreen.UseRegistry", "Whether the screen remembers its values between runs."},
};

} // namespace scriptparamscreen

// Registers field, board and screen in this order, so each class is registered before the ones
// with members that return it. Handlers stored here outlive this call, so they capture by value or
// capture this, never a reference to a local.
void TScriptFunctions_ParamScreen::Init()
{
    using namespace scriptparamscreen;
    using script::HostCall;
    // The unit is named before anything is exposed in it.
    SetScriptUnitName(QStringLiteral("ParameterScreen"));
    // The constants reach the script in the order of the list above.
    for (const auto &[name, value] : filterConstants())
        ExposeConstantString(name, value);
    // QMetaEnum::fromType compiles only for enumerations known to Qt's meta-object system. The
    // names registered here are the ones used as type strings further down, such as
    // "TPictureType".
    ExposeEnumeration(QMetaEnum::fromType<TParamTypeX>());
    ExposeEnumeration(QMetaEnum::fromType<TPictureType>());

    // Boards and fields reach the script without ownership: the screen frees them.
    const auto returnNotOwned = [](HostCall &call, script::HostObject *object) {
        // A null pointer becomes an empty object reference instead of being dereferenced, so a
        // lookup without a match can still be answered.
        call.setResultObject(object ? call.wrapNotOwned(*object) : script::ScriptObjectRef());
        // The empty QVariant lets this helper serve as a ClassBuilder getter; the real result is
        // already in the call.
        return QVariant();
    };

    // The reference is used both by the builder and, for board and screen, for adding methods
    // directly.
    script::HostClass &field = ScriptUnit().hostClass(FieldClass);
    ClassBuilder<TParamField> fields(field);
    booleanProperty(fields, QStringLiteral("Enabled"), &TParamField::enabled);
    booleanProperty(fields, QStringLiteral("IsNewGroup"), &TParamField::isNewGroup);
    booleanProperty(fields, QStringLiteral("Mandantory"), &TParamField::mandantory);
    // Reading and writing are not mirror images: the getter adds 7 when the field starts a new
    // group, the setter stores the plain height. A stored height of 20 reads as 27 with isNewGroup
    // set and as 20 without it, so switching IsNewGroup also changes what DisplayHeight returns.
    fields.property(QStringLiteral("DisplayHeight"), Integer, [](TParamField &f, HostCall &) {
        return QVariant(qint64(f.displayheight + (f.isNewGroup ? 7 : 0)));
    }, [](TParamField &f, const HostCall &call) { f.displayheight = int(call.asInteger(Value)); });
    // Read-only for scripts; a field gets its name when AddParam creates it.
    textProperty(fields, QStringLiteral("Name"), &TParamField::name, false);
    textProperty(fields, QStringLiteral("Hint"), &TParamField::hint);
    textProperty(fields, QStringLiteral("Value"), &TParamField::value);
    textProperty(fields, QStringLiteral("Values"), &TParamField::values);
    textProperty(fields, QStringLiteral("Prompt"), &TParamField::prompt);
    // This writes the default alone. Value is bound to a separate member and keeps what it had.
    textProperty(fields, QStringLiteral("DefaultValue"), &TParamField::defaultvalue);
    fields.publish();

    script::HostClass &board = ScriptUnit().hostClass(BoardClass);
    ClassBuilder<TParamBoard> boards(board);
    textProperty(boards, QStringLiteral("Title"), &TParamBoard::title);
    booleanProperty(boards, QStringLiteral("Visible"), &TParamBoard::visible);
    // The enumeration travels as its integer value in both directions, with the type name telling
    // the script engine how to present it.
    boards.property(QStringLiteral("PictureType"), QStringLiteral("TPictureType"), [](TParamBoard &b, HostCall &) {
        return QVariant(qint64(b.picturetype));
    }, [](TParamBoard &b, const HostCall &call) { b.picturetype = TPictureType(call.asInteger(Value)); });
    // The helper is captured by value, since the handler runs after Init has returned and a
    // reference to the local lambda would dangle. The index goes to GetParam as the script gave
    // it.
    boards.indexed(QStringLiteral("Param"), FieldClass, [returnNotOwned](TParamBoard &b, HostCall &call) {
        return returnNotOwned(call, b.GetParam(call.asInteger(Index)));
    });
    boards.property(QStringLiteral("ParamCount"), Integer, [](TParamBoard &b, HostCall &) {
        return QVariant(qint64(b.ParamCount()));
    });
    // Published before AddParam is added, so the page's properties precede its method in the
    // class.
    boards.publish();
    // Creates the field inside the page and hands back a reference to it, so the script can set
    // further properties such as Hint on the returned field without freeing it.
    script::HostMethod &addParam = board.method(QStringLiteral("AddParam"), FieldClass, [returnNotOwned](HostCall &call) {
        TParamBoard &b = call.self<TParamBoard>();
        // The helper's return value is ignored on purpose: it has already stored the object as the
        // call's result.
        returnNotOwned(call, b.addparam(TParamTypeX(call.asInteger(QStringLiteral("paramtype"))),
                                        call.asString(QStringLiteral("paramname")), call.asString(QStringLiteral("Caption")),
                                        call.asString(QStringLiteral("defaultvalue")), call.asString(QStringLiteral("values"))));
    }, script::Visibility::Public);
    // The declared names must match the strings the handler reads, including the capital C of
    // Caption. Their order is the order in which a script passes the arguments.
    addParam.param(QStringLiteral("paramtype"), QStringLiteral("TParamTypeX"));
    addParam.param(QStringLiteral("paramname"), String);
    addParam.param(QStringLiteral("Caption"), String);
    // The last two parameters have defaults, so a script can add a field with just a kind, a name
    // and a caption.
    addParam.param(QStringLiteral("defaultvalue"), String, QString());
    addParam.param(QStringLiteral("values"), String, QString());

    script::HostClass &screen = ScriptUnit().hostClass(ScreenClass);
    ClassBuilder<TParamScreen> screens(screen);
    screens.property(QStringLiteral("ParamCount"), Integer, [](TParamScreen &s, HostCall &) {
        return QVariant(qint64(s.ParamCount()));
    });
    screens.property(QStringLiteral("BoardCount"), Integer, [](TParamScreen &s, HostCall &) {
        return QVariant(qint64(s.BoardCount()));
    });
    // Same property name as on the board, but it asks the screen, so an index valid here need not
    // be valid on a single page.
    screens.indexed(QStringLiteral("Param"), FieldClass, [returnNotOwned](TParamScreen &s, HostCall &call) {
        return returnNotOwned(call, s.GetParam(call.asInteger(Index)));
    });
    screens.indexed(QStringLiteral("Board"), BoardClass, [returnNotOwned](TParamScreen &s, HostCall &call) {
        return returnNotOwned(call, s.GetBoard(call.asInteger(Index)));
    });
    textProperty(screens, QStringLiteral("Caption"), &TParamScreen::Caption);
    // The two layout numbers are stored directly in the screen's int members; nothing is computed
    // here.
    integerProperty(screens, QStringLiteral("DefaultWidth"), &TParamScreen::DefaultWidth);
    integerProperty(screens, QStringLiteral("LeftStart"), &TParamScreen::leftstart);
    booleanProperty(screens, QStringLiteral("CanCancel"), &TParamScreen::CanCancel);
    booleanProperty(screens, QStringLiteral("CanDefault"), &TParamScreen::CanDefault);
    booleanProperty(screens, QStringLiteral("UseRegistry"), &TParamScreen::UseRegistry);

    // Capturing this ties the handler to the library object, which must exist for as long as
    // scripts can call Create. The parameter defaults to true, so a plain Create asks for
    // remembered values.
    ExposeConstructor(screen, QStringLiteral("Create"), [this](HostCall &call) {
        // The module is looked up at call time, so the screen gets the module that is current when
        // the script runs and not the one at registration.
        TScriptApplicationModule &module = ApplicationModule();
        // The unique_ptr owns the new screen until it is handed over; if a step in between throws,
        // the screen is freed.
        auto created = std::make_unique<TParamScreen>(&module, call.asBoolean(QStringLiteral("UseRegistry")));
        // The screen takes the module's file name as its script name before the script gets hold
        // of it.
        created->scriptname = module.Filename();
        // Runs that show no screen neither read nor write saved values.
        if (!module.ShowParameterScreens())
            created->UseRegistry = false;
        // Ownership moves to the call here, so created must not be used afterwards.
        call.setConstructed(std::move(created));
    }).param(QStringLiteral("UseRegistry"), Boolean, true);
    // The handler is empty because a screen needs no extra work at this point; the entry gives
    // scripts a Destroy they can call.
    ExposeDestructor(screen, QStringLiteral("Destroy"), [](HostCall &) {});
    // The caption is optional, and the screen's Boolean answer is passed to the script unchanged.
    ExposeMethod(screen, QStringLiteral("ShowParamScreen"), Boolean, [](HostCall &call) {
        call.setResult(call.self<TParamScreen>().ScriptShowParamScreen(call.asString(QStringLiteral("caption"))));
    }, script::Visibility::Public).param(QStringLiteral("caption"), String, QString());
    ExposeMethod(screen, QStringLiteral("ClearRegistry"), [](HostCall &call) {
        call.self<TParamScreen>().ClearRegistry();
    }, script::Visibility::Public);
    // The module is needed as well as the screen because the run log belongs to the module.
    // Calling the free function keeps the same output available to C++ callers.
    ExposeMethod(screen, QStringLiteral("LogParamScreen"), [this](HostCall &call) {
        LogParamScreen(ApplicationModule(), call.self<TParamScreen>());
    }, script::Visibility::Public);
    // The new page stays with the screen, and the script fills it through the returned reference
    // by calling AddParam on it.
    script::HostMethod &addBoard = ExposeMethod(screen, QStringLiteral("AddBoard"), BoardClass, [returnNotOwned](HostCall &call) {
        returnNotOwned(call, call.self<TParamScreen>().AddBoard(call.asString(QStringLiteral("title")),
                                                                TPictureType(call.asInteger(QStringLiteral("picturetype")))));
    }, script::Visibility::Public);
    addBoard.param(QStringLiteral("title"), String);
    addBoard.param(QStringLiteral("picturetype"), QStringLiteral("TPictureType"));
    // Returns the value as text whatever the kind of field; ParamByName is the way to reach the
    // field object itself.
    ExposeMethod(screen, QStringLiteral("ParamValue"), String, [](HostCall &call) {
        call.setResult(call.self<TParamScreen>().ParamValue(call.asString(QStringLiteral("paramname"))));
    }, script::Visibility::Public).param(QStringLiteral("paramname"), String);
    // If the screen answers with a null pointer, the script receives an empty reference, so it can
    // test the result before using it.
    ExposeMethod(screen, QStringLiteral("ParamByName"), FieldClass, [returnNotOwned](HostCall &call) {
        returnNotOwned(call, call.self<TParamScreen>().ParamByName(call.asString(QStringLiteral("paramname"))));
    }, script::Visibility::Public).param(QStringLiteral("paramname"), String);
    // Here the properties are published after the methods, whereas field and board publish right
    // after their last property. The queue has held them since the accessors were registered.
    screens.publish();
    // Runs last, when the described names exist. Entries are keyed as "Class.Member", so renaming
    // a member above means renaming its entry too.
    Describe(scriptparamscreen::Descriptions);
}
