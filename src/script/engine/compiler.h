#pragma once

// Parses a script and checks it in one pass into the checked tree: every name
// is resolved to a slot, a routine or a type while the tree is built.

#include "script/engine/engine.h"
#include "script/engine/lexer.h"
#include "script/engine/nodes.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

namespace script {

// How deep statements, expressions and routines may nest: deeper input is a
// compile error rather than a native stack overflow.
constexpr int maxNestingDepth = 200;

// A property on the left of ":=": the write is built by the assignment.
struct PropertyRefExpr : Expr
{
    ExprPtr object;
    const PropertyInfo *property = nullptr;
    std::vector<ExprPtr> indexes;
};

struct Symbol
{
    enum class Kind { Variable, Constant, TypeName, Routines };
    Kind kind = Kind::Variable;
    QString name;
    const Type *type = nullptr;
    int level = 0;
    int slot = 0;
    bool byRef = false;
    bool readOnly = false;
    Value value; // constants
    std::vector<RoutineInfo *> routines;
    bool isParam = false;
    mutable bool used = false; // named in the text after its declaration
    int line = 0;              // where it was declared
    int column = 0;
    int source = 0;
};

struct Scope
{
    QHash<QString, Symbol> names;
    ClassInfo *selfClass = nullptr; // the members of this class are in scope
    bool classOnly = false;         // a class method's body: only class methods and class variables
    bool recordMethod = false;      // a record method's body: the members of its Self are in scope
    bool isWith = false;            // a `with` statement's: the members of `withValue` are in scope
    Symbol withValue;
};

// What the compiler saw at a position, for suggestions.
struct ScopeSnapshot
{
    std::vector<Symbol> symbols; // innermost first
    const ClassInfo *selfClass = nullptr;
    bool taken = false;
};

class Compiler
{
public:
    Compiler(const ScriptEngine &engine, SourceHandler includes, SourceHandler units, Program &program,
             QList<CompileMessage> &messages);
    ~Compiler();

    // Compiles the main text; false when an error was found.
    bool compile(const QString &text);

    // Asks for the scope at a line and column of the main text.
    void watchPosition(int line, int column) { m_watchLine = line; m_watchColumn = column; }
    const ScopeSnapshot &snapshot() const { return m_snapshot; }
    const Symbol *lookupInSnapshot(const QString &key) const;
    const Type *typeByName(const QString &key) const;
    static const QStringList &keywordList();
    // The engine's own routines: name, result type ("" for a procedure), parameter types.
    struct BuiltinInfo
    {
        QString name;
        QString result;
        QStringList params;
    };
    static QList<BuiltinInfo> builtinList();

private:
    struct CompileAbort
    {
    };
    struct RoutineState
    {
        RoutineInfo *routine = nullptr; // nullptr: the main program
        int level = 0;
        int slotCount = 0;
        bool scalarFrame = true; // every cell holds an integer, float, boolean, enumeration or var reference
        std::vector<std::pair<int, const Type *>> initSlots;
        ClassInfo *selfClass = nullptr;
        int loops = 0;
    };
    struct SourceState
    {
        std::unique_ptr<Lexer> lexer;
        int index = 0;
        QString name;
        bool isUnit = false;
        bool started = false;          // a token of it was read
        bool outerInInterface = false; // m_inInterface of the text that named the unit
        Scope *privateScope = nullptr; // the names of a unit's implementation part
    };
    // A unit whose text ended; its private scope closes at the next declaration or statement.
    struct FinishedUnit
    {
        Scope *privateScope = nullptr;
        bool outerInInterface = false;
    };

    // ---- tokens
    Token fetch();
    const Token &peek(int ahead = 1);
    void advance();
    bool accept(const char *symbol);
    bool acceptWord(const char *word);
    void expect(const char *symbol);
    void expectWord(const char *word);
    QString expectIdentifier();
    void handleDirective(const Token &directive);
    QString fetchSource(const SourceHandler &handler, const QString &name, const Token &at, const QString &notFound);
    std::vector<ExprPtr> parseIndexList();
    void pushSource(const QString &name, const QString &text, bool isUnit, const Token &at);
    // Closes the private scopes of the units that ended and goes back to the part of the text that named them.
    void closeFinishedUnits();
    bool isKeyword(const QString &key) const;

    // ---- messages
    // Where a statement or declaration starts: what a failed parse of it leaves
    // open is undone back to here.
    struct RecoveryPoint
    {
        size_t scopes = 0;
        size_t states = 0;
        int depth = 0;
        int loops = 0;
        size_t pendingInits = 0;
        int blockDepth = 0;
    };
    // begin, case, try and repeat blocks the parse is in: an error inside one
    // skips to its end before the statement around it goes on.
    void openBlock() { ++m_blockDepth; }
    void closeBlock(const char *word);
    RecoveryPoint recoveryPoint();
    // After an error: back to the point and past the rest of the statement or
    // declaration (its ";", or up to a word that ends the enclosing block), so
    // the compile goes on and finds further errors. Gives up after maxErrors.
    void recover(const RecoveryPoint &point, std::initializer_list<const char *> terminators);
    static constexpr int maxErrors = 50;
    [[noreturn]] void error(const QString &text);
    [[noreturn]] void errorAt(const Token &at, const QString &text);
    void warning(const Token &at, const QString &text, CompileMessage::Kind kind = CompileMessage::Kind::Warning);
    template <class N> std::unique_ptr<N> node(const Token &at);

    // One level of nesting, left when the guard goes; too deep a nesting is an error.
    struct NestingGuard
    {
        int &depth;
        ~NestingGuard() { --depth; }
    };
    NestingGuard enterNesting();

    // ---- scopes and types
    void setUpBuiltins();
    void attachUnits();
    const Type *resolveHostType(const QString &name, const Token &at);
    Type *newType(TypeKind kind, const QString &name);
    const Type *dynArrayOf(const Type *element);
    Symbol &declare(const QString &name, Symbol::Kind kind, const Token &at);
    const Symbol *lookup(const QString &key) const;
    int allocate(const Type *type);
    void pushScope(ClassInfo *selfClass = nullptr);
    void popScope();
    // The hints for the variables of a scope that nothing uses, in text order.
    void hintUnused(const Scope &scope);
    void takeSnapshot();
    void checkWatch(const Token &t);
    QString typeName(const Type *t) const;

    // ---- declarations
    void parseTopLevel();
    // Moves the initial values of the variables just declared into the block.
    void takePendingInits(BlockStmt &block);
    bool parseDeclaration();
    void parseVarSection(bool declareKeyword);
    void parseConstSection();
    void parseTypeSection();
    const Type *parseType(const QString &name = QString());
    const Type *parseClass(const QString &name);
    void parseClassMember(ClassInfo *c, ClassInfo *parent, Visibility visibility);
    const Type *parseFieldType();
    const Type *parseRecord(const QString &name, const Token *declareAt = nullptr);
    const Type *parseSubrange(const QString &name);
    bool acceptSectionWord();
    void parseRecordMethodBody(const Type *record);
    const Type *parseInterface(const QString &name);
    void checkInterfaces(const ClassInfo *c, const Token &at);
    const Type *parseEnum(const QString &name);
    const Type *parseSet(const QString &name);
    // A set type over an enumeration or Boolean base, from its lowest to its highest value.
    const Type *setTypeOver(const Type *base, const Token &at);
    const Type *newSetType(const Type *base, qint64 low, qint64 high, const QString &name, const Token &at);
    // The set type of set constructors that take none from their context: over the
    // enumeration or Boolean their first element of such a type has, else over Char
    // when their first element is a text; nullptr when neither.
    const Type *constructorSetType(std::initializer_list<const ArrayOfConstExpr *> lists, const Token &at);
    // An element given to a set type, as the ordinal the set nodes take: a character's code for a set of Char.
    ExprPtr setElement(ExprPtr e, const Type *set, const Token &at);
    void parseRoutine();
    void parseParams(std::vector<ParamInfo> &params);
    void parseSignature(RoutineInfo *r, const QString &kind);
    void parseRoutineBody(RoutineInfo *routine, ClassInfo *cls);
    bool parseLocalDeclaration();
    void parseUses();
    RoutineInfo *newRoutine(const QString &name, const Token &at);
    ClassInfo *newClass(const QString &name, ClassInfo *parent, Type *type);

    // ---- statements
    StmtPtr parseStatement();
    std::unique_ptr<BlockStmt> parseStatementList(std::initializer_list<const char *> terminators);
    StmtPtr parseBlock();
    StmtPtr parseIf();
    StmtPtr parseWhile();
    StmtPtr parseRepeat();
    StmtPtr parseFor();
    StmtPtr parseCase();
    StmtPtr parseTry();
    StmtPtr parseRaise();
    StmtPtr parseExit(bool returnForm);
    StmtPtr parseDeclareBlock();
    StmtPtr parseSimpleStatement();
    StmtPtr makeAssignment(const Token &at, ExprPtr target, ExprPtr value);
    StmtPtr makeCompoundAssignment(const Token &at, const QString &op, ExprPtr target, ExprPtr value);
    StmtPtr parseBuiltinProcedure(const Token &at, QString key);

    // ---- expressions
    ExprPtr parseExpression();
    ExprPtr parseComparison();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePrimary();
    ExprPtr parseDesignator();
    ExprPtr parseSuffixes(ExprPtr e);
    ExprPtr parseIdentifier(const Token &at);
    ExprPtr parseMember(const Token &at, ExprPtr object, const QString &member);
    ExprPtr parseArrayLiteral(const Token &at, const Type *expected);
    ExprPtr parseValueFor(const Type *type);
    StmtPtr parseWith();
    bool hasMember(const Type *type, const QString &key) const;
    bool wantsRoutineValue(const std::vector<RoutineInfo *> &candidates) const;
    bool signatureFits(const Type *procedural, const RoutineInfo *routine) const;
    ExprPtr routineValue(const Token &at, const std::vector<RoutineInfo *> &candidates, ExprPtr object);
    ExprPtr callRoutineValue(const Token &at, ExprPtr value, bool withArguments);
    bool m_takingAddress = false;
    std::vector<std::unique_ptr<BlockStmt>> m_finalizations; // the units' finalization parts, in the order read
    const Type *m_expectedRoutine = nullptr; // the procedural type an assignment's value should have
    ExprPtr typeBound(const Token &at, const QString &key, const Type *t);
    qint64 sizeOfType(const Type *t) const;
    qint64 alignmentOfType(const Type *t) const;
    // Class references: the type `class of` a class names (one per class), a class as a value.
    const Type *classRefType(ClassInfo *cls);
    ExprPtr makeClassRefConstant(const Token &at, ClassInfo *cls);
    // A member of a class reference: ClassName, ClassParent, InheritsFrom, a class method or a constructor.
    ExprPtr parseClassRefMember(const Token &at, ExprPtr classRef, const QString &member);
    ExprPtr parseBuiltinFunction(const Token &at, const QString &key, bool *handled,
                                 std::vector<ExprPtr> *given = nullptr);
    ExprPtr foldConstant(ExprPtr e, const Token &at);
    ExprPtr makeBinary(const Token &at, const QString &op, ExprPtr left, ExprPtr right);
    ExprPtr makeVariable(const Token &at, const Symbol &symbol);
    ExprPtr makeConstant(const Token &at, const Type *type, const Value &value);
    ExprPtr makeConstantFromVariant(const Token &at, const Type *type, const QVariant &value);
    ExprPtr makeCall(const Token &at, const std::vector<RoutineInfo *> &candidates, ExprPtr object,
                     bool dispatch, const ClassInfo *constructClass, std::vector<ExprPtr> *given = nullptr);
    ExprPtr makePropertyRead(const Token &at, ExprPtr object, const PropertyInfo &property,
                             std::vector<ExprPtr> indexes);
    StmtPtr makePropertyWrite(const Token &at, ExprPtr object, const PropertyInfo &property,
                              std::vector<ExprPtr> indexes, ExprPtr value);
    std::vector<ExprPtr> parseArguments();
    ExprPtr coerce(ExprPtr e, const Type *to, const Token &at);
    bool assignableTo(const Type *to, const Type *from) const;
    int matchScore(const RoutineInfo &r, const std::vector<ExprPtr> &args) const;
    QVariant constantValue(const Expr &e);
    Value evaluateConstant(ExprPtr &e, const Token &at);
    RoutineState &state() { return *m_states.back(); }
    const Type *m_void = nullptr;
    const Type *m_replaceFlags = nullptr; // the flags of StringReplace
    const Type *m_char = nullptr;         // Char: a text of one character
    const Type *m_byte = nullptr;         // Byte: 0 to 255
    QHash<const ClassInfo *, const Type *> m_classRefTypes; // `class of` each class, made when first named
    const Type *m_floatFormat = nullptr;  // the formats of FloatToStrF

    const ScriptEngine &m_engine;
    SourceHandler m_includes;
    SourceHandler m_units;
    Program &p;
    QList<CompileMessage> &m_messages;
    std::vector<SourceState> m_sources;
    QSet<QString> m_doneUnits;
    std::vector<FinishedUnit> m_finishedUnits;
    Token m_tok;
    std::deque<Token> m_ahead;
    std::vector<std::unique_ptr<Scope>> m_scopes;
    std::vector<std::unique_ptr<RoutineState>> m_states;
    QHash<const ClassInfo *, QHash<QString, Symbol>> m_classVars; // `class var` of each class
    QHash<QString, Type *> m_forwardClasses;                     // `TName = class;` awaiting its declaration
    const Symbol *findClassVar(const ClassInfo *cls, const QString &key) const;
    std::vector<StmtPtr> m_pendingInits; // initial values of the variables just declared
    QHash<QString, const Type *> m_dynArrays;
    int m_depth = 0;
    int m_errors = 0;
    int m_blockDepth = 0;
    int m_blockDepthAtError = 0;
    bool m_inInterface = false;
    int m_watchLine = -1;
    int m_watchColumn = -1;
    ScopeSnapshot m_snapshot;
    QHash<QString, const HostBinaryOperator *> m_hostOperators; // key: op|left|right kinds
    std::vector<std::pair<const HostBinaryOperator *, std::pair<const Type *, const Type *>>> m_operatorTypes;
};

// A new node placed at a token.
template <class N> std::unique_ptr<N> Compiler::node(const Token &at)
{
    auto n = std::make_unique<N>();
    n->line = at.line;
    n->column = at.column;
    n->source = at.source;
    return n;
}

} // namespace script
