#pragma once

// The script outline: a tree of a script's units, routines, declaration
// sections, blocks and statements, parsed on a worker thread and mirrored
// into a model node by node, so expanded nodes and the selection survive
// edits. It also finds the entry of the caret line and focuses its node.

#include "core/plsql/plsqlparser.h"
#include "core/tasks/joinedthread.h"

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QTreeView;
class ScriptOutlineModel;

class TScriptStructureEntry
{
public:
    TScriptStructureEntry() = default;
    TScriptStructureEntry(QString txt, QString stattxt, int img, int lin, int col);
    ~TScriptStructureEntry();
    TScriptStructureEntry(const TScriptStructureEntry &) = delete;
    TScriptStructureEntry &operator=(const TScriptStructureEntry &) = delete;

    // Caption in highlight-marker text: the keyword part stands between
    // U+16B3 and U+16B6.
    QString Text;
    QString StaticText;
    int ImageIndex = -1; // 1 procedure, 2 function, 6 class, 11 property
    int Line = 0;        // 1-based
    int Column = 0;
    std::vector<std::unique_ptr<TScriptStructureEntry>> Entries;

    bool ShowMinimized() const { return ImageIndex == 1 || ImageIndex == 2; }
    TScriptStructureEntry *parent() const { return m_parent; }
    int indexOf(const TScriptStructureEntry *child) const;

    TScriptStructureEntry *AddNode(const QString &name, const QString &stattext, int img, int lin, int col);
    // A copy of src without its children, inserted at idx.
    TScriptStructureEntry *InsertNode(int idx, const TScriptStructureEntry &src);
    // Text, static text, line and column equal (case-sensitive); with
    // children also the same children in the same order.
    bool IsSame(const TScriptStructureEntry &cmp, bool withchildren) const;
    // Makes this entry and its subtree equal to src, telling the model (when
    // given) of every row inserted, removed or changed.
    void Reconcile(const TScriptStructureEntry &src, ScriptOutlineModel *model);
    // The innermost entry that starts at or before the line; this entry when
    // no child does.
    const TScriptStructureEntry *FindLine(int lin) const;

private:
    TScriptStructureEntry *m_parent = nullptr;
};

// Parses a script into the children of root. stop() is asked between tokens
// so a terminating thread leaves a long parse early.
class ScriptOutlineParser
{
public:
    explicit ScriptOutlineParser(std::function<bool()> stop = {});
    void parse(const QString &text, TScriptStructureEntry &root);

    // Blocks nested deeper than this are entered flat, so no input can
    // exhaust the stack.
    static constexpr int MaxDepth = 256;

private:
    enum Context {
        TopLevel, VarSection, FunctionBody, ProcedureBody, ConstSection, TypeSection, BeginBlock, RepeatBlock,
        CaseBlock, InterfaceSection, ImplementationSection, Record, CaseBranch, WhileStatement, ForStatement,
        TryBlock, HandlerBlock, ClassBody
    };
    struct Token
    {
        QStringView text; // into the tokenizer's text
        TPLSQLTokenType type;
        int line;
        int column;
        // Whether the token is the word, ignoring case; string contents never are.
        bool is(QLatin1StringView word) const
        {
            return type != ttStringText && text.compare(word, Qt::CaseInsensitive) == 0;
        }
    };

    void block(Context context, TScriptStructureEntry *parent, int depth);
    QString collect(QLatin1StringView stopWord);
    bool nextIs(QLatin1StringView word) const;
    const Token *tokenAt(int index) const;
    TScriptStructureEntry *entry(TScriptStructureEntry *parent, const QString &keyword, const QString &rest,
                                 int tokenIndex, int image = -1, const QString &staticText = QString());
    bool stopping() const { return m_stop && m_stop(); }

    std::function<bool()> m_stop;
    TPLSQLParser m_tokenizer{psPascal, false};
    std::vector<Token> m_tokens;
    int m_pos = 0;
};

// A model whose items are the entries of one root, which it does not own.
class ScriptOutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ScriptOutlineModel(TScriptStructureEntry *root, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // The caption as plain text; the raw caption under CaptionRole.
    QVariant data(const QModelIndex &index, int role) const override;

    static constexpr int CaptionRole = Qt::UserRole + 1;
    static constexpr int StaticTextRole = Qt::UserRole + 2;
    static constexpr int ImageIndexRole = Qt::UserRole + 3;

    TScriptStructureEntry *entryOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TScriptStructureEntry *entry) const;

    // Row changes, told by TScriptStructureEntry::Reconcile.
    void beginInsert(TScriptStructureEntry *parent, int row);
    void endInsert(TScriptStructureEntry *parent);
    void beginRemove(TScriptStructureEntry *parent, int row);
    void endRemove();
    void changed(TScriptStructureEntry *entry);

signals:
    // A node got its first child and is no routine: it opens.
    void expandRequested(const QModelIndex &index);

private:
    TScriptStructureEntry *m_root;
};

// The outline's worker. Text changes and caret moves are flags the worker
// checks every 5 ms; it processes at most once per 300 ms, fetches the text
// and applies differences through blocking calls on the main thread.
class TScriptStructureThread : public TJoinedThread
{
    Q_OBJECT

public:
    using Clock = std::function<std::uint32_t()>;

    // vtree may be null: the outline is then parsed and compared, not shown.
    explicit TScriptStructureThread(QTreeView *vtree = nullptr, Clock clock = {});
    // Stops the worker and waits for it, delivering queued calls meanwhile.
    ~TScriptStructureThread() override;

    void SetOnGetText(std::function<QString()> handler) { m_onGetText = std::move(handler); }
    void Rescan() { m_changed = true; }
    void SetCurrentLine(int lin);
    bool Enabled() const { return m_enabled; }
    // Turning it on shows at once what the last parse found.
    void SetEnabled(bool value);
    // Ends the loop and waits for it; later hand-offs do nothing.
    void stop();

    ScriptOutlineModel &model() { return *m_model; }
    const TScriptStructureEntry &currentStructure() const { return *m_currentStructure; }
    const TScriptStructureEntry *focusedEntry() const { return m_focusedEntry; }
    // Counters for tests and benchmarks: parses run, processing passes
    // finished (apply and focus included) and loop checks made.
    int parseCount() const { return m_parseCount; }
    int passCount() const { return m_passCount; }
    int checkCount() const { return m_checkCount; }

protected:
    void work() override;

private:
    bool terminating() const { return m_terminating; }
    bool parse();
    void apply();
    void focus();
    // Runs call on the main thread and waits; nothing once stopping.
    void handOff(const std::function<void()> &call);

    QString m_text;
    QPointer<QTreeView> m_view;
    Clock m_clock;
    std::atomic<bool> m_changed{false};
    std::atomic<bool> m_lineChanged{false};
    std::atomic<int> m_line{1};
    std::uint32_t m_lastProcessed = 0;
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_terminating{false};
    std::unique_ptr<TScriptStructureEntry> m_newStructure;
    std::unique_ptr<TScriptStructureEntry> m_currentStructure;
    const TScriptStructureEntry *m_focusedEntry = nullptr;
    std::function<QString()> m_onGetText;
    std::unique_ptr<ScriptOutlineModel> m_model;
    ScriptOutlineParser m_parser;
    std::mutex m_structureMutex; // parse, FindLine and the enable-time apply
    std::atomic<int> m_parseCount{0};
    std::atomic<int> m_passCount{0};
    std::atomic<int> m_checkCount{0};
};
