#pragma once

#include "core/plsql/plsqlparser.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <QMetaEnum>
#include <QObject>

// The tokenizer's enumerations as scripts see them: the same names and
// ordinals as the core's, with type information for ExposeEnumeration.
namespace PLSQLScriptEnums {
Q_NAMESPACE

enum TPLSQLTokenType {
    ttIdentifier, ttKeyword, ttComment, ttCommentText, ttNumber, ttString, ttStringText,
    ttOperator, ttSeparator, ttEOS, ttEOL, ttWhitespace, ttUnknown
};
Q_ENUM_NS(TPLSQLTokenType)

enum TPLSQLParamCallType { pcByPosition, pcByName, pcDeclaration };
Q_ENUM_NS(TPLSQLParamCallType)

enum TParserSyntax { psPLSQL, psPascal, psText };
Q_ENUM_NS(TParserSyntax)

} // namespace PLSQLScriptEnums

// The 22nd library, "PLSQLParser": the source tokenizer as the script class
// "TPLSQLParser".
class TScriptFunctions_PLSQLParser : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
