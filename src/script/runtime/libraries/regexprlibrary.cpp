/*
 * Publishes TRegExpr to scripts as a class with a constructor, two search methods and four
 * properties. Each handler finds the host object through self(), reads its arguments by name and
 * passes the work on to one or more TRegExpr methods. The properties hold no state: they name
 * private accessor methods, registered before them, that read the object's expression or last
 * match.
 */
#include "script/runtime/libraries/regexprlibrary.h"

namespace scriptregexpr {

const QString String = QStringLiteral("string");
const QString Integer = QStringLiteral("integer");

// Returns a reference to the host object the call was made on, so the handlers work on that object
// and not on a copy.
TRegExpr &self(script::HostCall &call)
{
    return call.self<TRegExpr>();
}

} // namespace scriptregexpr

namespace scriptregexpr {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TRegExpr", "A regular expression that finds its matches in a text one after the other; case is ignored."},
    {"TRegExpr.Create", "Makes a regular expression of the text s."},
    {"TRegExpr.Exec", "Searches AInputString from its start; True when the expression matched."},
    {"TRegExpr.ExecNext", "Searches the same text again after the last match; True when there is another match."},
    {"TRegExpr.Expression", "The text of the regular expression."},
    {"TRegExpr.Match", "The text of the last match; empty when there is none."},
    {"TRegExpr.MatchPos", "The position (from 1) of the last match; -1 when there is none."},
    {"TRegExpr.MatchLen", "The length of the last match; -1 when there is none."},
};

} // namespace scriptregexpr

void TScriptFunctions_RegExpression::Init()
{
    using namespace scriptregexpr;
    using script::HostCall;
    using script::Visibility;
    SetScriptUnitName(QStringLiteral("Regular Expressions"));
    script::HostClass &cls = ScriptUnit().hostClass(QStringLiteral("TRegExpr"));
    // The text is only stored here, not compiled. Create therefore accepts an invalid or empty
    // expression, and the error is raised by the first Exec.
    ExposeParam(ExposeConstructor(cls, QStringLiteral("Create"), [](HostCall &call) {
        // Held by a unique_ptr until setConstructed takes it, so the object is freed if reading
        // the argument raises.
        auto regex = std::make_unique<TRegExpr>();
        regex->SetModifierI(true);
        regex->SetExpression(call.asString(QStringLiteral("s")));
        call.setConstructed(std::move(regex));
    }), QStringLiteral("s"), String, QString());
    // The handler only looks up the object; it deletes nothing itself.
    ExposeDestructor(cls, QStringLiteral("Destroy"), [](HostCall &call) { self(call); });
    ExposeParam(ExposeMethod(cls, QStringLiteral("Exec"), QStringLiteral("boolean"), [](HostCall &call) {
        call.setResult(self(call).Exec(call.asString(QStringLiteral("AInputString"))));
    }, Visibility::Public), QStringLiteral("AInputString"), String);
    ExposeMethod(cls, QStringLiteral("ExecNext"), QStringLiteral("boolean"), [](HostCall &call) {
        call.setResult(self(call).ExecNext());
    }, Visibility::Public);
    ExposeMethod(cls, QStringLiteral("_GetExpression"), String, [](HostCall &call) {
        call.setResult(self(call).Expression());
    }, Visibility::Private);
    ExposeParam(ExposeMethod(cls, QStringLiteral("_SetExpression"), [](HostCall &call) {
        self(call).SetExpression(call.asString(QStringLiteral("Value")));
    }, Visibility::Private), QStringLiteral("Value"), String);
    // Match, MatchPos and MatchLen are called without a sub-expression number, so scripts see the
    // whole match, number 0.
    ExposeMethod(cls, QStringLiteral("_GetMatch"), String, [](HostCall &call) { call.setResult(self(call).Match()); },
                 Visibility::Private);
    ExposeMethod(cls, QStringLiteral("_GetMatchPos"), Integer, [](HostCall &call) {
        call.setResult(self(call).MatchPos());
    }, Visibility::Private);
    ExposeMethod(cls, QStringLiteral("_GetMatchLen"), Integer, [](HostCall &call) {
        call.setResult(self(call).MatchLen());
    }, Visibility::Private);
    // The accessors are tied to the property by name alone: renaming _GetExpression or
    // _SetExpression above means changing these strings too.
    ExposeProperty(cls, QStringLiteral("Expression"), String, QStringLiteral("_GetExpression"),
                   QStringLiteral("_SetExpression"), Visibility::Published);
    // The three match properties name no setter, since their values come from the last search.
    ExposeProperty(cls, QStringLiteral("Match"), String, QStringLiteral("_GetMatch"), QString(), Visibility::Published);
    ExposeProperty(cls, QStringLiteral("MatchPos"), Integer, QStringLiteral("_GetMatchPos"), QString(),
                   Visibility::Published);
    ExposeProperty(cls, QStringLiteral("MatchLen"), Integer, QStringLiteral("_GetMatchLen"), QString(),
                   Visibility::Published);
    Describe(scriptregexpr::Descriptions);
}
