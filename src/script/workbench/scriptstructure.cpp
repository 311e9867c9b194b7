/*
 * Builds an outline tree from script text on a worker thread and merges it into a second tree that
 * a Qt tree view shows. A pass in work() starts from a request flag: the text is fetched on the
 * main thread, then tokenized, parsed and compared on the worker. Only a difference goes back to
 * the main thread, where Reconcile edits the shown tree and tells the model of each step. The
 * caret line is looked up after that, so it meets the updated tree. The worker holds no lock
 * during a hand-off, because the main thread may itself be waiting for the structure mutex.
 */
#include "script/workbench/scriptstructure.h"

#include "core/plsql/highlightmarkers.h"
#include "model/diff/diffengine.h"
#include "model/diff/diffitems.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QTreeView>

namespace {

// The markers let one caption carry both the highlighted keyword and the plain text after it;
// data() strips them for DisplayRole and leaves them in under CaptionRole.
QString keywordText(const QString &keyword)
{
    return QChar(HighlightMarker::Keyword) + keyword + QChar(HighlightMarker::TokenEnd);
}

// Milliseconds since the first call, cut to 32 bits. The value wraps after about 49.7 days, so two
// readings must be compared by unsigned subtraction, as work() does, and not by size.
std::uint32_t steadyTicks()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return std::uint32_t(timer.elapsed());
}

} // namespace

// --- entries ---

TScriptStructureEntry::TScriptStructureEntry(QString txt, QString stattxt, int img, int lin, int col)
    : Text(std::move(txt)), StaticText(std::move(stattxt)), ImageIndex(img), Line(lin), Column(col)
{
}

TScriptStructureEntry::~TScriptStructureEntry() = default;

// Searches by address, not by content, so children with equal captions stay distinct. Gives -1 for
// anything that is not a direct child.
int TScriptStructureEntry::indexOf(const TScriptStructureEntry *child) const
{
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i].get() == child)
            return int(i);
    return -1;
}

// The entry is held through a unique_ptr, so the returned pointer stays valid when the vector
// grows; it dies when the entry is erased or the list is cleared.
TScriptStructureEntry *TScriptStructureEntry::AddNode(const QString &name, const QString &stattext, int img, int lin,
                                                      int col)
{
    Entries.push_back(std::make_unique<TScriptStructureEntry>(name, stattext, img, lin, col));
    Entries.back()->m_parent = this;
    return Entries.back().get();
}

// An idx out of range is clamped: with 3 children, 7 appends and -2 puts the copy first. The
// children of src are left out because Reconcile adds them one at a time, each with its own row
// notice to the model.
TScriptStructureEntry *TScriptStructureEntry::InsertNode(int idx, const TScriptStructureEntry &src)
{
    auto copy = std::make_unique<TScriptStructureEntry>(src.Text, src.StaticText, src.ImageIndex, src.Line, src.Column);
    copy->m_parent = this;
    auto it = Entries.insert(Entries.begin() + std::clamp(idx, 0, int(Entries.size())), std::move(copy));
    return it->get();
}

bool TScriptStructureEntry::IsSame(const TScriptStructureEntry &cmp, bool withchildren) const
{
    if (Text != cmp.Text || StaticText != cmp.StaticText || Line != cmp.Line || Column != cmp.Column)
        return false;
    if (!withchildren)
        return true;
    // Must come before the loop, which indexes both lists with the same i.
    if (Entries.size() != cmp.Entries.size())
        return false;
    for (size_t i = 0; i < Entries.size(); ++i)
        if (!Entries[i]->IsSame(*cmp.Entries[i], true))
            return false;
    return true;
}

// Works top down: first this entry's own fields, then its child list, then each child by
// recursion. Entries that are matched keep their address, which is what the model's indexes point
// to, so the view keeps their expansion and selection.
void TScriptStructureEntry::Reconcile(const TScriptStructureEntry &src, ScriptOutlineModel *model)
{
    if (!IsSame(src, false)) {
        Text = src.Text;
        ImageIndex = src.ImageIndex;
        StaticText = src.StaticText;
        Line = src.Line;
        Column = src.Column;
        if (model)
            model->changed(this);
    }
    TDiffItemList oldItems;
    TDiffItemList newItems;
    for (const auto &child : Entries)
        oldItems.Add(child->Text, static_cast<void *>(child.get()));
    for (const auto &child : src.Entries)
        newItems.Add(child->Text, const_cast<void *>(static_cast<const void *>(child.get())));
    // Children are paired by caption alone, so a routine that only moved to another line is
    // matched and updated instead of being removed and inserted again.
    TDiff diff;
    diff.CompareItems(oldItems, newItems, true, false, 0);
    // The position in Entries as it changes, while row counts the aligned pairs. Old A, B against
    // new B, C, aligned as A/none, B/B, none/C: A is removed at 0 and i stays 0, B is reconciled
    // at 0, C is inserted at 1.
    int i = 0;
    for (int row = 0; row < oldItems.Count(); ++row) {
        const TDiffItem *oldItem = oldItems[row];
        const TDiffItem *newItem = row < newItems.Count() ? newItems[row] : nullptr;
        if (oldItem && !newItem) {
            if (model)
                model->beginRemove(this, i);
            // Destroys the whole subtree; it has to stand between beginRemove and endRemove, since
            // Qt wants the rows still present at the first call and gone at the second.
            Entries.erase(Entries.begin() + i);
            if (model)
                model->endRemove();
        } else if (!oldItem && newItem) {
            const auto &newChild = *static_cast<const TScriptStructureEntry *>(newItem->ItemObject);
            if (model)
                model->beginInsert(this, i);
            TScriptStructureEntry *copy = InsertNode(i, newChild);
            if (model) {
                // The row must be complete before a view is asked to expand its parent. The
                // expansion is requested for the first child only, so a node the user collapsed
                // later stays closed when more children arrive. The root is left out, as it has no
                // index.
                model->endInsert(this);
                if (Entries.size() == 1 && !ShowMinimized() && m_parent)
                    emit model->expandRequested(model->indexOf(this));
            }
            ++i;
            // The copy has no children yet; this call inserts them below a row the model already
            // knows.
            copy->Reconcile(newChild, model);
        } else if (oldItem && newItem) {
            Entries[size_t(i)]->Reconcile(*static_cast<const TScriptStructureEntry *>(newItem->ItemObject), model);
            ++i;
        }
    }
}

const TScriptStructureEntry *TScriptStructureEntry::FindLine(int lin) const
{
    const TScriptStructureEntry *entry = this;
    // Walked as a loop: the depth of the tree never reaches the stack.
    for (;;) {
        const TScriptStructureEntry *found = nullptr;
        for (auto it = entry->Entries.rbegin(); it != entry->Entries.rend(); ++it)
            if ((*it)->Line <= lin) {
                found = it->get();
                break;
            }
        if (!found)
            return entry;
        entry = found;
    }
}

// --- parse ---

ScriptOutlineParser::ScriptOutlineParser(std::function<bool()> stop) : m_stop(std::move(stop)) {}

// Gives null on either side of the list, so callers may look back from the first token or ahead of
// the last one without a check of their own.
const ScriptOutlineParser::Token *ScriptOutlineParser::tokenAt(int index) const
{
    return index >= 0 && index < int(m_tokens.size()) ? &m_tokens[size_t(index)] : nullptr;
}

bool ScriptOutlineParser::nextIs(QLatin1StringView word) const
{
    const Token *t = tokenAt(m_pos);
    return t && t->is(word);
}

// Runs in two steps: the tokenizer's output is reduced to the tokens that matter, each with line
// and column, then block() turns them into entries. The token texts are views into the tokenizer's
// text, so they hold only until the next SetText. When stop() answers true, root is left with a
// partial tree.
void ScriptOutlineParser::parse(const QString &text, TScriptStructureEntry &root)
{
    m_pos = 0;
    m_tokenizer.SetText(text);
    m_tokens.clear();
    m_tokens.reserve(size_t(m_tokenizer.Count()));
    static constexpr TPLSQLTokenTypes info{ttComment, ttCommentText, ttString, ttEOL, ttWhitespace};
    // Lines and columns as the tokenizer counts them: a line ends with each
    // line-end token, columns count from the character after it.
    const QStringView all(m_tokenizer.Text());
    int line = 1;
    int lineStart = 1;
    for (int i = 0; i < m_tokenizer.Count(); ++i) {
        const TPLSQLTokenType type = m_tokenizer.GetTokenType(i);
        const int position = m_tokenizer.GetTokenPosition(i);
        const int length = m_tokenizer.GetTokenLength(i);
        if (type == ttEOL) {
            ++line;
            // Token positions are 1-based. A line end at position 5 with length 2 sets lineStart
            // to 7, and a token at position 9 then gets column 9 - 7 + 1 = 3.
            lineStart = position + length;
        }
        // The test comes after the line count because line ends are themselves among the skipped
        // types.
        if (info.contains(type))
            continue;
        m_tokens.push_back(Token{all.mid(position - 1, length), type, line, position - lineStart + 1});
    }
    root.Entries.clear();
    block(TopLevel, &root, 0);
}

TScriptStructureEntry *ScriptOutlineParser::entry(TScriptStructureEntry *parent, const QString &keyword,
                                                  const QString &rest, int tokenIndex, int image,
                                                  const QString &staticText)
{
    const Token *t = tokenAt(tokenIndex);
    QString caption = keywordText(keyword);
    if (!rest.isEmpty())
        caption += QLatin1Char(' ') + rest;
    return parent->AddNode(caption, staticText, image, t ? t->line : 0, t ? t->column : 0);
}

// Joins tokens from m_pos into one text and leaves m_pos on the token that stopped it, which the
// caller must handle. Spaces are put only between tokens that are not operators or separators: i,
// :=, 1, to, 5 with := as an operator becomes "i:=1 to 5".
QString ScriptOutlineParser::collect(QLatin1StringView stopWord)
{
    const Token *next = tokenAt(m_pos);
    if (!next || next->is(QLatin1String("BEGIN")) || next->text == QLatin1String(";"))
        return {};
    QString result;
    int nesting = 0;
    bool afterOperator = false;
    bool first = true;
    while (const Token *t = tokenAt(m_pos)) {
        ++m_pos;
        const bool isOperator = t->type == ttOperator || t->type == ttSeparator || t->text == QLatin1String(";");
        if (!first && !isOperator && !afterOperator)
            result += QLatin1Char(' ');
        result += t->text;
        first = false;
        afterOperator = isOperator;
        if (t->text.startsWith(QLatin1Char('(')) || t->text.startsWith(QLatin1Char('[')))
            ++nesting;
        else if (t->text.startsWith(QLatin1Char(')')) || t->text.startsWith(QLatin1Char(']')))
            --nesting;
        const Token *after = tokenAt(m_pos);
        if (!after)
            break;
        // Stop words count only outside brackets, so the semicolons between the parameters of a
        // routine do not cut its heading short. Testing for <= 0 lets a surplus closing bracket
        // pass without blocking the stop.
        if (nesting <= 0
            && (after->is(stopWord) || after->text == QLatin1String(";") || after->is(QLatin1String("BEGIN"))))
            break;
    }
    return result.trimmed();
}

// Reads tokens until one ends the context. A keyword that belongs to an outer level is given back
// with --m_pos before the return, so the caller's loop reads it again and makes it a sibling; END
// and UNTIL are consumed instead. In declaration contexts the other tokens gather in pending until
// a semicolon turns them into an entry.
void ScriptOutlineParser::block(Context context, TScriptStructureEntry *parent, int depth)
{
    QString pending;
    int pendingStart = -1;
    const bool declarations =
        context == VarSection || context == ConstSection || context == TypeSection || context == Record;
    const auto inAny = [context](std::initializer_list<Context> contexts) {
        return std::find(contexts.begin(), contexts.end(), context) != contexts.end();
    };
    // At the depth limit nothing is opened: the entry stays a leaf and the tokens of its block are
    // read by the current loop.
    const auto open = [this, depth](Context inner, TScriptStructureEntry *e) {
        if (depth < MaxDepth)
            block(inner, e, depth + 1);
    };
    // The token the inner block read last, normally its END or UNTIL. It must be taken before
    // anything else moves m_pos.
    const auto endingToken = [this] { return std::max(0, m_pos - 1); };
    while (m_pos < int(m_tokens.size()) && !stopping()) {
        const int index = m_pos;
        // The reference stays valid through the recursion because m_tokens is not changed while
        // blocks are read.
        const Token &t = m_tokens[size_t(index)];
        ++m_pos;
        bool accumulate = true;
        if (t.is(QLatin1String("INTERFACE"))) {
            open(InterfaceSection, entry(parent, QStringLiteral("interface"), {}, index));
        } else if (t.is(QLatin1String("IMPLEMENTATION"))) {
            // Giving the word back closes the interface part first, so the two sections become
            // siblings.
            if (context == InterfaceSection) {
                --m_pos;
                return;
            }
            open(ImplementationSection, entry(parent, QStringLiteral("implementation"), {}, index));
        } else if (t.is(QLatin1String("CLASS"))) {
            // For "TFoo = class" the token before is "=" and the one before that is the name; in
            // any other form the name stays empty.
            const Token *before = tokenAt(index - 1);
            const Token *name = tokenAt(index - 2);
            const QString className =
                before && before->text == QLatin1String("=") && name ? name->text.toString() : QString();
            TScriptStructureEntry *e = parent->AddNode(keywordText(QStringLiteral("class")) + QLatin1Char(' ') + className,
                                                       {}, 6, t.line, t.column);
            open(ClassBody, e);
            pending.clear();
            accumulate = false;
        } else if (t.is(QLatin1String("PROPERTY"))) {
            if (context == ClassBody) {
                const Token *next = tokenAt(m_pos);
                entry(parent, QStringLiteral("property"), next ? next->text.toString() : QString(), index, 11);
            }
        } else if (t.is(QLatin1String("PROCEDURE")) || t.is(QLatin1String("FUNCTION"))) {
            // A routine ends an open declaration section. Ending BeginBlock as well lets the
            // outline recover when a block lacks its END.
            if (inAny({VarSection, ConstSection, TypeSection, BeginBlock})) {
                --m_pos;
                return;
            }
            const bool isFunction = t.is(QLatin1String("FUNCTION"));
            const Token *name = tokenAt(m_pos);
            if (name)
                ++m_pos;
            // Holds the parameters and, for a function, the result type; it is kept apart from the
            // caption, so Reconcile still pairs the routine after its parameters change.
            const QString staticText = collect(QLatin1String(";"));
            TScriptStructureEntry *e = entry(parent, isFunction ? QStringLiteral("function") : QStringLiteral("procedure"),
                                             name ? name->text.toString() : QString(), index, isFunction ? 2 : 1,
                                             staticText);
            if (const Token *semicolon = tokenAt(m_pos); semicolon && semicolon->text == QLatin1String(";"))
                ++m_pos;
            // Headings in an interface section or class and forward declarations have no body, so
            // they stay leaves; opening one would swallow the declarations that follow as its
            // children.
            if (!nextIs(QLatin1String("FORWARD")) && context != InterfaceSection && context != ClassBody)
                open(isFunction ? FunctionBody : ProcedureBody, e);
        } else if (t.is(QLatin1String("DECLARE")) || t.is(QLatin1String("VAR"))) {
            if (inAny({ConstSection, TypeSection})) {
                --m_pos;
                return;
            }
            open(VarSection, entry(parent, t.text.toString().toLower(), {}, index));
        } else if (t.is(QLatin1String(":"))) {
            if (context == CaseBlock) {
                // Walks back to the OF or semicolon before the label. In "case x of 1: a; 2: b;"
                // the first colon stops at "of" and gives "1:", the second stops at ";" and gives
                // "2:".
                int start = index - 1;
                while (start >= 0 && !m_tokens[size_t(start)].is(QLatin1String("OF"))
                       && m_tokens[size_t(start)].text != QLatin1String(";"))
                    --start;
                QString label;
                for (int i = start + 1; i <= index; ++i)
                    label += m_tokens[size_t(i)].text;
                open(CaseBranch, parent->AddNode(label.toLower(), {}, -1, t.line, t.column));
            }
        } else if (t.is(QLatin1String(";"))) {
            // The semicolon ends a single-statement context. Those inside a nested begin block are
            // read by that block's own loop and do not get here.
            if (inAny({CaseBranch, WhileStatement, ForStatement}))
                return;
        } else if (t.is(QLatin1String("TYPE"))) {
            if (inAny({VarSection, ConstSection})) {
                --m_pos;
                return;
            }
            // A repeated TYPE adds to the same node instead of starting a second one below it.
            if (context == TypeSection)
                open(TypeSection, parent);
            else
                open(TypeSection, entry(parent, QStringLiteral("type"), {}, index));
        } else if (t.is(QLatin1String("REPEAT"))) {
            open(RepeatBlock, entry(parent, QStringLiteral("repeat"), {}, index));
            // Saved before collect() moves on, so the "until" entry carries the position of the
            // UNTIL token and not that of its condition.
            const int ending = endingToken();
            const QString condition = collect(QLatin1String(";"));
            entry(parent, QStringLiteral("until"), condition, ending);
        } else if (t.is(QLatin1String("FOR")) || t.is(QLatin1String("WHILE"))) {
            const bool isFor = t.is(QLatin1String("FOR"));
            const QString head = collect(QLatin1String("DO"));
            open(isFor ? ForStatement : WhileStatement,
                 entry(parent, isFor ? QStringLiteral("for") : QStringLiteral("while"), head, index));
        } else if (t.is(QLatin1String("IF"))) {
            entry(parent, QStringLiteral("if"), collect(QLatin1String("THEN")), index);
        } else if (t.is(QLatin1String("ELSE"))) {
            if (nextIs(QLatin1String("IF"))) {
                ++m_pos;
                entry(parent, QStringLiteral("else if"), collect(QLatin1String("THEN")), index);
            } else {
                entry(parent, QStringLiteral("else"), {}, index);
            }
        } else if (t.is(QLatin1String("EXIT"))) {
            entry(parent, QStringLiteral("exit"), {}, index);
        } else if (t.is(QLatin1String("TRY"))) {
            open(TryBlock, entry(parent, QStringLiteral("try"), {}, index));
        } else if (t.is(QLatin1String("EXCEPT")) || t.is(QLatin1String("FINALLY"))) {
            // Ends the try part, so that "try", "except" or "finally", and the closing "end" come
            // out as siblings.
            if (context == TryBlock) {
                --m_pos;
                return;
            }
            open(HandlerBlock, entry(parent, t.text.toString().toLower(), {}, index));
            entry(parent, QStringLiteral("end"), {}, endingToken());
        } else if (t.is(QLatin1String("CONST"))) {
            if (inAny({VarSection, TypeSection})) {
                --m_pos;
                return;
            }
            if (context == ConstSection)
                open(ConstSection, parent);
            else
                open(ConstSection, entry(parent, QStringLiteral("const"), {}, index));
        } else if (t.is(QLatin1String("BEGIN"))) {
            if (inAny({VarSection, ConstSection, TypeSection})) {
                --m_pos;
                return;
            }
            open(BeginBlock, entry(parent, QStringLiteral("begin"), {}, index));
            entry(parent, QStringLiteral("end"), {}, endingToken());
            // The main block is the last part of a routine or a plain script. Returning here hands
            // the next routine back to the outer level; at top level, anything after the closing
            // END is not parsed.
            if (inAny({TopLevel, FunctionBody, ProcedureBody}))
                return;
        } else if (t.is(QLatin1String("CASE"))) {
            open(CaseBlock, entry(parent, QStringLiteral("case"), {}, index));
            entry(parent, QStringLiteral("end"), {}, endingToken());
        } else if (t.is(QLatin1String("RECORD"))) {
            // Pending holds what stood before the keyword, so "TPoint = record" gives one caption,
            // "tpoint = record", with only the last word marked.
            TScriptStructureEntry *e =
                parent->AddNode(pending + keywordText(QStringLiteral("record")), {}, -1, t.line, t.column);
            pending.clear();
            open(Record, e);
            // Steps over the token after the record's END, normally a semicolon, which would
            // otherwise become the start of the next declaration's text.
            if (m_pos < int(m_tokens.size()))
                ++m_pos;
            accumulate = false;
        } else if (t.is(QLatin1String("END")) || t.is(QLatin1String("UNTIL"))) {
            return;
        } else if (t.is(QLatin1String("FORWARD"))) {
            if (inAny({FunctionBody, ProcedureBody}))
                return;
        } else if (t.is(QLatin1String("USES"))) {
            if (inAny({VarSection, ConstSection, TypeSection})) {
                --m_pos;
                return;
            }
        }
        if (!declarations || !accumulate)
            continue;
        // The entry takes the position of the declaration's first token, not of its semicolon.
        // "Count: Integer;" gives the caption "count : integer " without the semicolon.
        if (t.text == QLatin1String(";") && !pending.trimmed().isEmpty()) {
            const Token &start = m_tokens[size_t(pendingStart)];
            parent->AddNode(pending, {}, -1, start.line, start.column);
            pending.clear();
            continue;
        }
        if (pending.isEmpty())
            pendingStart = index;
        // Lower case keeps captions uniform; string literals are left alone because their case is
        // part of the value.
        pending += t.text.startsWith(QLatin1Char('\'')) ? t.text.toString() : t.text.toString().toLower();
        pending += QLatin1Char(' ');
    }
}

// --- model ---

ScriptOutlineModel::ScriptOutlineModel(TScriptStructureEntry *root, QObject *parent)
    : QAbstractItemModel(parent), m_root(root)
{
}

// An invalid index stands for the root, following Qt's convention for the parent of top-level
// rows.
TScriptStructureEntry *ScriptOutlineModel::entryOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TScriptStructureEntry *>(index.internalPointer()) : m_root;
}

// The inverse of entryOf. The row is searched on each call, because inserts and removals shift it.
QModelIndex ScriptOutlineModel::indexOf(const TScriptStructureEntry *entry) const
{
    if (!entry || entry == m_root || !entry->parent())
        return {};
    return createIndex(entry->parent()->indexOf(entry), 0, const_cast<TScriptStructureEntry *>(entry));
}

QModelIndex ScriptOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    const TScriptStructureEntry *p = entryOf(parent);
    if (column != 0 || row < 0 || row >= int(p->Entries.size()))
        return {};
    return createIndex(row, 0, p->Entries[size_t(row)].get());
}

// A top-level entry's parent is the root, for which indexOf gives the invalid index that Qt
// expects.
QModelIndex ScriptOutlineModel::parent(const QModelIndex &child) const
{
    const TScriptStructureEntry *e = entryOf(child);
    if (!child.isValid() || !e->parent())
        return {};
    return indexOf(e->parent());
}

int ScriptOutlineModel::rowCount(const QModelIndex &parent) const
{
    return int(entryOf(parent)->Entries.size());
}

int ScriptOutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ScriptOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TScriptStructureEntry *e = entryOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return e->StaticText.isEmpty() ? HighlightMarkersToPlainText(e->Text)
                                       : HighlightMarkersToPlainText(e->Text) + QLatin1Char(' ') + e->StaticText;
    case CaptionRole: return e->Text;
    case StaticTextRole: return e->StaticText;
    case ImageIndexRole: return e->ImageIndex;
    default: return {};
    }
}

// Must be called before the entry is put into Entries, and endInsert after it; an invalid parent
// index announces a top-level row.
void ScriptOutlineModel::beginInsert(TScriptStructureEntry *parent, int row)
{
    beginInsertRows(indexOf(parent), row, row);
}

void ScriptOutlineModel::endInsert(TScriptStructureEntry *)
{
    endInsertRows();
}

void ScriptOutlineModel::beginRemove(TScriptStructureEntry *parent, int row)
{
    beginRemoveRows(indexOf(parent), row, row);
}

void ScriptOutlineModel::endRemove()
{
    endRemoveRows();
}

void ScriptOutlineModel::changed(TScriptStructureEntry *entry)
{
    // The root has no index, so a change to its own fields is not announced.
    const QModelIndex index = indexOf(entry);
    if (index.isValid())
        emit dataChanged(index, index);
}

// --- thread ---

TScriptStructureThread::TScriptStructureThread(QTreeView *vtree, Clock clock)
    : m_view(vtree), m_clock(clock ? std::move(clock) : Clock(steadyTicks)),
      m_newStructure(std::make_unique<TScriptStructureEntry>()),
      m_currentStructure(std::make_unique<TScriptStructureEntry>()),
      m_model(std::make_unique<ScriptOutlineModel>(m_currentStructure.get())),
      m_parser([this] { return terminating(); })
{
    // The connection makes the view open nodes as Reconcile fills them.
    if (m_view) {
        m_view->setModel(m_model.get());
        connect(m_model.get(), &ScriptOutlineModel::expandRequested, m_view.data(), &QTreeView::expand);
    }
}

TScriptStructureThread::~TScriptStructureThread()
{
    // The worker must be done before the members it uses are destroyed, and the view must let go
    // of the model before the model dies with this object.
    stop();
    if (m_view && m_view->model() == m_model.get())
        m_view->setModel(nullptr);
}

void TScriptStructureThread::stop()
{
    // Set before the wait, so that the loop, a running parse and queued hand-offs all see it and
    // finish early.
    m_terminating = true;
    if (!isRunning())
        return;
    // The worker may be waiting for a hand-off: keep delivering queued calls.
    QEventLoop loop;
    // Connected before isRunning() is asked again: a worker that finishes in between is caught by
    // the second test, one that finishes later by the signal. User input is held back, so no key
    // or click is handled during the wait.
    connect(this, &QThread::finished, &loop, &QEventLoop::quit);
    if (isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    join();
}

void TScriptStructureThread::SetCurrentLine(int lin)
{
    // The line is stored before the flag, so a worker that sees the flag also reads this line or a
    // newer one.
    m_line = lin;
    m_lineChanged = true;
}

// While off, the worker leaves the request flags set, so edits and caret moves made meanwhile are
// handled after it is turned on. Turning it on edits the view and so belongs on the main thread;
// the lock keeps the worker from parsing into the new tree during the apply.
void TScriptStructureThread::SetEnabled(bool value)
{
    m_enabled = value;
    if (!value)
        return;
    std::lock_guard lock(m_structureMutex);
    if (!m_newStructure->IsSame(*m_currentStructure, true))
        apply();
}

// Must be called from the worker: a blocking queued call made from the object's own thread would
// wait for itself. The wait also lets the lambda hold call by reference.
void TScriptStructureThread::handOff(const std::function<void()> &call)
{
    if (terminating())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, &call] {
            // Asked again because stop() may have been called while this was queued; the worker is
            // released without the work being done.
            if (!terminating())
                call();
        },
        Qt::BlockingQueuedConnection);
}

// True when the shown tree is out of date. The lock ends with this method, before the caller hands
// off apply().
bool TScriptStructureThread::parse()
{
    std::lock_guard lock(m_structureMutex);
    m_parser.parse(m_text, *m_newStructure);
    ++m_parseCount;
    return !m_newStructure->IsSame(*m_currentStructure, true);
}

// Painting is held back until the merge is complete. The former setting is restored, also on an
// exception, so a view whose updates were already off stays that way.
void TScriptStructureThread::apply()
{
    if (terminating() || !m_view)
        return;
    const bool updates = m_view->updatesEnabled();
    m_view->setUpdatesEnabled(false);
    try {
        m_currentStructure->Reconcile(*m_newStructure, m_model.get());
    } catch (...) {
        m_view->setUpdatesEnabled(updates);
        throw;
    }
    m_view->setUpdatesEnabled(updates);
}

void TScriptStructureThread::focus()
{
    if (terminating() || !m_view || !m_focusedEntry)
        return;
    // The root gives an invalid index, so a caret above the first entry leaves the selection as it
    // was.
    QModelIndex index = m_model->indexOf(m_focusedEntry);
    if (!index.isValid())
        return;
    // The nearest ancestor that shows, when a collapsed one hides the node.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        if (!m_view->isExpanded(up))
            index = up;
    m_view->selectionModel()->clearSelection();
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select);
}

void TScriptStructureThread::work()
{
    while (!terminating()) {
        ++m_checkCount;
        // The clock is read only when a request waits. Unsigned subtraction survives the wrap:
        // last 4294967200 and now 250 give 346, which is over 300. Requests made during the gap
        // stay as set flags and merge into one pass.
        if (!m_enabled || !(m_changed || m_lineChanged) || std::uint32_t(m_clock() - m_lastProcessed) <= 300) {
            QThread::msleep(5);
            continue;
        }
        m_lastProcessed = m_clock();
        try {
            // The flag is cleared before the text is fetched, so an edit that comes after the
            // fetch sets it again and gets its own pass.
            if (m_changed.exchange(false)) {
                if (m_onGetText)
                    handOff([this] {
                        // Cleared once more on the main thread right before the read: this text
                        // already holds the edits reported since the exchange, and a second parse
                        // for them would find nothing new.
                        m_changed = false;
                        m_text = m_onGetText();
                    });
                if (!terminating() && parse())
                    handOff([this] { apply(); });
            }
            if (!terminating() && m_lineChanged.exchange(false)) {
                {
                    // Keeps an apply started by SetEnabled from changing the tree during the
                    // search. The inner scope frees the mutex before focus() is handed off;
                    // holding it would deadlock with a main thread waiting in SetEnabled.
                    std::lock_guard lock(m_structureMutex);
                    m_focusedEntry = m_currentStructure->FindLine(m_line);
                }
                if (m_focusedEntry && !terminating())
                    handOff([this] { focus(); });
            }
        } catch (...) {
            // A failed pass leaves the view as it was; the next request starts anew.
        }
        // Stands after the catch, so failed passes are counted too.
        ++m_passCount;
    }
}
