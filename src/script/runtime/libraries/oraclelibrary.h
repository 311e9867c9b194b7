#pragma once

#include "script/engine/hostbinding.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

// A database error as scripts see it: class "EOraError" with the database's
// code (12154 for an unknown alias, 1017 for a refused logon).
class EOraError : public script::HostError
{
public:
    EOraError(const QString &message, qint64 code) : script::HostError(message, QStringLiteral("EOraError"), code) {}
};

// The parts of "user/password@alias": split at the first "/" and the last "@".
struct OraConnectString
{
    QString user;
    QString password;
    QString alias;
    static OraConnectString parse(const QString &text);
};

// The ":name" markers of a statement in order of first appearance (names
// compared ignoring case), skipping literals, quoted names and comments.
QStringList OraParameterNames(const QString &sql);

class TOraQueryObject;
class TScriptApplicationModule;

// One database session on a Qt SQL connection of its own. It is made, used and
// freed on the script's thread, the only thread its connection may be used on.
class TOraSessionObject : public script::HostObject
{
public:
    TOraSessionObject();
    ~TOraSessionObject() override;
    QString hostClassName() const override { return QStringLiteral("TOraSession"); }

    void Connect(const QString &connectString);
    void Disconnect();
    bool Connected() const { return m_connected; }
    // Commit and Rollback act on a transaction the script's SQL opened; without one they do nothing.
    void Commit() { endTransaction(true); }
    void Rollback() { endTransaction(false); }
    // Runs a statement; the value of its "Result" parameter, else Null.
    QVariant ExecSQL(const QString &text, const QVariantList &params);
    QVariant ParamValue(const QString &name) const;

    // A statement's rows, read whole so the result can scroll both ways.
    struct ResultSet
    {
        QStringList fields;
        std::vector<QVariantList> rows;
    };
    ResultSet Query(const QString &text, const QVariantList &params);

    void attach(TOraQueryObject *query) { m_queries.push_back(query); }
    void detach(TOraQueryObject *query);

    // The module whose run uses the session: a halt of that run cancels the
    // statement running and halts the run inside the call. None in a bare engine run.
    void setRunModule(TScriptApplicationModule *module) { m_module = module; }

private:
    void requireConnection() const;
    void endTransaction(bool commit);
    void trackTransaction(const QString &text);

    QString m_connectionName;
    bool m_connected = false;
    bool m_inTransaction = false;
    QStringList m_paramNames;
    QVariantList m_paramValues;
    std::vector<TOraQueryObject *> m_queries;
    TScriptApplicationModule *m_module = nullptr;
};

// A query over a session. Its session may be freed first: the query then
// raises instead of touching it.
class TOraQueryObject : public script::HostObject
{
public:
    // One execution's rows and position. Field views share it, so a field
    // read after its query was dropped still sees its row; a new execution
    // marks it replaced, and the views of it raise.
    struct State
    {
        TOraSessionObject::ResultSet result;
        int row = 0;
        bool eof = true;
        bool replaced = false;
        bool sessionEnded = false;
        QVariant value(int field) const;
    };

    explicit TOraQueryObject(TOraSessionObject &session);
    ~TOraQueryObject() override;
    QString hostClassName() const override { return QStringLiteral("TOraQuery"); }

    void Exec(const QString &text, const QVariantList &params);
    int FieldIndex(const QString &name) const;
    int FieldCount() const { return int(m_state->result.fields.size()); }
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_state->eof; }
    std::shared_ptr<const State> state() const { return m_state; }
    // The session was freed: the query and the fields read from it end with it.
    void sessionGone()
    {
        m_session = nullptr;
        m_state->sessionEnded = true;
    }
    bool hasSession() const { return m_session != nullptr; }

private:
    TOraSessionObject *m_session;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The 17th library, "Oracle": sessions, queries, fields and parameters.
class TScriptFunctions_Oracle : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
