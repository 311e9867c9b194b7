/*
 * Makes the PL/SQL tokenizer usable from scripts as the class TPLSQLParser in the unit
 * "PLSQLParser". Init registers three enumerations, then the constructor, the methods and the
 * properties, and finally the descriptions. Each handler fetches the parser object from the call,
 * reads its arguments by name, runs one parser operation and returns numbers widened to qint64.
 * Local lambdas in Init take pointers to parser methods and turn those with the same signature
 * into script methods, so that only unusual ones are written out. The parser object holds the
 * text, its tokens and two result lists; indexes into those lists are checked against the current
 * count, while token indexes are passed on to the parser.
 */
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

// Used as the result type of token-kind queries; it must equal the name under which the
// enumeration is exposed in Init.
const QString TokenTypeName = QStringLiteral("TPLSQLTokenType");

// Scripts see the PLSQLScriptEnums copies, while the parser works with the global enumerations,
// and values cross between them as plain integers. These checks stop the build if the two drift
// apart at the members named. The members in between are not compared, so a new one has to go to
// the same place in both enumerations.
static_assert(int(PLSQLScriptEnums::ttUnknown) == int(::ttUnknown) && int(PLSQLScriptEnums::ttEOL) == int(::ttEOL));
static_assert(int(PLSQLScriptEnums::pcDeclaration) == int(::pcDeclaration));
static_assert(int(PLSQLScriptEnums::psText) == int(::psText));

// Gives the parser object the script method was called on. Handlers go through this so the host
// type is named in one place.
TScriptPLSQLParser &self(const HostCall &call)
{
    return call.self<TScriptPLSQLParser>();
}

// Parser methods take int while scripts pass 64-bit integers; the conversion is left to the shared
// argument helper instead of a bare cast in each handler.
int intArg(const HostCall &call, const QString &name)
{
    return IntArgument(call, name);
}

// Takes the index at its full 64-bit width, so it is compared with count before it becomes an int.
// A cast beforehand could turn a huge index into a small, seemingly valid one.
int checkedListIndex(qint64 index, int count)
{
    return CheckedListIndex(index, count);
}

// The same check for indexed properties, whose argument is named "Index". The caller passes the
// size of the list it is about to read, since the parser keeps two separate lists.
int resultIndex(const HostCall &call, int count)
{
    return CheckedListIndex(call.asInteger(QStringLiteral("Index")), count);
}

} // namespace scriptplsql

namespace scriptplsql {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TPLSQLTokenType", "The kinds of token the PL/SQL tokenizer tells apart: identifier, keyword, number, string, comment, operator, line end and the others."},
    {"TPLSQLParamCallType", "How a call passes its arguments: by position, by name (=>), or a declaration."},
    {"TParserSyntax", "The syntax a parser splits its text by: PL/SQL, Pascal or plain text."},
    {"TPLSQLParser", "PL/SQL code split into tokens, to search, analyse and change it token by token."},
    {"TPLSQLParser.Create", "Makes a parser for the syntax psyntax and splits text into tokens."},
    {"TPLSQLParser.Clear", "Removes every token and the find results; the text stays."},
    {"TPLSQLParser.LoadFromFile", "Reads the file Filename and splits it into tokens."},
    {"TPLSQLParser.SaveToFile", "Writes the text to the file Filename."},
    {"TPLSQLParser.TokenIsLike", "Whether the token idx matches the mask s (* and ?)."},
    {"TPLSQLParser.TokenIdentifierIsLike", "Whether the token idx is code (not a comment, string or blank) and matches the mask s (* and ?)."},
    {"TPLSQLParser.TokenIdentifierIs", "Whether the token idx is code (not a comment, string or blank) and equals s."},
    {"TPLSQLParser.Find", "Fills the find results with every token matching the mask findstr, ignoring case; True when there is one."},
    {"TPLSQLParser.FindFirst", "The index of the first token matching the mask s; -1 when none does."},
    {"TPLSQLParser.FindNext", "The index of the next token after idx matching the mask s; -1 when none does."},
    {"TPLSQLParser.FindPrevious", "The index of the last token before idx matching the mask s; -1 when none does."},
    {"TPLSQLParser.FindIdentifiers", "Fills the find results with every code token matching the mask findstr; True when there is one."},
    {"TPLSQLParser.FindFirstIdentifier", "The index of the first code token matching the mask s; -1 when none does."},
    {"TPLSQLParser.FindNextIdentifier", "The index of the next code token after idx matching the mask s; -1 when none does."},
    {"TPLSQLParser.FindPreviousIdentifier", "The index of the last code token before idx matching the mask s; -1 when none does."},
    {"TPLSQLParser.FindClosingParen", "The index of the parenthesis that closes the one at idx; -1 when it is missing."},
    {"TPLSQLParser.FindOpeningParen", "The index of the opening parenthesis that follows idx, skipping blanks and comments; -1 when another token follows."},
    {"TPLSQLParser.FindResultsClear", "Empties the find results."},
    {"TPLSQLParser.FindResultsExists", "The place of the token idx in the find results; -1 when it is not there."},
    {"TPLSQLParser.FindResultsAdd", "Adds the token idx to the find results unless it is there, and returns its place."},
    {"TPLSQLParser.FindResultsDelete", "Removes the entry i from the find results."},
    {"TPLSQLParser.ReplaceFindResults", "Replaces every token in the find results by the text s."},
    {"TPLSQLParser.ReplaceIdentifiers", "Replaces every code token matching the mask findstr by rplc."},
    {"TPLSQLParser.FindEx", "Fills the regular-expression results with the matches of the expression in the text, optionally outside comments and strings; True when there is one."},
    {"TPLSQLParser.FindExResultsClear", "Empties the regular-expression results."},
    {"TPLSQLParser.FindExResultsDelete", "Removes the entry i from the regular-expression results."},
    {"TPLSQLParser.BlendoutComments", "Replaces the text of every comment by blanks, keeping positions."},
    {"TPLSQLParser.BlendoutStrings", "Replaces the text inside every string literal by blanks, keeping positions."},
    {"TPLSQLParser.StripInfoTokens", "Removes the comment, string quote, line-end and blank tokens, leaving code and string contents."},
    {"TPLSQLParser.MergeDotInIdentifiers", "Joins names chained by . or % (such as pkg.proc or tab.col%type) into single tokens."},
    {"TPLSQLParser.GetTokenRange", "The text of the tokens idx to idx2."},
    {"TPLSQLParser.GetTokenIndexAtPosition", "The index of the token at the character position position."},
    {"TPLSQLParser.LineOfToken", "The line of text that holds the token idx, without its line break."},
    {"TPLSQLParser.Add", "Appends the text s with its tokens and returns the index of the first new token."},
    {"TPLSQLParser.InsertAfter", "Inserts the text s after the token idx and returns the index of the token that holds it."},
    {"TPLSQLParser.InsertBefore", "Inserts the text s before the token idx and returns the index of the token that holds it."},
    {"TPLSQLParser.Delete", "Removes the token idx with its text."},
    {"TPLSQLParser.DeleteRange", "Removes the tokens iFrom to iTo."},
    {"TPLSQLParser.CommentOutPLSQLLineOfToken", "Comments out the whole statement that holds the token idx."},
    {"TPLSQLParser.CommentOutRange", "Comments out the tokens iFrom to iTo."},
    {"TPLSQLParser.NextEOS", "The index of the next statement end (;) after idx; the last token when none follows."},
    {"TPLSQLParser.PreviousSOS", "The index of the first token of the statement that holds idx."},
    {"TPLSQLParser.PreviousEOS", "The index of the statement end (;) before the statement that holds idx; -1 in the first statement."},
    {"TPLSQLParser.NextEOL", "The index of the next line end after idx; the last token when none follows."},
    {"TPLSQLParser.PreviousSOL", "The index of the first token of the line that holds idx."},
    {"TPLSQLParser.PreviousEOL", "The index of the line end before the line that holds idx; -1 on the first line."},
    {"TPLSQLParser.NextIdentifier", "The index of the next code token after idx; -1 when none follows."},
    {"TPLSQLParser.PreviousIdentifier", "The index of the last code token before idx; -1 when none precedes."},
    {"TPLSQLParser.AddKeyword", "Adds s to the keywords for the next tokenizing."},
    {"TPLSQLParser.AddOperator", "Adds s to the operators for the next tokenizing."},
    {"TPLSQLParser.AddDatatype", "Adds s to the data types for the next tokenizing."},
    {"TPLSQLParser.GetIdentifierCallType", "How the call of the routine named at idx passes its arguments."},
    {"TPLSQLParser.GetIdentifierParamType", "The kind of one argument of the call at idx (the Par-th, or the one named ParName): string, number, identifier or unknown."},
    {"TPLSQLParser.GetIdentifierParamCount", "The number of arguments of the call at idx; 0 without parentheses."},
    {"TPLSQLParser.GetIdentifierParamValue", "The text of one argument of the call at idx: the Par-th (from 0) or the one named ParName."},
    {"TPLSQLParser.GetIdentifierParamValueRange", "The first and last token index (idxs, idxe) of one argument of the call at idx."},
    {"TPLSQLParser.SetIdentifierParamValue", "Replaces the text of one argument of the call at idx (the Par-th or the one named ParName) by ParValue."},
    {"TPLSQLParser.FindExCount", "The number of regular-expression results."},
    {"TPLSQLParser.FindExResultsPos", "The character position of the regular-expression result Index."},
    {"TPLSQLParser.FindExResultsLen", "The length of the regular-expression result Index."},
    {"TPLSQLParser.FindExResults", "The matched text of the regular-expression result Index."},
    {"TPLSQLParser.FindCount", "The number of find results."},
    {"TPLSQLParser.FindResults", "The token index of the find result Index."},
    {"TPLSQLParser.Text", "The whole code; writing it splits the new text into tokens."},
    {"TPLSQLParser.Count", "The number of tokens."},
    {"TPLSQLParser.Token", "The text of the token Index; writing it replaces the token and tokenizes anew."},
    {"TPLSQLParser.TokenPosition", "The character position of the token Index."},
    {"TPLSQLParser.LineCount", "The number of lines."},
    {"TPLSQLParser.Line", "The text of line Index (from 1)."},
    {"TPLSQLParser.TokenLine", "The line (from 1) of the token Index."},
    {"TPLSQLParser.TokenColumn", "The column (from 1) of the token Index."},
    {"TPLSQLParser.TokenType", "The kind of the token Index."},
};

} // namespace scriptplsql

// The helper lambdas below capture locals by reference, which is fine because they run only while
// Init does. The handlers they create are stored in the class and run later, so those capture by
// value or not at all.
void TScriptFunctions_PLSQLParser::Init()
{
    using namespace scriptplsql;
    SetScriptUnitName(QStringLiteral("PLSQLParser"));
    // The enumerations come from PLSQLScriptEnums because QMetaEnum::fromType needs types
    // registered with Qt's meta-object system.
    ExposeEnumeration(QMetaEnum::fromType<PLSQLScriptEnums::TPLSQLTokenType>());
    ExposeEnumeration(QMetaEnum::fromType<PLSQLScriptEnums::TPLSQLParamCallType>());
    ExposeEnumeration(QMetaEnum::fromType<PLSQLScriptEnums::TParserSyntax>());

    // All methods and properties below go into this one class, whose name is taken from the
    // wrapper so both stay equal.
    script::HostClass &cls = ScriptUnit().hostClass(TScriptPLSQLParser::PLSQLParserClassName);
    // Returns the registered function so that a caller can still add what the plain list cannot
    // express: parameters with defaults, var parameters or the overload mark. Such additions come
    // after the listed parameters.
    const auto method = [&](const QString &name, const QString &resultType, script::HostHandler handler,
                            std::initializer_list<std::pair<QString, QString>> params,
                            Visibility visibility = Visibility::Public) -> HostFunction & {
        // The handler is moved, as it is not needed here afterwards; the parameters are attached
        // in list order, which is the order a script passes them in.
        return AddParams(ExposeMethod(cls, name, resultType, std::move(handler), visibility), params);
    };
    // idx -> integer, the tokenizer's one-index queries
    const auto indexFunction = [&](const QString &name, int (TPLSQLParser::*op)(int) const) {
        // The pointer to member is copied into the handler. The inner parentheses are required
        // because a function call binds tighter than the .* operator. Calling a virtual method
        // this way still reaches the override of the object's own class.
        method(name, Integer, [op](HostCall &call) {
            call.setResult(qint64((self(call).*op)(intArg(call, QStringLiteral("idx")))));
        }, {{QStringLiteral("idx"), Integer}});
    };
    // For operations without arguments or result; the empty type name registers a procedure. It
    // takes non-const methods, since these operations change the parser.
    const auto procedure = [&](const QString &name, void (TPLSQLParser::*op)()) {
        method(name, QString(), [op](HostCall &call) { (self(call).*op)(); }, {});
    };
    // The parameter name is copied into the handler and also used in the declaration, so the
    // lookup cannot differ from what was declared.
    const auto textProcedure = [&](const QString &name, const QString &param, void (TPLSQLParser::*op)(const QString &)) {
        method(name, QString(), [op, param](HostCall &call) { (self(call).*op)(call.asString(param)); }, {{param, String}});
    };
    // Serves the three token comparisons, which share one signature. CaseSensitive is read by the
    // handler but declared separately below because it has a default.
    const auto likeFunction = [&](const QString &name, bool (TPLSQLParser::*op)(int, const QString &, bool) const) {
        HostFunction &f = method(name, Boolean, [op](HostCall &call) {
            call.setResult((self(call).*op)(intArg(call, QStringLiteral("idx")), call.asString(QStringLiteral("s")),
                                            call.asBoolean(QStringLiteral("CaseSensitive"))));
        }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("s"), String}});
        // Without this argument a comparison ignores case, so a script asks for exact case by
        // passing True as the third argument.
        ExposeParam(f, QStringLiteral("CaseSensitive"), Boolean, false);
    };
    // The method passed here is non-const: besides answering True or False it fills the parser's
    // find results, which a script then reads through FindCount and FindResults.
    const auto findFunction = [&](const QString &name, bool (TPLSQLParser::*op)(const QString &)) {
        method(name, Boolean, [op](HostCall &call) { call.setResult((self(call).*op)(call.asString(QStringLiteral("findstr")))); },
               {{QStringLiteral("findstr"), String}});
    };
    // Takes a const method, so unlike Find this search leaves the stored find results alone and
    // gives its answer as the result.
    const auto findFirst = [&](const QString &name, int (TPLSQLParser::*op)(const QString &) const) {
        method(name, Integer, [op](HostCall &call) { call.setResult(qint64((self(call).*op)(call.asString(QStringLiteral("s"))))); },
               {{QStringLiteral("s"), String}});
    };
    // Used for both directions, as the next and previous searches have the same signature. The
    // mask comes first and the starting index second, in the script as in C++.
    const auto findNext = [&](const QString &name, int (TPLSQLParser::*op)(const QString &, int) const) {
        method(name, Integer, [op](HostCall &call) {
            call.setResult(qint64((self(call).*op)(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("idx")))));
        }, {{QStringLiteral("s"), String}, {QStringLiteral("idx"), Integer}});
    };

    // Builds the parser from the syntax first and gives it the text afterwards, so the text is
    // split by the rules of that syntax.
    script::HostMethod &create = ExposeConstructor(cls, QStringLiteral("Create"), [](HostCall &call) {
        // The unique_ptr frees the parser again if reading the text or tokenizing it throws.
        auto parser = std::make_unique<TScriptPLSQLParser>(TParserSyntax(call.asInteger(QStringLiteral("psyntax"))));
        const QString text = call.asString(QStringLiteral("text"));
        // Without text there is nothing to split, so SetText is skipped and the parser stays as
        // its constructor left it.
        if (!text.isEmpty())
            parser->SetText(text);
        // From here on the parser belongs to the script object and the local pointer is empty.
        call.setConstructed(std::move(parser));
    });
    // Both parameters have defaults, so Create can be called with no arguments, with a text, or
    // with a text and a syntax. The text comes first, although the handler reads the syntax first;
    // arguments are found by name, so the reading order does not matter.
    ExposeParam(create, QStringLiteral("text"), String, QString());
    // Default values of enumeration parameters are given as qint64, the form in which the handler
    // reads them back.
    ExposeParam(create, QStringLiteral("psyntax"), QStringLiteral("TParserSyntax"), qint64(psPLSQL));
    // Registered with an empty handler, since this class has no work of its own to do when a
    // script calls Destroy.
    ExposeDestructor(cls, QStringLiteral("Destroy"), [](HostCall &) {});

    procedure(QStringLiteral("Clear"), &TPLSQLParser::Clear);
    // Written out because it needs no shared helper: the file name goes straight to the parser,
    // and whatever error loading raises passes through the handler.
    method(QStringLiteral("LoadFromFile"), QString(), [](HostCall &call) {
        self(call).LoadFromFile(call.asString(QStringLiteral("Filename")));
    }, {{QStringLiteral("Filename"), String}});
    method(QStringLiteral("SaveToFile"), QString(), [](HostCall &call) {
        // The encoding argument is fixed to automatic detection, because the script method offers
        // no parameter for it.
        self(call).SaveToFile(call.asString(QStringLiteral("Filename")), emAutodetect);
    }, {{QStringLiteral("Filename"), String}});
    // The three differ in how strictly they look at the token, while the arguments and the default
    // for CaseSensitive are the same.
    likeFunction(QStringLiteral("TokenIsLike"), &TPLSQLParser::TokenIsLike);
    likeFunction(QStringLiteral("TokenIdentifierIsLike"), &TPLSQLParser::TokenIdentifierIsLike);
    likeFunction(QStringLiteral("TokenIdentifierIs"), &TPLSQLParser::TokenIdentifierIs);
    // Find and FindIdentifiers write to the same list, so the results of one replace those of the
    // other. A script that needs both has to copy the first results before the second search.
    findFunction(QStringLiteral("Find"), &TPLSQLParser::Find);
    findFirst(QStringLiteral("FindFirst"), &TPLSQLParser::FindFirst);
    // The typical search loop starts with FindFirst and feeds each result back as idx here until
    // -1 comes back. If the first match is token 4, the next call starts after 4.
    findNext(QStringLiteral("FindNext"), &TPLSQLParser::FindNext);
    findNext(QStringLiteral("FindPrevious"), &TPLSQLParser::FindPrevious);
    findFunction(QStringLiteral("FindIdentifiers"), &TPLSQLParser::FindIdentifiers);
    findFirst(QStringLiteral("FindFirstIdentifier"), &TPLSQLParser::FindFirstIdentifier);
    findNext(QStringLiteral("FindNextIdentifier"), &TPLSQLParser::FindNextIdentifier);
    findNext(QStringLiteral("FindPreviousIdentifier"), &TPLSQLParser::FindPreviousIdentifier);
    // These two take a token index and give one back, so they fit indexFunction; their -1 for "not
    // found" passes through unchanged.
    indexFunction(QStringLiteral("FindClosingParen"), &TPLSQLParser::FindClosingParen);
    indexFunction(QStringLiteral("FindOpeningParen"), &TPLSQLParser::FindOpeningParen);
    procedure(QStringLiteral("FindResultsClear"), &TPLSQLParser::FindResultsClear);
    indexFunction(QStringLiteral("FindResultsExists"), &TPLSQLParser::FindResultsExists);
    // Not registered through indexFunction, which accepts const methods only, because this call
    // can extend the find results.
    method(QStringLiteral("FindResultsAdd"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).FindResultsAdd(intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("idx"), Integer}});
    // The entry number i counts places in the find results, not tokens, so it is checked against
    // FindCount and not against the number of tokens.
    method(QStringLiteral("FindResultsDelete"), QString(), [](HostCall &call) {
        TScriptPLSQLParser &parser = self(call);
        // The count is read at the time of the call, since earlier deletions have already
        // shortened the list.
        parser.FindResultsDelete(checkedListIndex(call.asInteger(QStringLiteral("i")), parser.FindCount()));
    }, {{QStringLiteral("i"), Integer}});
    // Works on the list left by the last search or built by hand with FindResultsAdd, so one of
    // those has to come first for it to have an effect.
    textProcedure(QStringLiteral("ReplaceFindResults"), QStringLiteral("s"), &TPLSQLParser::ReplaceFindResults);
    // Does not fit textProcedure because it has two texts: the mask to look for and its
    // replacement, in that order.
    method(QStringLiteral("ReplaceIdentifiers"), QString(), [](HostCall &call) {
        self(call).ReplaceIdentifiers(call.asString(QStringLiteral("findstr")), call.asString(QStringLiteral("rplc")));
    }, {{QStringLiteral("findstr"), String}, {QStringLiteral("rplc"), String}});
    // This form takes the expression as text. Its results go to a list of their own, read through
    // FindExCount and the FindExResults properties, and do not touch those of Find.
    HostFunction &findEx = method(QStringLiteral("FindEx"), Boolean, [](HostCall &call) {
        call.setResult(self(call).FindEx(call.asString(QStringLiteral("Expression")),
                                         call.asBoolean(QStringLiteral("IgnoreComments")),
                                         call.asBoolean(QStringLiteral("IgnoreStrings"))));
    }, {{QStringLiteral("Expression"), String}});
    // Both switches are off unless given, so a plain call also finds matches inside comments and
    // strings.
    ExposeParam(findEx, QStringLiteral("IgnoreComments"), Boolean, false);
    ExposeParam(findEx, QStringLiteral("IgnoreStrings"), Boolean, false);
    // Marked even when the second form below is not registered; where both exist, each of them
    // carries the mark because they share one name.
    findEx.setOverloaded();
    // The prepared-expression form needs the script class of the Regular
    // Expressions library, which registers before this one when it is built.
    if (ScriptUnit().findClass(QStringLiteral("TRegExpr"))) {
        // Reuses the C++ name FindEx as well: the compiler picks the other overload because it is
        // given a QRegularExpression and not a string.
        HostFunction &findRegex = method(QStringLiteral("FindEx"), Boolean, [](HostCall &call) {
            // The cast gives null both for a nil argument and for an object of another class, and
            // either case ends in the error below instead of a crash.
            auto *regex = dynamic_cast<TRegExpr *>(call.asHostObject(QStringLiteral("regex")));
            if (!regex)
                throw script::HostError(QStringLiteral("Parameter 'regex' must be a regular expression, not nil"));
            // Compile is called on the script's own object before its expression is read, so
            // problems it reports surface here, ahead of the search.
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
    // The counterpart of FindResultsDelete for the regular-expression list, and therefore checked
    // against FindExCount.
    method(QStringLiteral("FindExResultsDelete"), QString(), [](HostCall &call) {
        TScriptPLSQLParser &parser = self(call);
        parser.FindExResultsDelete(checkedListIndex(call.asInteger(QStringLiteral("i")), parser.FindExCount()));
    }, {{QStringLiteral("i"), Integer}});
    // The two blanking operations keep every position, so character positions a script noted
    // earlier still fit the text.
    procedure(QStringLiteral("BlendoutComments"), &TPLSQLParser::BlendoutComments);
    procedure(QStringLiteral("BlendoutStrings"), &TPLSQLParser::BlendoutStrings);
    // This and the next operation reduce the number of tokens. Indexes a script has stored before
    // the call may then point at other tokens and should be looked up again.
    procedure(QStringLiteral("StripInfoTokens"), &TPLSQLParser::StripInfoTokens);
    procedure(QStringLiteral("MergeDotInIdentifiers"), &TPLSQLParser::MergeDotInIdentifiers);
    // Both ends are token indexes, and they are handed to the parser in the order in which the
    // script gave them.
    method(QStringLiteral("GetTokenRange"), String, [](HostCall &call) {
        call.setResult(self(call).GetTokenRange(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("idx2"))));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("idx2"), Integer}});
    method(QStringLiteral("GetTokenIndexAtPosition"), Integer, [](HostCall &call) {
        // The last argument is fixed to false and is not offered to scripts, so this query has a
        // single behaviour for them.
        call.setResult(qint64(self(call).GetTokenIndexAtPosition(intArg(call, QStringLiteral("position")), false)));
    }, {{QStringLiteral("position"), Integer}});
    method(QStringLiteral("LineOfToken"), String, [](HostCall &call) {
        call.setResult(self(call).LineOfToken(intArg(call, QStringLiteral("idx"))));
    }, {{QStringLiteral("idx"), Integer}});
    // The returned index lets a script go on working with the new tokens without searching for
    // them.
    method(QStringLiteral("Add"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).Add(call.asString(QStringLiteral("s")))));
    }, {{QStringLiteral("s"), String}});
    // The text comes before the index, as in FindNext. The result is the place of the inserted
    // text, which a script needs because tokens behind the insertion have moved.
    method(QStringLiteral("InsertAfter"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).InsertAfter(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("s"), String}, {QStringLiteral("idx"), Integer}});
    // Has the same arguments as InsertAfter, so swapping one for the other in a script changes
    // only the side of the token on which the text lands.
    method(QStringLiteral("InsertBefore"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).InsertBefore(call.asString(QStringLiteral("s")), intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("s"), String}, {QStringLiteral("idx"), Integer}});
    method(QStringLiteral("Delete"), QString(), [](HostCall &call) { self(call).Delete(intArg(call, QStringLiteral("idx"))); },
           {{QStringLiteral("idx"), Integer}});
    // The two bounds are token indexes and go to the parser unchecked by this layer, as with the
    // other token operations.
    method(QStringLiteral("DeleteRange"), QString(), [](HostCall &call) {
        self(call).DeleteRange(intArg(call, QStringLiteral("iFrom")), intArg(call, QStringLiteral("iTo")));
    }, {{QStringLiteral("iFrom"), Integer}, {QStringLiteral("iTo"), Integer}});
    // Needs just one index because the parser finds the bounds of the statement itself;
    // CommentOutRange below is for bounds the script knows.
    method(QStringLiteral("CommentOutPLSQLLineOfToken"), QString(), [](HostCall &call) {
        self(call).CommentOutPLSQLLineOfToken(intArg(call, QStringLiteral("idx")));
    }, {{QStringLiteral("idx"), Integer}});
    method(QStringLiteral("CommentOutRange"), QString(), [](HostCall &call) {
        self(call).CommentOutRange(intArg(call, QStringLiteral("iFrom")), intArg(call, QStringLiteral("iTo")));
    }, {{QStringLiteral("iFrom"), Integer}, {QStringLiteral("iTo"), Integer}});
    // Six queries with one signature: three for statements and three for lines. Their answers for
    // "none" differ, since the forward ones stop at the last token and the PreviousEOS and
    // PreviousEOL ones give -1, so a loop needs the matching end test.
    indexFunction(QStringLiteral("NextEOS"), &TPLSQLParser::NextEOS);
    indexFunction(QStringLiteral("PreviousSOS"), &TPLSQLParser::PreviousSOS);
    indexFunction(QStringLiteral("PreviousEOS"), &TPLSQLParser::PreviousEOS);
    indexFunction(QStringLiteral("NextEOL"), &TPLSQLParser::NextEOL);
    indexFunction(QStringLiteral("PreviousSOL"), &TPLSQLParser::PreviousSOL);
    indexFunction(QStringLiteral("PreviousEOL"), &TPLSQLParser::PreviousEOL);
    // virtual: a derived tokenizer's own rules apply
    indexFunction(QStringLiteral("NextIdentifier"), &TPLSQLParser::NextIdentifier);
    // Pairs with NextIdentifier to walk over code tokens while skipping comments, strings and
    // blanks; -1 ends the walk.
    indexFunction(QStringLiteral("PreviousIdentifier"), &TPLSQLParser::PreviousIdentifier);
    // An added word counts from the next tokenizing on. Create with a text tokenizes at once, so a
    // script that needs extra words creates the parser without text, adds the words, and then
    // assigns Text.
    textProcedure(QStringLiteral("AddKeyword"), QStringLiteral("s"), &TPLSQLParser::AddKeyword);
    textProcedure(QStringLiteral("AddOperator"), QStringLiteral("s"), &TPLSQLParser::AddOperator);
    textProcedure(QStringLiteral("AddDatatype"), QStringLiteral("s"), &TPLSQLParser::AddDatatype);
    // The result is an enumeration value sent as an integer; the declared type name is what lets
    // scripts compare it with the named members.
    method(QStringLiteral("GetIdentifierCallType"), QStringLiteral("TPLSQLParamCallType"), [](HostCall &call) {
        call.setResult(qint64(self(call).GetIdentifierCallType(intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("idx"), Integer}});
    // An argument of a call can be chosen by number or by name, so both Par and ParName are
    // declared, without defaults. A script has to pass both each time, as in the other methods
    // that pick an argument.
    method(QStringLiteral("GetIdentifierParamType"), TokenTypeName, [](HostCall &call) {
        call.setResult(qint64(self(call).GetIdentifierParamType(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("Par")),
                                                                call.asString(QStringLiteral("ParName")))));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Par"), Integer}, {QStringLiteral("ParName"), String}});
    // Useful as the upper bound for Par: since arguments count from 0, a count of 3 allows 0, 1
    // and 2.
    method(QStringLiteral("GetIdentifierParamCount"), Integer, [](HostCall &call) {
        call.setResult(qint64(self(call).GetIdentifierParamCount(intArg(call, QStringLiteral("idx")))));
    }, {{QStringLiteral("idx"), Integer}});
    // The reference is kept because one more parameter, with a default, has to follow the three
    // listed ones.
    HostFunction &paramValue = method(QStringLiteral("GetIdentifierParamValue"), String, [](HostCall &call) {
        call.setResult(self(call).GetIdentifierParamValue(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("Par")),
                                                          call.asString(QStringLiteral("ParName")),
                                                          call.asBoolean(QStringLiteral("IncludeWhitespaceComment"))));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Par"), Integer}, {QStringLiteral("ParName"), String}});
    // By default blanks and comments around the argument are part of the returned text; passing
    // False leaves them out.
    ExposeParam(paramValue, QStringLiteral("IncludeWhitespaceComment"), Boolean, true);
    // Returns nothing itself; the two bounds come back through var parameters, which is why it is
    // registered as a procedure.
    HostFunction &range = method(QStringLiteral("GetIdentifierParamValueRange"), QString(), [](HostCall &call) {
        // The locals start with the values the script passed in. If the parser leaves them unset,
        // the script gets its own values back and not undefined ones.
        int idxs = intArg(call, QStringLiteral("idxs"));
        int idxe = intArg(call, QStringLiteral("idxe"));
        self(call).GetIdentifierParamValueRange(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("Par")),
                                                call.asString(QStringLiteral("ParName")), idxs, idxe);
        // The parser changed the local copies only, so both have to be written back explicitly for
        // the script's variables to change.
        call.setVar(QStringLiteral("idxe"), qint64(idxe));
        call.setVar(QStringLiteral("idxs"), qint64(idxs));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Par"), Integer}, {QStringLiteral("ParName"), String}});
    // Var mode is what allows setVar to reach the caller's variables. Adding both after the list
    // gives the order idx, Par, ParName, idxs, idxe.
    range.param(QStringLiteral("idxs"), Integer, ParamMode::Var);
    range.param(QStringLiteral("idxe"), Integer, ParamMode::Var);
    // Takes the same three selectors as the reading methods, followed by the new text. The
    // replacement can change the number of tokens, so bounds from an earlier range query should be
    // asked for again.
    method(QStringLiteral("SetIdentifierParamValue"), QString(), [](HostCall &call) {
        self(call).SetIdentifierParamValue(intArg(call, QStringLiteral("idx")), intArg(call, QStringLiteral("Par")),
                                           call.asString(QStringLiteral("ParName")), call.asString(QStringLiteral("ParValue")));
    }, {{QStringLiteral("idx"), Integer}, {QStringLiteral("Par"), Integer}, {QStringLiteral("ParName"), String},
        {QStringLiteral("ParValue"), String}});

    // Properties: private accessors ("_" names, index parameters constant)
    // followed by the published property.
    const auto getter = [&](const QString &name, const QString &type, bool indexed, script::HostHandler handler) {
        // The "_Get" prefix is repeated in the property helper, which refers to the accessor by
        // this name.
        HostFunction &f = ExposeMethod(cls, QStringLiteral("_Get") + name, type, std::move(handler), Visibility::Private);
        // The index must be declared under the name that resultIndex and tokenIndex read.
        if (indexed)
            f.param(QStringLiteral("Index"), Integer, ParamMode::Const);
    };
    // The index is declared before the value, so an indexed setter receives them in the order
    // Index, Value. A setter has no result, hence the empty type name.
    const auto setter = [&](const QString &name, const QString &type, bool indexed, script::HostHandler handler) {
        HostFunction &f = ExposeMethod(cls, QStringLiteral("_Set") + name, QString(), std::move(handler), Visibility::Private);
        if (indexed)
            f.param(QStringLiteral("Index"), Integer, ParamMode::Const);
        f.param(QStringLiteral("Value"), type);
    };
    // Links a property to its accessors by name and registers nothing else. In each use here the
    // accessors are registered first; writable may be true only if a setter of that name exists.
    const auto property = [&](const QString &name, const QString &type, bool indexed, bool writable) {
        script::HostProperty &p = ExposeProperty(cls, name, type, QStringLiteral("_Get") + name,
                                                 writable ? QStringLiteral("_Set") + name : QString(), Visibility::Published);
        // The property needs the same index parameter as its accessors, or the index in the
        // brackets would have nowhere to go.
        if (indexed)
            ExposeParam(p, QStringLiteral("Index"), Integer);
    };
    // Covers properties without a setter in one step. Writable ones call getter, setter and
    // property separately.
    const auto readOnly = [&](const QString &name, const QString &type, bool indexed, script::HostHandler handler) {
        getter(name, type, indexed, std::move(handler));
        property(name, type, indexed, false);
    };
    // Converts the index but does not compare it with a count, unlike resultIndex. What an index
    // outside the text gives is therefore decided by the parser method that receives it.
    const auto tokenIndex = [](const HostCall &call) { return intArg(call, QStringLiteral("Index")); };

    readOnly(QStringLiteral("FindExCount"), Integer, false, [](HostCall &call) { call.setResult(qint64(self(call).FindExCount())); });
    // The three properties Pos, Len and the matched text describe one and the same match when
    // given the same index, so all of them check it against FindExCount.
    readOnly(QStringLiteral("FindExResultsPos"), Integer, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        call.setResult(qint64(p.GetFindExResultsPos(resultIndex(call, p.FindExCount()))));
    });
    readOnly(QStringLiteral("FindExResultsLen"), Integer, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        call.setResult(qint64(p.GetFindExResultsLen(resultIndex(call, p.FindExCount()))));
    });
    // The matched text comes from the parser's result list, so no second search is needed to read
    // it.
    readOnly(QStringLiteral("FindExResults"), String, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        call.setResult(p.GetFindExResults(resultIndex(call, p.FindExCount())));
    });
    readOnly(QStringLiteral("FindCount"), Integer, false, [](HostCall &call) { call.setResult(qint64(self(call).FindCount())); });
    // Each entry is a token index. If the second match is token 12, FindResults[1] gives 12, and
    // Token[12] then gives its text.
    getter(QStringLiteral("FindResults"), Integer, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        call.setResult(qint64(p.GetFindResults(resultIndex(call, p.FindCount()))));
    });
    // Lets a script redirect an entry to another token before ReplaceFindResults. Index is checked
    // against the list, while Value is a token index and is only converted to int. The list does
    // not grow here; FindResultsAdd does that.
    setter(QStringLiteral("FindResults"), Integer, true, [](HostCall &call) {
        TScriptPLSQLParser &p = self(call);
        p.SetFindResults(resultIndex(call, p.FindCount()), intArg(call, QStringLiteral("Value")));
    });
    property(QStringLiteral("FindResults"), Integer, true, true);
    // Reading gives the whole code in its current state, including changes made through the token
    // methods.
    getter(QStringLiteral("Text"), String, false, [](HostCall &call) { call.setResult(self(call).Text()); });
    // Unlike Create, this passes an empty text on too, so assigning one replaces the old code
    // instead of being skipped.
    setter(QStringLiteral("Text"), String, false, [](HostCall &call) { self(call).SetText(call.asString(QStringLiteral("Value"))); });
    property(QStringLiteral("Text"), String, false, true);
    readOnly(QStringLiteral("Count"), Integer, false, [](HostCall &call) { call.setResult(qint64(self(call).Count())); });
    // The small tokenIndex helper is captured by copy, because the handler outlives Init.
    getter(QStringLiteral("Token"), String, true, [tokenIndex](HostCall &call) { call.setResult(self(call).GetToken(tokenIndex(call))); });
    // Writing tokenizes anew, so a text that splits into several tokens shifts the indexes behind
    // it. A loop over Count that assigns tokens has to read Count again after each change.
    setter(QStringLiteral("Token"), String, true, [tokenIndex](HostCall &call) {
        self(call).SetToken(tokenIndex(call), call.asString(QStringLiteral("Value")));
    });
    property(QStringLiteral("Token"), String, true, true);
    // Positions count characters in the text, and GetTokenIndexAtPosition is the way back from a
    // position to a token.
    readOnly(QStringLiteral("TokenPosition"), Integer, true, [tokenIndex](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenPosition(tokenIndex(call))));
    });
    readOnly(QStringLiteral("LineCount"), Integer, false, [](HostCall &call) { call.setResult(qint64(self(call).LineCount())); });
    // The helper's name speaks of tokens, but the index here is a line number starting at 1. With
    // LineCount 3, the valid lines are 1, 2 and 3.
    readOnly(QStringLiteral("Line"), String, true, [tokenIndex](HostCall &call) { call.setResult(self(call).GetLine(tokenIndex(call))); });
    // Gives a line number that can be used directly as the index of Line, since both start at 1.
    readOnly(QStringLiteral("TokenLine"), Integer, true, [tokenIndex](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenLine(tokenIndex(call))));
    });
    readOnly(QStringLiteral("TokenColumn"), Integer, true, [tokenIndex](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenColumn(tokenIndex(call))));
    });
    // The enumeration is returned as its integer under the declared type. The checks at the top of
    // the file keep that integer in step with the names scripts use.
    readOnly(QStringLiteral("TokenType"), TokenTypeName, true, [tokenIndex](HostCall &call) {
        call.setResult(qint64(self(call).GetTokenType(tokenIndex(call))));
    });
    // Comes after the registration so that the entries, keyed by class and member name, meet
    // members that exist. Both forms of FindEx share one entry because they share one name.
    Describe(scriptplsql::Descriptions);
}
