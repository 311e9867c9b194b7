/*
 * Passes TPLSQLParser objects between host and script: one function moves ownership of a parser
 * into a script object, the other lends out the parser behind an argument, without giving up
 * ownership.
 */
#include "script/runtime/libraries/plsqlparserobject.h"

script::ScriptObjectRef WrapOwnedPLSQLParser(script::HostCall &call, std::unique_ptr<TScriptPLSQLParser> parser)
{
    return call.wrapOwned(std::move(parser));
}

TScriptPLSQLParser *PLSQLParserArgument(const script::HostCall &call, const QString &param)
{
    script::HostObject *object = call.asHostObject(param);
    if (!object)
        return nullptr;
    auto *parser = dynamic_cast<TScriptPLSQLParser *>(object);
    if (!parser)
        throw script::HostError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    return parser;
}
