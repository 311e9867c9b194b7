#include "script/engine/compiler.h"
#include "script/engine/engine.h"
#include "script/engine/hostbinding.h"

#include <QList>
#include <QString>

#include <memory>

namespace script {

namespace {

QList<SuggestionParam> paramsOf(const std::vector<ParamInfo> &params)
{
    QList<SuggestionParam> list;
    for (const ParamInfo &p : params)
        list.append(SuggestionParam{p.name, p.type ? p.type->name : QString(), p.mode, p.hasDefault, p.defaultValue});
    return list;
}

Suggestion routineSuggestion(const RoutineInfo &r)
{
    Suggestion s;
    s.code = r.name;
    if (r.owner)
        s.category = r.isConstructor ? 10 : r.isDestructor ? 11 : 9;
    else
        s.category = r.result ? 7 : 8;
    s.type = r.result ? r.result->name : QString();
    s.params = paramsOf(r.params);
    s.hasParams = true;
    s.own = r.host == nullptr && (!r.owner || !r.owner->host);
    return s;
}

Suggestion typeSuggestion(const QString &name, const Type *t)
{
    Suggestion s;
    s.code = name;
    s.type = t->name;
    switch (t->kind) {
    case TypeKind::Class:
        s.category = 3;
        break;
    case TypeKind::Record:
        s.category = 4;
        break;
    case TypeKind::Enum:
        s.category = 13;
        s.elements = t->enumNames;
        break;
    default:
        s.category = 2;
        break;
    }
    return s;
}

Suggestion symbolSuggestion(const Symbol &symbol)
{
    Suggestion s;
    s.code = symbol.name;
    s.type = symbol.type ? symbol.type->name : QString();
    switch (symbol.kind) {
    case Symbol::Kind::Variable:
        s.category = symbol.isParam ? 15 : 16;
        break;
    case Symbol::Kind::Constant:
        s.category = symbol.type && symbol.type->kind == TypeKind::Enum ? 14 : 17;
        break;
    case Symbol::Kind::TypeName:
        s = typeSuggestion(symbol.name, symbol.type);
        break;
    case Symbol::Kind::Routines:
        break;
    }
    // The libraries' names are declared without a place in the text.
    s.own = symbol.line > 0;
    return s;
}

void addMembers(QList<Suggestion> &out, const ClassInfo *cls)
{
    QSet<QString> seen;
    for (const ClassInfo *c = cls; c; c = c->parent) {
        for (const FieldInfo &field : c->fields) {
            if (seen.contains(field.name.toLower()))
                continue;
            seen.insert(field.name.toLower());
            Suggestion s;
            s.code = field.name;
            s.category = 16;
            s.type = field.type->name;
            s.own = !c->host;
            out.append(s);
        }
        for (const PropertyInfo &property : c->properties) {
            if (seen.contains(property.name.toLower()))
                continue;
            seen.insert(property.name.toLower());
            Suggestion s;
            s.code = property.name;
            s.category = 12;
            s.type = property.type->name;
            for (int i = 0; i < property.indexTypes.size(); ++i) {
                const RoutineInfo *reader = property.reader;
                const QString indexName = reader && size_t(i) < reader->params.size() ? reader->params[size_t(i)].name
                                                                                       : QStringLiteral("Index");
                s.params.append(SuggestionParam{indexName, property.indexTypes[i]->name, ParamMode::Value, false, {}});
            }
            s.hasParams = !s.params.isEmpty();
            s.own = !c->host;
            out.append(s);
        }
        for (const RoutineInfo *m : c->methods) {
            // accessors named "_..." are private to their property
            if (m->name.startsWith(QLatin1Char('_')) || m->visibility == Visibility::Private)
                continue;
            out.append(routineSuggestion(*m));
        }
    }
}

// What a class reference offers: the constructors and class methods of its class and ancestors.
void addClassReferenceMembers(QList<Suggestion> &out, const ClassInfo *cls)
{
    for (const ClassInfo *c = cls; c; c = c->parent) {
        for (const RoutineInfo *m : c->methods) {
            if ((m->isConstructor || m->isClassMethod) && !m->name.startsWith(QLatin1Char('_'))
                && m->visibility != Visibility::Private)
                out.append(routineSuggestion(*m));
        }
    }
}

// The identifiers of "a.b.c." right before the word being typed at `offset`;
// empty when the position does not follow a ".".
QStringList chainBefore(const QString &text, int offset)
{
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    int i = offset;
    while (i > 0 && isWordChar(text.at(i - 1)))
        --i;
    QStringList chain;
    while (i > 0 && text.at(i - 1) == QLatin1Char('.')) {
        --i;
        while (i > 0 && text.at(i - 1).isSpace())
            --i;
        const int end = i;
        while (i > 0 && isWordChar(text.at(i - 1)))
            --i;
        if (i == end)
            return {};
        chain.prepend(text.mid(i, end - i));
    }
    return chain;
}

int offsetOf(const QString &text, int line, int column)
{
    int offset = 0;
    for (int l = 1; l < line && offset >= 0; ++l) {
        offset = int(text.indexOf(QLatin1Char('\n'), offset));
        if (offset >= 0)
            ++offset;
    }
    if (offset < 0)
        return int(text.size());
    return std::clamp(offset + column - 1, 0, int(text.size()));
}

const Type *memberType(const Type *t, const QString &key)
{
    if (!t)
        return nullptr;
    if (t->kind == TypeKind::Record) {
        for (const FieldInfo &f : t->fields) {
            if (f.name.toLower() == key)
                return f.type;
        }
        return nullptr;
    }
    if (t->kind != TypeKind::Class || !t->cls)
        return nullptr;
    if (const FieldInfo *f = t->cls->findField(key))
        return f->type;
    if (const PropertyInfo *p = t->cls->findProperty(key))
        return p->type;
    if (const RoutineInfo *m = t->cls->findMethod(key))
        return m->result;
    return nullptr;
}

// The entry a unit lists for one of the engine's own routines (its name with
// the prefix "n____x", no handler), which names the routine's parameters.
const HostFunction *builtinListing(const QList<std::shared_ptr<const HostUnit>> &units, const QString &name)
{
    const QString listed = QStringLiteral("n____x") + name;
    for (const auto &unit : units) {
        for (const HostFunction &function : unit->functions()) {
            if (!function.handler && function.name.compare(listed, Qt::CaseInsensitive) == 0)
                return &function;
        }
    }
    return nullptr;
}

} // namespace

QList<Suggestion> ScriptEngine::suggest(const QString &text, int line, int column) const
{
    QList<Suggestion> out;
    try {
        Program program;
        QList<CompileMessage> messages;
        Compiler compiler(*this, m_includeHandler, m_unitHandler, program, messages);
        compiler.watchPosition(line, column);
        compiler.compile(text);
        const ScopeSnapshot &snapshot = compiler.snapshot();

        const QStringList chain = chainBefore(text, offsetOf(text, line, column));
        if (!chain.isEmpty()) {
            const QString first = chain.first().toLower();
            const Type *t = nullptr;
            bool isTypeName = false;
            if (const Symbol *s = compiler.lookupInSnapshot(first)) {
                t = s->kind == Symbol::Kind::Routines ? (s->routines.empty() ? nullptr : s->routines.front()->result)
                                                      : s->type;
                isTypeName = s->kind == Symbol::Kind::TypeName;
            } else if (snapshot.selfClass) {
                t = memberType(snapshot.selfClass->type, first);
            }
            for (int i = 1; i < chain.size() && t; ++i) {
                t = memberType(t, chain.at(i).toLower());
                isTypeName = false;
            }
            if (!t)
                return out;
            if (isTypeName && t->kind == TypeKind::Enum) {
                for (const QString &element : t->enumNames) {
                    Suggestion s;
                    s.code = element;
                    s.category = 14;
                    s.type = t->name;
                    out.append(s);
                }
            } else if (t->kind == TypeKind::Class) {
                addMembers(out, t->cls);
            } else if (t->kind == TypeKind::ClassRef && t->cls) {
                addClassReferenceMembers(out, t->cls);
            } else if (t->kind == TypeKind::Record) {
                for (const FieldInfo &f : t->fields) {
                    Suggestion s;
                    s.code = f.name;
                    s.category = 16;
                    s.type = f.type->name;
                    out.append(s);
                }
            }
            return out;
        }

        for (const Symbol &symbol : snapshot.symbols) {
            if (symbol.kind == Symbol::Kind::Routines) {
                for (const RoutineInfo *r : symbol.routines)
                    out.append(routineSuggestion(*r));
            } else {
                out.append(symbolSuggestion(symbol));
            }
        }
        if (snapshot.selfClass)
            addMembers(out, snapshot.selfClass);
        for (const QString &keyword : Compiler::keywordList()) {
            Suggestion s;
            s.code = keyword;
            s.category = 18;
            out.append(s);
        }
        for (const Compiler::BuiltinInfo &builtin : Compiler::builtinList()) {
            Suggestion s;
            s.code = builtin.name;
            s.category = 20;
            s.type = builtin.result;
            s.hasParams = true;
            // A unit that lists the routine for the workbench names its
            // parameters; without one they are numbered.
            if (const HostFunction *listing = builtinListing(units(), builtin.name)) {
                for (const HostParam &p : listing->params)
                    s.params.append(SuggestionParam{p.name, p.type, p.mode, p.hasDefault, p.defaultValue});
            } else {
                for (int i = 0; i < builtin.params.size(); ++i)
                    s.params.append(SuggestionParam{QStringLiteral("A%1").arg(i + 1), builtin.params.at(i),
                                                    ParamMode::Value, false, {}});
            }
            out.append(s);
        }
    } catch (const std::exception &) {
        // suggestions never fail: what was found so far stands
    }
    return out;
}

} // namespace script
