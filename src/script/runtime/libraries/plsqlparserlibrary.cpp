#include "script/runtime/libraries/plsqlparserlibrary.h"

#include "script/runtime/libraries/libraryargs.h"
#include "script/runtime/libraries/plsqlparserobject.h"
#include "script/runtime/libraries/regexpr.h"

#include <QRegularExpression>

namespace scriptplsql {

using script::HostCall;
using script::HostFunction;
using script::ParamMode;
using script::Visibility;
using namespace ScriptTypeNames;

const QString TokenTypeName = QStringLiteral("TPLSQLTokenType");

static_assert(int(PLSQLScriptEnums::ttUnknown) == int(::ttUnknown) && int(PLSQLScriptEnums::ttEOL) == int(::ttEOL));
static_assert(int(PLSQLScriptEnums::pcDeclaration) == int(::pcDeclaration));
static_assert(int(PLSQLScriptEnums::psText) == int(::psText));

TScriptPLSQLParser &self(const HostCall &call)
{
    return call.self<TScriptPLSQLParser>();
}

int intArg(const HostCall &call, const QString &name)
{
    return IntArgument(call, name);
}

int checkedListIndex(qint64 index, int count)
{
    return CheckedListIndex(index, count);
}

int resultIndex(const HostCall &call, int count)
{
    return CheckedListIndex(call.asInteger(QStringLiteral("Index")), count);
}

} // namespace scriptplsql

void TScriptFunctions_PLSQLParser::Init()
{
    using namespace scriptplsql;
    SetScriptUnitName(QStringLiteral("PLSQLParser"));
    ExposeEnumeration(QMetaEnum::fromType<PLSQLScriptEnums::TPLSQLTokenType>());
    ExposeEnumeration(QMetaEnum::fromType<PLSQLScriptEnums::TPLSQLParamCallType>());
    ExposeEnumeration(QMetaEnum::fromType<PLSQLScriptEnums::TParserSyntax>());

    script::HostClass &cls = ScriptUnit().hostClass(TScriptPLSQLParser::PLSQLParserClassName);
    const auto method = [&](const QString &name, const QString &resultType, script::HostHandler handler,
                            std::initializer_list<std::pair<QString, QString>> params,
                            Visibility visibility = Visibility::Public) -> HostFunction & {
        return AddParams(ExposeMethod(cls, name, resultType, std::move(handler), visibility), params);
    };
    // idx -> integer, the tokenizer's one-index queries
    const auto indexFunction = [&](const QString &name, int (TPLSQLParser::*op)(int) const) {
        method(name, Integer, [op](HostCall &call) {
            call.setResult(qint64((self(call).*op)(intArg(call, QStringLiteral("idx")))));
        }, {{QStringLiteral("idx"), Integer}});
    };
    const auto procedure = [&](const QString &name, void (TPLSQLParser::*op)()) {
        method(name, QString(), [op](HostCall &call) { (self(call).*op)(); }, {});
    };
    const auto textProcedure = [&](const QString &name, const QString &param, void (TPLSQLParser::*op)(const QString &)) {
        method(name, QString(), [op, param](HostCall &call) { (self(call).*op)(call.asString(param)); }, {{param, String}});
    };
    const auto likeFunction = [&](const QString &name, bool (TPLSQLParser::*op)(int, const QString &, bool) const) {
        HostFunction &f = method(name, Boolean, [op](HostCall &call) {
            call.setResult((self(call).*op)(intArg(call, QStringLiteral("idx")), call.asString(QStringLiteral("s")),
                                            call.asBoolean(QStringLiteral("CaseSensitive"))));
        }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("s"), String}});
        ExposeParam(f, QStringLiteral("CaseSensitive"), Boolean, false);
    };
    const auto findFunction = [&](const QString &name, bool (TPLSQLParser::*op)(const QString &)) {
        method(name, Boolean, [op](HostCall &call) { call.setResult((self(call).*op)(call.asString(QStringLiteral("findstr")))); },
               {{QStringLiteral("findstr"), String}});
    };
    const auto findFirst = [&](const QString &name, int (TPLSQLParser::*op)(const QString &) const) {
        method(name, Integer, [op](HostCall &call) { call.setResult(qint64((self(call).*op)(call.asString(QStringLiteral("s"))))); },
               {{QStringLiteral("s"), String}});
    };
    const auto findNext = [&](const QString &name, int (TPLSQLParser::*op)(const QString &, int) const) {
        method(name, Integer, [op](HostCall &call) {
            call.setResult(qint64((self(call).*op)(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("idx")))));
        }, {{QStringLiteral("s"), String}, {QStringLiteral("idx"), Integer}});
    };

    script::HostMethod &create = ExposeConstructor(cls, QStringLiteral("Create"), [](HostCall &call) {
        auto parser = std::make_unique<TScriptPLSQLParser>(TParserSyntax(call.asInteger(QStringLiteral("psyntax"))));
        const QString text = call.asString(QStringLiteral("text"));
        if (!text.isEmpty())
            parser->SetText(text);
        call.setConstructed(std::move(parser));
    });
    ExposeParam(create, QStringLiteral("text"), String, QString());
    ExposeParam(create, QStringLiteral("psyntax"), QStringLiteral("TParserSyntax"), qint64(psPLSQL));
    ExposeDestructor(cls, QStringLiteral("Destroy"), [](HostCall &) {});

    procedure(QStringLiteral("Clear"), &TPLSQLParser::Clear);
    method(QStringLiteral("LoadFromFile"), QString(), [](HostCall &call) {
        self(call).LoadFromFile(call.asString(QStringLiteral("Filename")));
    }, {{QStringLiteral("Filename"), String}});
    method(QStringLiteral("SaveToFile"), QString(), [](HostCall &call) {
        self(call).SaveToFile(call.asString(QStringLiteral("Filename")), emAutodetect);
    }, {{QStringLiteral("Filename"), String}});
    likeFunction(QStringLiteral("TokenIsLike"), &TPLSQLParser::TokenIsLike);
    likeFunction(QStringLiteral("TokenIdentifierIsLike"), &TPLSQLParser::TokenIdentifierIsLike);
    likeFunction(QStringLiteral("TokenIdentifierIs"), &TPLSQLParser::TokenIdentifierIs);
    findFunction(QStringLiteral("Find"), &TPLSQLParser::Find);
    findFirst(QStringLiteral("FindFirst"), &TPLSQLParser::FindFirst);
    findNext(QStringLiteral("FindNext"), &TPLSQLParser::FindNext);
    findNext(QStringLiteral("FindPrevious"), &TPLSQLParser::FindPrevious);
    findFunction(QStringLiteral("FindIdentifiers"), &TPLSQLParser::FindIdentifiers);
    findFirst(QStringLiteral("FindFirstIdentifier"), &TPLSQLParser::FindFirstIdentifier);
    findNext(QStringLiteral("FindNextIdentifier"), &TPLSQLParser::FindNextIdentifier);
    findNext(QStringLiteral("FindPreviousIdentifier"), &TPLSQLParser::FindPreviousIdentifier);
    indexFunction(QStringLiteral("FindClosingParen"), &TPLSQLParser::FindClosingParen);
    indexFunction(QStringLiteral("FindOpeningParen"), &TPLSQLParser::FindOpeningParen);
    procedure(QStringLiteral("FindResultsClear"), &TPLSQLParser::FindResultsClear);
    indexFunction(QStringLiteral("FindResultsExists"), &TPLSQLParser::FindResultsExists);
    method(QStringLiteral("FindResultsAdd"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).FindResultsAdd(intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("idx"), Integer}});
    method(QStringLiteral("FindResultsDelete"), QString(), [](HostCall &call) {
        TScriptPLSQLParser &parser = self(call);
        parser.FindResultsDelete(checkedListIndex(call.asInteger(QStringLiteral("i")), parser.FindCount()));
    }, {{QStringLiteral("i"), Integer}});
    textProcedure(QStringLiteral("ReplaceFindResults"), QStringLiteral("s"), &TPLSQLParser::ReplaceFindResults);
    method(QStringLiteral("ReplaceIdentifiers"), QString(), [](HostCall &call) {
        self(call).ReplaceIdentifiers(call.asString(QStringLiteral("findstr")), call.asString(QStringLiteral("rplc")));
    }, {{QStringLiteral("findstr"), String}, {QStringLiteral("rplc"), String}});
    HostFunction &findEx = method(QStringLiteral("FindEx"), Boolean, [](HostCall &call) {
        call.setResult(self(call).FindEx(call.asString(QStringLiteral("Expression")),
                                         call.asBoolean(QStringLiteral("IgnoreComments")),
                                         call.asBoolean(QStringLiteral("IgnoreStrings"))));
    }, {{QStringLiteral("Expression"), String}});
    ExposeParam(findEx, QStringLiteral("IgnoreComments"), Boolean, false);
    ExposeParam(findEx, QStringLiteral("IgnoreStrings"), Boolean, false);
    findEx.setOverloaded();
    // The prepared-expression form needs the script class of the Regular
    // Expressions library, which registers before this one when it is built.
    if (ScriptUnit().findClass(QStringLiteral("TRegExpr"))) {
        HostFunction &findRegex = method(QStringLiteral("FindEx"), Boolean, [](HostCall &call) {
            auto *regex = dynamic_cast<TRegExpr *>(call.asHostObject(QStringLiteral("regex")));
            if (!regex)
                throw script::HostError(QStringLiteral("Parameter 'regex' must be a regular expression, not nil"));
            regex->Compile();
            const QRegularExpression prepared(regex->Expression(), regex->ModifierI() ? QRegularExpression::CaseInsensitiveOption
                                                                                      : QRegularExpression::NoPatternOption);
            call.setResult(self(call).FindEx(prepared, call.asBoolean(QStringLiteral("ignoreComments")),
                                             call.asBoolean(QStringLiteral("ignoreStrings"))));
        }, {{QStringLiteral("regex"), QStringLiteral("TRegExpr")}});
        ExposeParam(findRegex, QStringLiteral("ignoreComments"), Boolean, false);
        ExposeParam(findRegex, QStringLiteral("ignoreStrings"), Boolean, false);
        findRegex.setOverloaded();
    }
    procedure(QStringLiteral("FindExResultsClear"), &TPLSQLParser::FindExResultsClear);
    method(QStringLiteral("FindExResultsDelete"), QString(), [](HostCall &call) {
        TScriptPLSQLParser &parser = self(call);
        parser.FindExResultsDelete(checkedListIndex(call.asInteger(QStringLiteral("i")), parser.FindExCount()));
    }, {{QStringLiteral("i"), Integer}});
    procedure(QStringLiteral("BlendoutComments"), &TPLSQLParser::BlendoutComments);
    procedure(QStringLiteral("BlendoutStrings"), &TPLSQLParser::BlendoutStrings);
    procedure(QStringLiteral("StripInfoTokens"), &TPLSQLParser::StripInfoTokens);
    procedure(QStringLiteral("MergeDotInIdentifiers"), &TPLSQLParser::MergeDotInIdentifiers);
    method(QStringLiteral("GetTokenRange"), String, [](HostCall &call) {
        call.setResult(self(call).GetTokenRange(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("idx2"))));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("idx2"), Integer}});
    method(QStringLiteral("GetTokenIndexAtPosition"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenIndexAtPosition(intArg(call, QStringLiteral("position")), false)));
    }, {{QStringLiteral("position"), Integer}});
    method(QStringLiteral("LineOfToken"), String, [](HostCall &call) {
        call.setResult(self(call).LineOfToken(intArg(call, QStringLiteral("idx"))));
    }, {{QStringLiteral("idx"), Integer}});
    method(QStringLiteral("Add"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).Add(call.asString(QStringLiteral("s")))));
    }, {{QStringLiteral("s"), String}});
    method(QStringLiteral("InsertAfter"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).InsertAfter(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("s"), String}, {QStringLiteral("idx"), Integer}});
    method(QStringLiteral("InsertBefore"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).InsertBefore(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("s"), String}, {QStringLiteral("idx"), Integer}});
    method(QStringLiteral("Delete"), QString(), [](HostCall &call) { self(call).Delete(intArg(call, QStringLiteral("idx"))); },
           {{QStringLiteral("idx"), Integer}});
    method(QStringLiteral("DeleteRange"), QString(), [](HostCall &call) {
        self(call).DeleteRange(intArg(call, QStringLiteral("iFrom")), intArg(call, QStringLiteral("iTo")));
    }, {{QStringLiteral("iFrom"), Integer}, {QStringLiteral("iTo"), Integer}});
    method(QStringLiteral("CommentOutPLSQLLineOfToken"), QString(), [](HostCall &call) {
        self(call).CommentOutPLSQLLineOfToken(intArg(call, QStringLiteral("idx")));
    }, {{QStringLiteral("idx"), Integer}});
    method(QStringLiteral("CommentOutRange"), QString(), [](HostCall &call) {
        self(call).CommentOutRange(intArg(call, QStringLiteral("iFrom")), intArg(call, QStringLiteral("iTo")));
    }, {{QStringLiteral("iFrom"), Integer}, {QStringLiteral("iTo"), Integer}});
    indexFunction(QStringLiteral("NextEOS"), &TPLSQLParser::NextEOS);
    indexFunction(QStringLiteral("PreviousSOS"), &TPLSQLParser::PreviousSOS);
    indexFunction(QStringLiteral("PreviousEOS"), &TPLSQLParser::PreviousEOS);
    indexFunction(QStringLiteral("NextEOL"), &TPLSQLParser::NextEOL);
    indexFunction(QStringLiteral("PreviousSOL"), &TPLSQLParser::PreviousSOL);
    indexFunction(QStringLiteral("PreviousEOL"), &TPLSQLParser::PreviousEOL);
    // virtual: a derived tokenizer's own rules apply
    indexFunction(QStringLiteral("NextIdentifier"), &TPLSQLParser::NextIdentifier);
    indexFunction(QStringLiteral("PreviousIdentifier"), &TPLSQLParser::PreviousIdentifier);
    textProcedure(QStringLiteral("AddKeyword"), QStringLiteral("s"), &TPLSQLParser::AddKeyword);
    textProcedure(QStringLiteral("AddOperator"), QStringLiteral("s"), &TPLSQLParser::AddOperator);
    textProcedure(QStringLiteral("AddDatatype"), QStringLiteral("s"), &TPLSQLParser::AddDatatype);
    method(QStringLiteral("GetIdentifierCallType"), QStringLiteral("TPLSQLParamCallType"), [](HostCall &call) {
        call.setResult(qint64(self(call).GetIdentifierCallType(intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("idx"), Integer}});
    method(QStringLiteral("GetIdentifierParamType"), TokenTypeName, [](HostCall &call) {
        call.setResult(qint64(self(call).GetIdentifierParamType(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("Par")),
                                                                call.asString(QStringLiteral("ParName")))));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Par"), Integer}, {QStringLiteral("ParName"), String}});
    method(QStringLiteral("GetIdentifierParamCount"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).GetIdentifierParamCount(intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("idx"), Integer}});
    HostFunction &paramValue = method(QStringLiteral("GetIdentifierParamValue"), String, [](HostCall &call) {
        call.setResult(self(call).GetIdentifierParamValue(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("Par")),
                                                          call.asString(QStringLiteral("ParName")),
                                                          call.asBoolean(QStringLiteral("IncludeWhitespaceComment"))));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Par"), Integer}, {QStringLiteral("ParName"), String}});
    ExposeParam(paramValue, QStringLiteral("IncludeWhitespaceComment"), Boolean, true);
    HostFunction &range = method(QStringLiteral("GetIdentifierParamValueRange"), QString(), [](HostCall &call) {
        int idxs = intArg(call, QStringLiteral("idxs"));
        int idxe = intArg(call, QStringLiteral("idxe"));
        self(call).GetIdentifierParamValueRange(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("Par")),
                                                call.asString(QStringLiteral("ParName")), idxs, idxe);
        call.setVar(QStringLiteral("idxe"), qint64(idxe));
        call.setVar(QStringLiteral("idxs"), qint64(idxs));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Par"), Integer}, {QStringLiteral("ParName"), String}});
    range.param(QStringLiteral("idxs"), Integer, ParamMode::Var);
    range.param(QStringLiteral("idxe"), Integer, ParamMode::Var);
    method(QStringLiteral("SetIdentifierParamValue"), QString(), [](HostCall &call) {
        self(call).SetIdentifierParamValue(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("Par")),
                                           call.asString(QStringLiteral("ParName")), call.asString(QStringLiteral("ParValue")));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Par"), Integer}, {QStringLiteral("ParName"), String},
        {QStringLiteral("ParValue"), String}});

    // Properties: private accessors ("_" names, index parameters constant)
    // followed by the published property.
    const auto getter = [&](const QString &name, const QString &type, bool indexed, script::HostHandler handler) {
        HostFunction &f = ExposeMethod(cls, QStringLiteral("_Get") + name, type, std::move(handler), Visibility::Private);
        if (indexed)
            f.param(QStringLiteral("Index"), Integer, ParamMode::Const);
    };
    const auto setter = [&](const QString &name, const QString &type, bool indexed, script::HostHandler handler) {
        HostFunction &f = ExposeMethod(cls, QStringLiteral("_Set") + name, QString(), std::move(handler), Visibility::Private);
        if (indexed)
            f.param(QStringLiteral("Index"), Integer, ParamMode::Const);
        f.param(QStringLiteral("Value"), type);
    };
    const auto property = [&](const QString &name, const QString &type, bool indexed, bool writable) {
        script::HostProperty &p = ExposeProperty(cls, name, type, QStringLiteral("_Get") + name,
                                                 writable ? QStringLiteral("_Set") + name : QString(), Visibility::Published);
        if (indexed)
            ExposeParam(p, QStringLiteral("Index"), Integer);
    };
    const auto readOnly = [&](const QString &name, const QString &type, bool indexed, script::HostHandler handler) {
        getter(name, type, indexed, std::move(handler));
        property(name, type, indexed, false);
    };
    const auto tokenIndex = [](const HostCall &call) { return intArg(call, QStringLiteral("Index")); };

    readOnly(QStringLiteral("FindExCount"), Integer, false, [](HostCall &call) { call.setResult(qint64(self(call).FindExCount())); });
    readOnly(QStringLiteral("FindExResultsPos"), Integer, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        call.setResult(qint64(p.GetFindExResultsPos(resultIndex(call, p.FindExCount()))));
    });
    readOnly(QStringLiteral("FindExResultsLen"), Integer, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        call.setResult(qint64(p.GetFindExResultsLen(resultIndex(call, p.FindExCount()))));
    });
    readOnly(QStringLiteral("FindExResults"), String, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        call.setResult(p.GetFindExResults(resultIndex(call, p.FindExCount())));
    });
    readOnly(QStringLiteral("FindCount"), Integer, false, [](HostCall &call) { call.setResult(qint64(self(call).FindCount())); });
    getter(QStringLiteral("FindResults"), Integer, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        call.setResult(qint64(p.GetFindResults(resultIndex(call, p.FindCount()))));
    });
    setter(QStringLiteral("FindResults"), Integer, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        p.SetFindResults(resultIndex(call, p.FindCount()), intArg(call, QStringLiteral("Value")));
    });
    property(QStringLiteral("FindResults"), Integer, true, true);
    getter(QStringLiteral("Text"), String, false, [](HostCall &call) { call.setResult(self(call).Text()); });
    setter(QStringLiteral("Text"), String, false, [](HostCall &call) { self(call).SetText(call.asString(QStringLiteral("Value"))); });
    property(QStringLiteral("Text"), String, false, true);
    readOnly(QStringLiteral("Count"), Integer, false, [](HostCall &call) { call.setResult(qint64(self(call).Count())); });
    getter(QStringLiteral("Token"), String, true, [tokenIndex](HostCall &call) { call.setResult(self(call).GetToken(tokenIndex(call))); });
    setter(QStringLiteral("Token"), String, true, [tokenIndex](HostCall &call) {
        self(call).SetToken(tokenIndex(call), call.asString(QStringLiteral("Value")));
    });
    property(QStringLiteral("Token"), String, true, true);
    readOnly(QStringLiteral("TokenPosition"), Integer, true, [tokenIndex](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenPosition(tokenIndex(call))));
    });
    readOnly(QStringLiteral("LineCount"), Integer, false, [](HostCall &call) { call.setResult(qint64(self(call).LineCount())); });
    readOnly(QStringLiteral("Line"), String, true, [tokenIndex](HostCall &call) { call.setResult(self(call).GetLine(tokenIndex(call))); });
    readOnly(QStringLiteral("TokenLine"), Integer, true, [tokenIndex](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenLine(tokenIndex(call))));
    });
    readOnly(QStringLiteral("TokenColumn"), Integer, true, [tokenIndex](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenColumn(tokenIndex(call))));
    });
    readOnly(QStringLiteral("TokenType"), TokenTypeName, true, [tokenIndex](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenType(tokenIndex(call))));
    });
}
