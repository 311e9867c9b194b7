/*
 * Gives scripts database sessions, queries, fields and parameters on top of Qt's SQL classes. A
 * session looks up the alias of its connect string in the TNS names and opens either a SQLite file
 * or the QOCI driver. Script statements then pass through one preparation step, which finds their
 * markers and binds the values, while a watch lets a halted run cut them short. A query copies its
 * whole result into a shared state that field objects read through, so they can tell when a new
 * execution or the end of the session has made them stale. Sessions and queries point at each
 * other and tell each other when they go. Init binds all of this to the script classes.
 */
#include "script/runtime/libraries/oraclelibrary.h"

#include "oracleapi/tns/tnsnames.h"
#include "script/engine/hostlimits.h"
#include "script/engine/nodes.h"
#include "script/engine/runtime.h"
#include "script/runtime/libraries/libraryargs.h"
#include "script/runtime/scriptmodule.h"
#include "script/runtime/scriptrunner.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include <sqlite3.h>

namespace scriptoracle {

using script::HostCall;
using script::HostFunction;
using script::Visibility;
using namespace ScriptTypeNames;

// The script type of AsDateTime and AsDate; the value itself travels as a double, the day count of
// toDateTimeValue.
const QString DateTime = QStringLiteral("tdatetime");

// Connect raises this with code 12154 both for a connect string without an alias and for an alias
// that has no description.
const QString UnknownAlias = QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified");
const QString LogonDenied = QStringLiteral("ORA-01017: invalid username/password; logon denied");

// A script Null is a valid variant holding nullptr, which differs from the invalid QVariant that
// stands for "no value". Results handed to the script use this form.
QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

// Null comes in three forms here: an invalid variant, a typed null such as the one prepare binds
// for Result, and the nullptr of nullValue.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}

// Letters are meant in the Unicode sense. Digits are left out, and scanMarkers admits them
// separately for positional markers.
bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Also asked about the character before a colon, to tell a marker from a colon inside a word.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Scans the statement's markers, named (":id") and positional (":1"); the
// text comes back with every marker spelled as at its first appearance, so
// binding by name cannot miss one written in another case. A comment comes
// back as blanks (its line ends kept), so that whoever reads the text for
// markers or quotes after this finds the same markers.
QString scanMarkers(const QString &sql, QStringList &names)
{
    // The order in which names grows matters: prepare binds the value at index i to the name at
    // index i.
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Copies the text unchanged and moves i along, so the main loop goes on right after the copied
    // part.
    const auto copyUntil = [&](qsizetype end) {
        out += QStringView(sql).sliced(i, end - i);
        i = end;
    };
    const auto copyCommentUntil = [&](qsizetype end) {
        for (; i < end; ++i)
            out += sql.at(i) == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text is skipped as a whole, so a colon inside a literal or a quoted name is
            // not taken for a marker.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    // A doubled quote belongs to the text and does not end it: 'it''s :x' is one
                    // literal, and its :x stays plain text.
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // With an unclosed quote j stops at n, and j + 1 would lie past the end; the minimum
            // keeps the copy within the text.
            copyUntil(std::min(n, j + 1));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // The line end is not part of the comment; the next pass copies it as an ordinary
            // character. A comment on the last line runs to the end of the text.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            copyCommentUntil(end < 0 ? n : end);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            copyCommentUntil(end < 0 ? n : end + 2);
        } else if (c == QLatin1Char(':') && i + 1 < n && (isIdentifierStart(sql.at(i + 1)) || sql.at(i + 1).isDigit())
                   && (i == 0 || (sql.at(i - 1) != QLatin1Char(':') && !isIdentifierChar(sql.at(i - 1))))) {
            // A colon counts as a marker only before a letter, an underscore or a digit, and not
            // after another colon or an identifier character. So ":=", "a::b" and "x:1" pass
            // through unchanged.
            qsizetype j = i + 1;
            while (j < n && isIdentifierChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // Names match in any letter case: "a = :id OR b = :ID" gives the single name "id" and
            // comes back with ":id" in both places, so one value serves both.
            const auto known = std::find_if(names.cbegin(), names.cend(),
                                            [&](const QString &k) { return k.compare(name, Qt::CaseInsensitive) == 0; });
            const QString spelling = known == names.cend() ? name : *known;
            if (known == names.cend())
                names.append(name);
            out += QLatin1Char(':') + spelling;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Days since 1899-12-30 with the time as the fraction, in local time.
double toDateTimeValue(const QDateTime &dt)
{
    // Only the date part of the epoch is used; the time of day is added as a fraction.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Only UTC values are shifted; values with another time spec keep the clock time they carry.
    const QDateTime local = dt.timeSpec() == Qt::UTC ? dt.toLocalTime() : dt;
    // Counting calendar days and adding the clock time keeps daylight saving shifts out of the
    // result. 1900-01-01 06:00 is 2 days after the epoch plus a quarter, so 2.25.
    const qint64 days = epoch.date().daysTo(local.date());
    return double(days) + double(local.time().msecsSinceStartOfDay()) / 86400000.0;
}

// Both texts go into one arg call, which replaces them in a single pass; a "%2" inside the value
// is therefore not taken for a place marker.
[[noreturn]] void conversionError(const QVariant &v, const QString &kind)
{
    throw script::HostError(QStringLiteral("'%1' is not a valid %2 value").arg(v.toString(), kind),
                            QStringLiteral("EConvertError"));
}

// Null reads as an empty string. Dates get a fixed format that does not depend on the locale, and
// milliseconds are dropped.
QString asString(const QVariant &v)
{
    if (isNull(v))
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return script::variantToString(v);
}

// Null reads as 0. Text is trimmed and read with a point as the decimal sign whatever the locale;
// text that is no number raises EConvertError instead of counting as 0.
double asFloat(const QVariant &v)
{
    if (isNull(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            conversionError(v, QStringLiteral("floating point"));
        return d;
    }
    if (v.typeId() == QMetaType::QDateTime)
        return toDateTimeValue(v.toDateTime());
    return v.toDouble();
}

// Null reads as 0. Fractions are rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 asInteger(const QVariant &v)
{
    if (isNull(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return qint64(std::llround(v.toDouble()));
    case QMetaType::QString: {
        bool ok = false;
        // The text is tried as an integer first because a double holds whole numbers exactly only
        // up to 2^53; "9007199254740993" would lose its last digit on the way through one.
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        // Text such as "2.5" or "1e3" is no integer but still a number, so it is read as a double
        // and rounded.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            conversionError(v, QStringLiteral("integer"));
        return qint64(std::llround(d));
    }
    default:
        return v.toLongLong();
    }
}

// The exact number: integral values as integers, others as floats.
QVariant asNumber(const QVariant &v)
{
    // Unlike asInteger and asFloat, this keeps Null as Null, which it can do because AsNumber is
    // declared as a variant.
    if (isNull(v))
        return nullValue();
    // Text is converted by asFloat, so text that is no number raises the same error here.
    const double d = v.typeId() == QMetaType::QString ? asFloat(v) : v.toDouble();
    // Integer types are answered from the variant itself and not from d, which may have lost
    // digits of a large value.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::ULongLong
        || v.typeId() == QMetaType::UInt)
        return QVariant(v.toLongLong());
    // The bound of 9e15 lies just below 2^53, so the conversion to an integer is exact. 2.0
    // becomes the integer 2, while 2.5 and 1e20 stay floats.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
        return QVariant(qint64(d));
    return QVariant(d);
}

// Gives the day count of toDateTimeValue. Null reads as 0, the same value as the epoch day itself.
double asDateTime(const QVariant &v)
{
    if (isNull(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return toDateTimeValue(v.toDateTime());
    case QMetaType::QDate:
        // A date without a time counts from the start of its day, which normally gives a whole
        // number.
        return toDateTimeValue(v.toDate().startOfDay());
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        // Text is tried from the fullest form to the plainest: ISO date and time, the form that
        // asString writes, a date alone, and at last a plain day count. "2.25" fails the first
        // three and reads as 2.25.
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDate::fromString(text, Qt::ISODate).startOfDay();
        if (dt.isValid())
            return toDateTimeValue(dt);
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            conversionError(v, QStringLiteral("date and time"));
        return d;
    }
    default:
        // Numbers are taken as day counts already.
        return v.toDouble();
    }
}

// Prepares the statement and binds values by position to its markers;
// returns the marker names. "Result" is bound in and out, as text when it
// got no value.
QStringList prepare(QSqlQuery &query, const QString &text, const QVariantList &params)
{
    // Filled by scanMarkers in order of first appearance. The callers read the bound values back
    // under the same spelling.
    QStringList names;
    const QString sql = scanMarkers(text, names);
    // The rewritten text is prepared, not the given one, since the spelling of its markers agrees
    // with names.
    if (!query.prepare(sql))
        throw EOraError(query.lastError().text(), query.lastError().nativeErrorCode().toLongLong());
    // Values go by the order in which markers first appear, not by the number in a positional
    // marker: "a = :2 AND b = :1" with the values 10 and 20 binds 10 to :2 and 20 to :1. A
    // repeated marker takes one value.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool isResult = names.at(i).compare(QStringLiteral("Result"), Qt::CaseInsensitive) == 0;
        QVariant value;
        // Markers without a value are bound as null, and values beyond the last marker are
        // ignored.
        if (i < params.size()) {
            const QVariant &given = params.at(i);
            // Both kinds of null become an invalid variant, and integers of whatever width become
            // 64-bit before they reach the driver.
            value = isNull(given) ? QVariant() : (IsIntegerVariant(given) ? QVariant(given.toLongLong()) : given);
        }
        // The null is typed so that the value coming back has a type to be stored as.
        if (isResult && !value.isValid())
            value = QVariant(QMetaType(QMetaType::QString));
        query.bindValue(QLatin1Char(':') + names.at(i), value, isResult ? QSql::InOut : QSql::In);
    }
    return names;
}

// Qt keeps connections by name for the whole process, so each session needs a name of its own. The
// counter is atomic so that sessions made on different threads cannot draw the same number.
std::atomic<quint64> connectionCounter{0};

// While a statement of a session runs: a halt of the run (its Stop, a stop
// signal) interrupts it on the database, so that the run does not wait for a
// long query's end; the statement then halts the run inside the call.
class StatementHaltWatch
{
public:
    // Without a module there is no run to watch; the object then does nothing and halted() answers
    // false.
    StatementHaltWatch(TScriptApplicationModule *module, const QSqlDatabase &db) : m_module(module)
    {
        if (!m_module)
            return;
        // The driver's handle is a variant, and its type name must be checked before the cast.
        // With QOCI it is no sqlite3 pointer, so neither the listener nor the progress check is
        // set up.
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        sqlite3 *connection = nullptr;
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            connection = *static_cast<sqlite3 *const *>(handle.constData());
        if (connection) {
            m_connection = connection;
            // Called on the halting thread; sqlite3_interrupt may be called from any thread.
            m_listener.SetOnScriptEvent([connection](TScriptApplicationModule *, TScriptEvent event) {
                if (event == sceHalting)
                    sqlite3_interrupt(connection);
            });
            // Attached only after the handler is set, so that no event arrives at a listener
            // without one.
            m_listener.SetScriptModule(module);
            // An interrupt reaches only statements running at that moment: a halt that
            // comes before the statement starts is seen by the database's progress
            // check, which asks every few thousand steps whether the run was halted.
            sqlite3_progress_handler(connection, ProgressSteps, &StatementHaltWatch::stopsWhenHalted, this);
        }
    }
    // The progress handler holds the address of this object, so a copy would clear the handler of
    // the original when it is destroyed.
    StatementHaltWatch(const StatementHaltWatch &) = delete;
    StatementHaltWatch &operator=(const StatementHaltWatch &) = delete;
    ~StatementHaltWatch()
    {
        // Both links are cut before the object goes: the listener would otherwise still interrupt
        // the connection, and the progress handler would call into a destroyed watch. SQLite keeps
        // one progress handler per connection, so two watches must not overlap on the same one.
        m_listener.SetScriptModule(nullptr);
        if (m_connection)
            sqlite3_progress_handler(m_connection, 0, nullptr, nullptr);
    }

    // Asked from the progress check while a statement runs, and again by haltIfHalted when it has
    // ended. A module without a runner counts as not halted.
    bool halted() const
    {
        const TScriptRunner *runner = m_module ? m_module->ScriptRunner() : nullptr;
        return runner && runner->GotTerminated();
    }
    // Halts the run when it was halted: a statement cut short is no error of the script's.
    void haltIfHalted() const
    {
        // Callers ask this before they turn a driver error into EOraError, since an interrupted
        // statement also reports an error.
        if (halted())
            throw script::HaltSignal{};
    }

private:
    // The approximate number of SQLite virtual machine steps between two checks. A smaller number
    // notices a halt sooner but asks more often.
    static constexpr int ProgressSteps = 4096;
    // A non-zero answer ends the running statement as an interrupt does.
    static int stopsWhenHalted(void *watch) { return static_cast<const StatementHaltWatch *>(watch)->halted() ? 1 : 0; }

    TScriptApplicationModule *m_module;
    TScriptListener m_listener;
    // Stays null for other drivers, which tells the destructor that there is no handler to remove.
    sqlite3 *m_connection = nullptr;
};

} // namespace scriptoracle


// Splits "user/password@alias". Missing parts stay empty, and an empty alias later makes Connect
// fail with the unknown alias error.
OraConnectString OraConnectString::parse(const QString &text)
{
    OraConnectString result;
    QString rest = text;
    // The last "@" separates the alias, so a password may contain one: "u/p@w@db" gives user u,
    // password p@w and alias db.
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        result.alias = rest.mid(at + 1).trimmed();
        rest.truncate(at);
    }
    // The first slash ends the user name, so further slashes belong to the password. The password
    // is not trimmed, since blanks may be part of it.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    result.user = (slash < 0 ? rest : rest.left(slash)).trimmed();
    if (slash >= 0)
        result.password = rest.mid(slash + 1);
    return result;
}

// Uses the same scan as prepare, so the names come in the order in which values will be bound. The
// rewritten text is dropped.
QStringList OraParameterNames(const QString &sql)
{
    QStringList names;
    scriptoracle::scanMarkers(sql, names);
    return names;
}

// ---- session

TOraSessionObject::TOraSessionObject()
    : m_connectionName(QStringLiteral("quelvar-ora-%1").arg(++scriptoracle::connectionCounter))
{
}

// Queries keep a plain pointer to the session, so they are told before it goes. sessionGone must
// not call detach, which would change the list while this loop walks it.
TOraSessionObject::~TOraSessionObject()
{
    for (TOraQueryObject *query : m_queries)
        query->sessionGone();
    Disconnect();
}

// Called by a query's destructor while the session still lives, so that the session does not later
// notify a destroyed query.
void TOraSessionObject::detach(TOraQueryObject *query)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), query), m_queries.end());
}

// May be called at any time, also without a connection, when it only resets the flags. Connect
// relies on this at its start and after a failure.
void TOraSessionObject::Disconnect()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            // The argument false keeps Qt from opening the connection just to close it. The inner
            // block ends the handle's life before removeDatabase, which warns about a connection
            // still in use otherwise.
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_connected = false;
    m_inTransaction = false;
}

void TOraSessionObject::Connect(const QString &connectString)
{
    // The old connection goes first, so a failed Connect leaves the session disconnected and not
    // on its former database.
    Disconnect();
    const OraConnectString parts = OraConnectString::parse(connectString);
    const std::optional<QString> description = parts.alias.isEmpty() ? std::nullopt : TNSAliasDescription(parts.alias);
    if (!description)
        throw EOraError(scriptoracle::UnknownAlias, 12154);
    // This entry in the alias's description chooses the driver: with a file the session runs on
    // SQLite, without one on QOCI.
    QString file = TNSDescriptionValue(*description, QStringLiteral("SQLITE_FILE"));
    QString error;
    qint64 code = 0;
    {
        // The handle lives in its own block, so it is gone before Disconnect removes the
        // connection on failure. Errors found while it is open are noted in error and code and
        // raised afterwards.
        QSqlDatabase db;
        if (!file.isEmpty()) {
            // A relative path counts from the directory of the TNS names file, not from the
            // working directory: "data/x.db" beside /etc/ora/tnsnames.ora means
            // /etc/ora/data/x.db.
            if (QFileInfo(file).isRelative())
                file = QFileInfo(GetTNSFileName()).absoluteDir().filePath(file);
            // SQLite would create a missing file on opening, so a wrong path is caught here,
            // before a connection is added.
            if (!QFileInfo::exists(file))
                throw EOraError(QStringLiteral("ORA-12541: TNS:no listener"), 12541);
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
            db.setDatabaseName(file);
            // Lets a statement wait up to ten seconds for a lock held by another connection before
            // it fails as busy.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                // A logon check takes place only where the database has a table named users, in
                // whatever letter case.
                const QStringList tables = db.tables();
                const bool hasUsers = std::any_of(tables.cbegin(), tables.cend(), [](const QString &t) {
                    return t.compare(QStringLiteral("users"), Qt::CaseInsensitive) == 0;
                });
                if (hasUsers) {
                    QSqlQuery check(db);
                    // The user name matches in either letter case, while the password is compared
                    // exactly.
                    check.prepare(QStringLiteral("SELECT password FROM users WHERE upper(name) = upper(?)"));
                    check.addBindValue(parts.user);
                    // A lookup that fails to run counts as a user not found, so it ends in the
                    // same logon error as a wrong password.
                    const bool found = check.exec() && check.next();
                    if (!found || check.value(0).toString() != parts.password) {
                        error = scriptoracle::LogonDenied;
                        code = 1017;
                    }
                }
            }
        } else if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
            // The driver gets the alias itself and resolves it on its own; the description served
            // only to check that the alias is known and to look for a file.
            db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), m_connectionName);
            db.setDatabaseName(parts.alias);
            db.setUserName(parts.user);
            db.setPassword(parts.password);
            if (!db.open()) {
                error = db.lastError().text();
                code = db.lastError().nativeErrorCode().toLongLong();
            }
        } else {
            throw EOraError(QStringLiteral("No Oracle database driver (QOCI) is installed"), 0);
        }
    }
    // A non-empty error marks a failure after the connection was added. Disconnect removes it, so
    // that its name is free for the next attempt.
    if (!error.isEmpty()) {
        Disconnect();
        // The driver's text never holds the connect string, so the password
        // stays out of every message and log.
        throw EOraError(error, code);
    }
    // Set only when opening and the logon check have succeeded, so requireConnection stops
    // statements on a session that got halfway.
    m_connected = true;
}

// Reads the session's own flag and does not ask the driver; a connection lost in the meantime
// shows up as an error of the statement.
void TOraSessionObject::requireConnection() const
{
    if (!m_connected)
        throw EOraError(QStringLiteral("Session is not connected"), 0);
}

// Called after a statement has succeeded. The flag it keeps decides whether endTransaction has
// anything to do.
void TOraSessionObject::trackTransaction(const QString &text)
{
    // The pattern must match the whole text, so "BEGIN" or "BEGIN IMMEDIATE;" opens a transaction,
    // but a block such as "BEGIN p; END;" does not.
    static const QRegularExpression opens(
        QStringLiteral("^\\s*(BEGIN(\\s+(DEFERRED|IMMEDIATE|EXCLUSIVE))?(\\s+TRANSACTION)?|START\\s+TRANSACTION|SET\\s+TRANSACTION.*|SAVEPOINT\\s+\\w+)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Also matched as a whole: "COMMIT WORK;" closes the transaction, while "ROLLBACK TO sp"
    // leaves it open. Statements that fit neither pattern leave the flag as it was.
    static const QRegularExpression closes(QStringLiteral("^\\s*(COMMIT|END|ROLLBACK)(\\s+(TRANSACTION|WORK))?\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (opens.match(text).hasMatch())
        m_inTransaction = true;
    else if (closes.match(text).hasMatch())
        m_inTransaction = false;
}

// Commits or rolls back according to commit. Without an open transaction it returns quietly, but
// without a connection it raises an error.
void TOraSessionObject::endTransaction(bool commit)
{
    requireConnection();
    if (!m_inTransaction)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // On failure the exception leaves m_inTransaction set, so the script can try again or roll
    // back.
    if (!(commit ? db.commit() : db.rollback()))
        throw EOraError(db.lastError().text(), db.lastError().nativeErrorCode().toLongLong());
    m_inTransaction = false;
}

QVariant TOraSessionObject::ExecSQL(const QString &text, const QVariantList &params)
{
    requireConnection();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Declared before the query, so it is destroyed after it and covers the statement's whole
    // life.
    const scriptoracle::StatementHaltWatch watch(m_module, db);
    QSqlQuery query(db);
    const QStringList names = scriptoracle::prepare(query, text, params);
    if (!query.exec()) {
        watch.haltIfHalted();
        throw EOraError(query.lastError().text(), query.lastError().nativeErrorCode().toLongLong());
    }
    trackTransaction(text);
    // Stored only after success: when a statement fails, ParamValue still answers for the last one
    // that ran.
    m_paramNames = names;
    m_paramValues.clear();
    QVariant result = scriptoracle::nullValue();
    for (const QString &name : names) {
        // Read after the execution, because a Result bound in and out holds its new value only
        // then. The other parameters give back what was bound.
        const QVariant value = query.boundValue(QLatin1Char(':') + name);
        m_paramValues.append(value);
        if (name.compare(QStringLiteral("Result"), Qt::CaseInsensitive) == 0)
            result = scriptoracle::isNull(value) ? scriptoracle::nullValue() : value;
    }
    // Null when the text has no Result marker or the marker came back empty.
    return result;
}

// The name is given without its colon and matches in either letter case. At most one entry can
// match, since scanMarkers keeps one spelling per name.
QVariant TOraSessionObject::ParamValue(const QString &name) const
{
    for (qsizetype i = 0; i < m_paramNames.size(); ++i) {
        if (m_paramNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return m_paramValues.value(i);
    }
    throw script::HostError(QStringLiteral("Parameter '%1' not found").arg(name));
}

// Runs the statement and copies all its rows, so the result does not depend on the driver's cursor
// afterwards. The parameters kept by ExecSQL are left alone, and ParamValue goes on answering for
// that statement.
TOraSessionObject::ResultSet TOraSessionObject::Query(const QString &text, const QVariantList &params)
{
    requireConnection();
    ResultSet result;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const scriptoracle::StatementHaltWatch watch(m_module, db);
    QSqlQuery query(db);
    // Must be set before the statement runs. Rows are read once from first to last, so the driver
    // need not keep them for moving back.
    query.setForwardOnly(true);
    scriptoracle::prepare(query, text, params);
    if (!query.exec()) {
        watch.haltIfHalted();
        throw EOraError(query.lastError().text(), query.lastError().nativeErrorCode().toLongLong());
    }
    trackTransaction(text);
    // Taken from the executed statement and not from a row, so the field names are there even when
    // no row comes back.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.fields.append(record.fieldName(i));
    // The rows are held whole: as many as an array of the host may hold, their
    // cells counted as elements, checked before each row is taken.
    const qint64 cellsPerRow = std::max(1, record.count());
    while (query.next()) {
        // Asks for the size including the coming row: with 3 columns and 9 rows held, it asks for
        // (9 + 1) * 3 = 30. A result without columns counts one cell per row.
        script::RequireHeldElements((qint64(result.rows.size()) + 1) * cellsPerRow);
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(query.value(i));
        result.rows.push_back(std::move(row));
    }
    // A fetch cut short by a halt ends the run, not the script's loop over rows.
    watch.haltIfHalted();
    // next() answers false both at the end of the rows and on a failed fetch; only the error tells
    // them apart.
    if (query.lastError().isValid())
        throw EOraError(query.lastError().text(), query.lastError().nativeErrorCode().toLongLong());
    return result;
}

// ---- query

TOraQueryObject::TOraQueryObject(TOraSessionObject &session) : m_session(&session)
{
    // Registers with the session, whose destructor then reaches this query.
    session.attach(this);
}

// The session may have gone first, and then there is no list left to leave.
TOraQueryObject::~TOraQueryObject()
{
    if (m_session)
        m_session->detach(this);
}

void TOraQueryObject::Exec(const QString &text, const QVariantList &params)
{
    if (!m_session)
        throw EOraError(QStringLiteral("Session is not defined"), 0);
    // Field objects share the old state, so the mark must be set before this query lets go of it;
    // they then raise an error instead of showing rows of the former result.
    m_state->replaced = true;
    // The new state is in place before the statement runs, so a failing statement leaves no rows
    // of the former result behind.
    m_state = std::make_shared<State>();
    m_state->result = m_session->Query(text, params);
    // An empty result is at its end at once, so a loop that runs until EOF does not read a row.
    m_state->eof = m_state->result.rows.empty();
}

// Matches in either letter case; where two fields share a name, the first one is found.
int TOraQueryObject::FieldIndex(const QString &name) const
{
    const QStringList &fields = m_state->result.fields;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    throw script::HostError(QStringLiteral("Field '%1' not found").arg(name));
}

void TOraQueryObject::First()
{
    m_state->row = 0;
    m_state->eof = m_state->result.rows.empty();
}

// EOF stays false on the last row, since only Next past it sets the flag. With no rows the maximum
// keeps the row at 0 instead of -1.
void TOraQueryObject::Last()
{
    m_state->row = std::max(0, int(m_state->result.rows.size()) - 1);
    m_state->eof = m_state->result.rows.empty();
}

// On the last row the position stays and only EOF changes: with 2 rows the first call moves from
// row 0 to 1, the second sets EOF. Fields still read the last row then.
void TOraQueryObject::Next()
{
    if (m_state->row + 1 < int(m_state->result.rows.size()))
        ++m_state->row;
    else
        m_state->eof = true;
}

// On the first row the position stays. After Next has set EOF the position is still the last row,
// so with 3 rows Prior goes from row 2 to row 1 and clears EOF.
void TOraQueryObject::Prior()
{
    if (m_state->row > 0)
        --m_state->row;
    m_state->eof = m_state->result.rows.empty();
}

// With no rows the position is 0 and so not below the size, which gives Null instead of an access
// past the end.
QVariant TOraQueryObject::State::value(int field) const
{
    if (row >= int(result.rows.size()))
        return scriptoracle::nullValue();
    return result.rows[std::size_t(row)].value(field);
}

// ---- views

namespace scriptoracle {

// A field of a query's current row, read at each access.
class TOraFieldView : public script::HostObject
{
public:
    TOraFieldView(std::shared_ptr<const TOraQueryObject::State> state, int index)
        : m_state(std::move(state)), m_index(index)
    {
    }
    QString hostClassName() const override { return QStringLiteral("TOraField"); }
    // Both marks are checked before the read: the shared state keeps the old rows in memory, and
    // they would otherwise be returned as if current.
    QVariant value() const
    {
        if (m_state->replaced)
            throw script::HostError(QStringLiteral("Field is no longer valid: its query was executed again"));
        if (m_state->sessionEnded)
            throw script::HostError(QStringLiteral("Field is no longer valid: its session was freed"));
        return m_state->value(m_index);
    }

private:
    // Shared with the query and not copied, so the view follows First, Next and the other moves,
    // and the rows outlive the query object while a view is held.
    std::shared_ptr<const TOraQueryObject::State> m_state;
    int m_index;
};

// A parameter of the last statement a session ran, with the value it had then.
class TOraParamView : public script::HostObject
{
public:
    // Holds the value itself, so a later statement of the session does not change it.
    explicit TOraParamView(QVariant value) : m_value(std::move(value)) {}
    QString hostClassName() const override { return QStringLiteral("TOraParam"); }
    QVariant value() const { return m_value; }

private:
    QVariant m_value;
};

TOraSessionObject &session(const HostCall &call)
{
    return call.self<TOraSessionObject>();
}

// Checks for the session first, so even a move or an EOF check raises an error once the session is
// gone, although the rows are still held.
TOraQueryObject &query(const HostCall &call)
{
    TOraQueryObject &q = call.self<TOraQueryObject>();
    if (!q.hasSession())
        throw EOraError(QStringLiteral("Session is not defined"), 0);
    return q;
}

} // namespace scriptoracle

namespace scriptoracle {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"TOraSession", "A connection to an Oracle database, to run statements and queries in its transaction."},
    {"TOraSession.Create", "Makes a session and, with a ConnectString (user/password@database), connects it."},
    {"TOraSession.Connect", "Connects the session with the connect string connstring."},
    {"TOraSession.Disconnect", "Closes the connection."},
    {"TOraSession.Commit", "Commits the session's transaction."},
    {"TOraSession.Rollback", "Rolls the session's transaction back."},
    {"TOraSession.ExecSQLP", "Runs the statement Text with the values Params bound to its :name markers in order; returns the value of :Result, else Null."},
    {"TOraSession.ExecSQL", "Runs the statement Text; returns the value of a :Result marker, else Null."},
    {"TOraSession.ExecQuery", "Runs the query Text and returns a new query object at its first row."},
    {"TOraSession.ExecQueryP", "Runs the query Text with the values Params bound to its :name markers and returns a new query object."},
    {"TOraSession.ParamByName", "The parameter Name of the statement ExecSQL or ExecSQLP ran last, to read its value."},
    {"TOraQuery", "A query of a session and its result rows, read one row at a time."},
    {"TOraQuery.Create", "Makes a query over the session os."},
    {"TOraQuery.ExecQuery", "Runs the query Text, replacing the one before."},
    {"TOraQuery.ExecQueryP", "Runs the query Text with the values Params bound to its :name markers, replacing the one before."},
    {"TOraQuery.FieldByName", "The field Name of the current row."},
    {"TOraQuery.First", "Moves to the first row."},
    {"TOraQuery.Last", "Moves to the last row."},
    {"TOraQuery.Next", "Moves to the next row."},
    {"TOraQuery.Prior", "Moves to the previous row."},
    {"TOraQuery.EOF", "Whether Next went past the last row, or the result has no rows."},
    {"TOraQuery.FieldCount", "The number of fields of the result."},
    {"TOraQuery.Field", "The field at Index, counted from 0."},
    {"TOraField", "A field of the current row of a query."},
    {"TOraParam", "A parameter of the statement a session ran last."},
    {"TOraField.AsString", "The value as text."},
    {"TOraField.AsInteger", "The value as an integer."},
    {"TOraField.AsNumber", "The value as a number: an integer when it is whole, else a floating-point number (2.5 stays 2.5)."},
    {"TOraField.AsDateTime", "The value as a date and time."},
    {"TOraField.AsDate", "The value as a date and time (as AsDateTime)."},
    {"TOraField.AsFloat", "The value as a floating-point number."},
    {"TOraField.IsNull", "Whether the value is null."},
    {"TOraParam.AsString", "The value as text."},
    {"TOraParam.AsInteger", "The value as an integer."},
    {"TOraParam.AsNumber", "The value as a number: an integer when it is whole, else a floating-point number (2.5 stays 2.5)."},
    {"TOraParam.AsDateTime", "The value as a date and time."},
    {"TOraParam.AsDate", "The value as a date and time (as AsDateTime)."},
    {"TOraParam.AsFloat", "The value as a floating-point number."},
    {"TOraParam.IsNull", "Whether the value is null."},
};

} // namespace scriptoracle

void TScriptFunctions_Oracle::Init()
{
    using namespace scriptoracle;
    SetScriptUnitName(QStringLiteral("Oracle"));
    const QString text = QStringLiteral("Text");
    const QString paramsName = QStringLiteral("Params");
    // The name is captured by copy because the handlers that use this run after Init has returned.
    const auto arrayArg = [paramsName](const HostCall &call) { return ConvertArrayOfConstParam(call, paramsName); };

    script::HostClass &sessionClass = ScriptUnit().hostClass(QStringLiteral("TOraSession"));
    script::HostClass &queryClass = ScriptUnit().hostClass(QStringLiteral("TOraQuery"));
    script::HostClass &fieldClass = ScriptUnit().hostClass(QStringLiteral("TOraField"));
    script::HostClass &paramClass = ScriptUnit().hostClass(QStringLiteral("TOraParam"));

    HostFunction &create = ExposeConstructor(sessionClass, QStringLiteral("Create"), [](HostCall &call) {
        // Held by a unique_ptr until setConstructed, so a Connect that throws frees the new
        // session.
        auto created = std::make_unique<TOraSessionObject>();
        // Ties the session to the run that creates it, which is what lets a halt of that run reach
        // its statements.
        created->setRunModule(call.context<TScriptApplicationModule>());
        const QString connectString = call.asString(QStringLiteral("ConnectString"));
        // Without a connect string the session is made unconnected, and its statements raise an
        // error until Connect is called.
        if (!connectString.isEmpty())
            created->Connect(connectString);
        call.setConstructed(std::move(created));
    });
    ExposeParam(create, QStringLiteral("ConnectString"), String, QString());
    // The body is empty because the C++ destructor does the work: it notifies the queries and
    // disconnects.
    ExposeDestructor(sessionClass, QStringLiteral("Destroy"), [](HostCall &) {});
    AddParams(ExposeMethod(sessionClass, QStringLiteral("Connect"), [](HostCall &call) {
        session(call).Connect(call.asString(QStringLiteral("connstring")));
    }, Visibility::Public), {{QStringLiteral("connstring"), String}});
    ExposeMethod(sessionClass, QStringLiteral("Disconnect"), [](HostCall &call) { session(call).Disconnect(); }, Visibility::Public);
    ExposeMethod(sessionClass, QStringLiteral("Commit"), [](HostCall &call) { session(call).Commit(); }, Visibility::Public);
    ExposeMethod(sessionClass, QStringLiteral("Rollback"), [](HostCall &call) { session(call).Rollback(); }, Visibility::Public);
    AddParams(ExposeMethod(sessionClass, QStringLiteral("ExecSQLP"), Variant, [text, arrayArg](HostCall &call) {
        call.setResult(session(call).ExecSQL(call.asString(text), arrayArg(call)));
    }, Visibility::Public), {{text, String}, {paramsName, ArrayOfConst}});
    AddParams(ExposeMethod(sessionClass, QStringLiteral("ExecSQL"), Variant, [text](HostCall &call) {
        call.setResult(session(call).ExecSQL(call.asString(text), {}));
    }, Visibility::Public), {{text, String}});
    // Shared by ExecQuery and ExecQueryP. The statement runs before the object is handed to the
    // script, so on an error the new query is freed and the script gets none.
    const auto newQuery = [](HostCall &call, const QString &sql, const QVariantList &values) {
        auto created = std::make_unique<TOraQueryObject>(session(call));
        created->Exec(sql, values);
        call.setResultObject(call.wrapOwned(std::move(created)));
    };
    AddParams(ExposeMethod(sessionClass, QStringLiteral("ExecQuery"), QStringLiteral("TOraQuery"), [text, newQuery](HostCall &call) {
        newQuery(call, call.asString(text), {});
    }, Visibility::Public), {{text, String}});
    AddParams(ExposeMethod(sessionClass, QStringLiteral("ExecQueryP"), QStringLiteral("TOraQuery"), [text, arrayArg, newQuery](HostCall &call) {
        newQuery(call, call.asString(text), arrayArg(call));
    }, Visibility::Public), {{text, String}, {paramsName, ArrayOfConst}});
    AddParams(ExposeMethod(sessionClass, QStringLiteral("ParamByName"), QStringLiteral("TOraParam"), [](HostCall &call) {
        // An unknown name raises its error here, before a view is made.
        const QVariant value = session(call).ParamValue(call.asString(QStringLiteral("Name")));
        call.setResultObject(call.wrapOwned(std::make_unique<TOraParamView>(value)));
    }, Visibility::Public), {{QStringLiteral("Name"), String}});

    HostFunction &queryCreate = ExposeConstructor(queryClass, QStringLiteral("Create"), [](HostCall &call) {
        // The cast gives null both for a missing object and for one of another class, so both
        // cases raise the same error.
        auto *owner = dynamic_cast<TOraSessionObject *>(call.asHostObject(QStringLiteral("os")));
        if (!owner)
            throw EOraError(QStringLiteral("Session is not defined"), 0);
        call.setConstructed(std::make_unique<TOraQueryObject>(*owner));
    });
    ExposeParam(queryCreate, QStringLiteral("os"), QStringLiteral("TOraSession"));
    ExposeDestructor(queryClass, QStringLiteral("Destroy"), [](HostCall &) {});
    AddParams(ExposeMethod(queryClass, QStringLiteral("ExecQuery"), [text](HostCall &call) { query(call).Exec(call.asString(text), {}); },
                        Visibility::Public), {{text, String}});
    AddParams(ExposeMethod(queryClass, QStringLiteral("ExecQueryP"), [text, arrayArg](HostCall &call) {
        query(call).Exec(call.asString(text), arrayArg(call));
    }, Visibility::Public), {{text, String}, {paramsName, ArrayOfConst}});
    // The index is fixed when the view is made, and only the row is looked up at each read. Going
    // through query() means a query without a session raises an error here.
    const auto fieldView = [](HostCall &call, int index) {
        call.setResultObject(call.wrapOwned(std::make_unique<TOraFieldView>(query(call).state(), index)));
    };
    AddParams(ExposeMethod(queryClass, QStringLiteral("FieldByName"), QStringLiteral("TOraField"), [fieldView](HostCall &call) {
        fieldView(call, query(call).FieldIndex(call.asString(QStringLiteral("Name"))));
    }, Visibility::Public), {{QStringLiteral("Name"), String}});
    ExposeMethod(queryClass, QStringLiteral("First"), [](HostCall &call) { query(call).First(); }, Visibility::Public);
    ExposeMethod(queryClass, QStringLiteral("Last"), [](HostCall &call) { query(call).Last(); }, Visibility::Public);
    ExposeMethod(queryClass, QStringLiteral("Next"), [](HostCall &call) { query(call).Next(); }, Visibility::Public);
    ExposeMethod(queryClass, QStringLiteral("Prior"), [](HostCall &call) { query(call).Prior(); }, Visibility::Public);
    // The property below finds its getter by this name, so the two strings must agree; the same
    // holds for the other _Get methods.
    ExposeMethod(queryClass, QStringLiteral("_GetEOF"), Boolean, [](HostCall &call) { call.setResult(query(call).Eof()); },
                 Visibility::Private);
    ExposeProperty(queryClass, QStringLiteral("EOF"), Boolean, QStringLiteral("_GetEOF"), QString(), Visibility::Published);
    ExposeMethod(queryClass, QStringLiteral("_GetFieldCount"), Integer, [](HostCall &call) {
        call.setResult(qint64(query(call).FieldCount()));
    }, Visibility::Private);
    ExposeProperty(queryClass, QStringLiteral("FieldCount"), Integer, QStringLiteral("_GetFieldCount"), QString(),
                   Visibility::Published);
    ExposeMethod(queryClass, QStringLiteral("_GetField"), QStringLiteral("TOraField"), [fieldView](HostCall &call) {
        // The index is checked against the current field count before a view exists, since a row
        // asked for a field it lacks would answer with an empty value and no error.
        fieldView(call, CheckedListIndex(call.asInteger(QStringLiteral("Index")), query(call).FieldCount()));
    }, Visibility::Private).param(QStringLiteral("Index"), Integer, script::ParamMode::Const);
    ExposeParam(ExposeProperty(queryClass, QStringLiteral("Field"), QStringLiteral("TOraField"), QStringLiteral("_GetField"),
                               QString(), Visibility::Published),
                QStringLiteral("Index"), Integer);

    // Fields and parameters read the same seven ways.
    const auto valueProperties = [&](script::HostClass &cls, auto valueOf) {
        // The registered handler copies valueOf and convert because it runs after Init is done;
        // the helpers around it may capture by reference, being used only during Init.
        const auto reader = [&](const QString &stem, const QString &type, auto convert) {
            ExposeMethod(cls, QStringLiteral("_Get") + stem, type, [valueOf, convert](HostCall &call) {
                call.setResult(convert(valueOf(call)));
            }, Visibility::Private);
        };
        // The name and the getter's stem are separate, so that two properties can share one
        // getter.
        const auto property = [&](const QString &name, const QString &type, const QString &stem) {
            ExposeProperty(cls, name, type, QStringLiteral("_Get") + stem, QString(), Visibility::Published);
        };
        reader(QStringLiteral("AsString"), String, [](const QVariant &v) { return QVariant(asString(v)); });
        property(QStringLiteral("AsString"), String, QStringLiteral("AsString"));
        // A null reads as 0 here and as empty text in AsString; scripts that must tell these apart
        // ask IsNull.
        reader(QStringLiteral("AsInteger"), Integer, [](const QVariant &v) { return QVariant(asInteger(v)); });
        property(QStringLiteral("AsInteger"), Integer, QStringLiteral("AsInteger"));
        // A variant with the exact value, so that 2.5 does not read as 2.
        reader(QStringLiteral("AsNumber"), Variant, [](const QVariant &v) { return asNumber(v); });
        property(QStringLiteral("AsNumber"), Variant, QStringLiteral("AsNumber"));
        reader(QStringLiteral("AsDateTime"), DateTime, [](const QVariant &v) { return QVariant(asDateTime(v)); });
        property(QStringLiteral("AsDateTime"), DateTime, QStringLiteral("AsDateTime"));
        // Registers no reader of its own but uses the one of AsDateTime, so a time of day stays in
        // the value.
        property(QStringLiteral("AsDate"), DateTime, QStringLiteral("AsDateTime"));
        reader(QStringLiteral("AsFloat"), Float, [](const QVariant &v) { return QVariant(asFloat(v)); });
        property(QStringLiteral("AsFloat"), Float, QStringLiteral("AsFloat"));
        reader(QStringLiteral("IsNull"), Boolean, [](const QVariant &v) { return QVariant(isNull(v)); });
        property(QStringLiteral("IsNull"), Boolean, QStringLiteral("IsNull"));
    };
    // Reading goes through the view's checks, so on a stale field even IsNull raises an error.
    valueProperties(fieldClass, [](const HostCall &call) { return call.self<TOraFieldView>().value(); });
    // A parameter has no such checks, since its view owns the value.
    valueProperties(paramClass, [](const HostCall &call) { return call.self<TOraParamView>().value(); });
    Describe(scriptoracle::Descriptions);
}
