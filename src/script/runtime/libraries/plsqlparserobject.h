#pragma once

#include "core/plsql/plsqlparser.h"
#include "script/engine/hostbinding.h"

#include <QString>

#include <memory>

// The host object behind the script class "TPLSQLParser": a source tokenizer
// that a script object wraps. Any library may hand one to a script or read one
// from a script argument through the functions below.
class TScriptPLSQLParser : public TPLSQLParser, public script::HostObject
{
public:
    explicit TScriptPLSQLParser(TParserSyntax syntax = psPLSQL) : TPLSQLParser(syntax, false) {}

    QString hostClassName() const override { return PLSQLParserClassName; }

    static inline const QString PLSQLParserClassName = QStringLiteral("TPLSQLParser");
};

// A new script object that owns the tokenizer: it is freed with the script's
// last reference, or by `Free`/`Destroy`.
script::ScriptObjectRef WrapOwnedPLSQLParser(script::HostCall &call, std::unique_ptr<TScriptPLSQLParser> parser);

// The tokenizer of a script "TPLSQLParser" argument; nullptr for nil. An object
// of another class raises "Invalid class typecast".
TScriptPLSQLParser *PLSQLParserArgument(const script::HostCall &call, const QString &param);
