/*
 * Converts between script values and the types of the Oracle API layer, and registers functions
 * from compact parameter lists. On the way in, a handler's arguments become 32-bit handles,
 * numbers, lists or parsers; on the way out, API results become new script objects handed over
 * through the call. The helpers keep no state between calls except a constant date epoch.
 * Registration through Expose comes first and stores the handler that a script call later runs.
 */
#include "script/runtime/libraries/oraclelibrarysupport.h"

#include "core/plsql/plsqlparser.h"
#include "core/system/systemexception.h"
#include "script/runtime/libraries/plsqlparserobject.h"
#include "script/runtime/libraries/stringlist.h"
#include "script/runtime/scriptmodule.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>

#include <cmath>
#include <memory>
#include <filesystem>
#include <system_error>

namespace oraclelibs {

d2fob handleArg(const script::HostCall &call, const QString &param)
{
    // Unsigned narrowing keeps the bit pattern, so a handle that was widened to a negative number
    // comes back unchanged: -1 gives 0xFFFFFFFF.
    return d2fob(quint32(quint64(call.asInteger(param))));
}

int intArg(const script::HostCall &call, const QString &param)
{
    // Going through quint32 drops the high half before the sign is read, so 4294967295 and -1 both
    // arrive as -1.
    return int(qint32(quint32(quint64(call.asInteger(param)))));
}

namespace {

const QDateTime &scriptDateEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}

} // namespace

double toScriptDate(const QDateTime &value)
{
    // An invalid date shares the value 0 with the epoch itself, so converting back yields 30
    // December 1899, not an invalid date.
    if (!value.isValid())
        return 0;
    // A day has 86400000 milliseconds: 36 hours after the epoch is 129600000 / 86400000 = 1.5.
    return double(scriptDateEpoch().msecsTo(value)) / 86400000.0;
}

QDateTime fromScriptDate(double value)
{
    // Rounds because a fraction of a day is seldom exact in binary; truncating could lose a
    // millisecond on a round trip.
    return scriptDateEpoch().addMSecs(qint64(std::llround(value * 86400000.0)));
}

void createFolderOf(const QString &filename)
{
    // The path delimiter of this platform only: a backslash is part of a name here.
    const qsizetype cut = filename.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return;
    // Keeps the trailing slash, so "/a.txt" gives "/" and matches the root test below, while
    // "out/x.txt" gives "out/".
    const QString folder = filename.left(cut + 1);
    if (folder == QLatin1String("/") || folder == QLatin1String("\\"))
        return;
    // QFileInfo follows links, so a link to a folder counts as the folder.
    if (QFileInfo(folder).isDir())
        return;
    // With an error code the call reports a failure by value, which lets it be raised as the
    // InOutException callers expect.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    if (error)
        throw InOutException(QString::fromStdString(error.message()));
}

namespace {

// Handles of both kinds are 32-bit values; a list line carries the handle
// widened with its sign, as every handle result does.
template <class Entries, class Text, class Handle>
void setEntries(script::HostCall &call, const Entries &entries, Text text, Handle handle)
{
    auto list = std::make_unique<TStringList>();
    for (const auto &entry : entries)
        list->AddObject(text(entry), qint64(qint32(quint32(quint64(handle(entry))))));
    SetStringListResult(call, std::move(list));
}

} // namespace

void setListResult(script::HostCall &call, const TFormsObjectList &entries)
{
    setEntries(call, entries, [](const TFormsObjectEntry &e) { return e.text; },
               [](const TFormsObjectEntry &e) { return e.object; });
}

void setListResult(script::HostCall &call, const TReportsObjectList &entries)
{
    setEntries(call, entries, [](const QPair<QString, qint64> &e) { return e.first; },
               [](const QPair<QString, qint64> &e) { return e.second; });
}

void setListResult(script::HostCall &call, const QStringList &names)
{
    SetStringListResult(call, std::make_unique<TStringList>(names));
}

TStringList *listArg(const script::HostCall &call, const QString &param)
{
    // Nil is tested first because StringListArgument returns a reference, which cannot stand for
    // nil.
    if (!call.asObject(param))
        return nullptr;
    return &StringListArgument(call, param);
}

// Only the syntax and text carry over; the parser passed in must not be null and is freed on
// return.
void setParserResult(script::HostCall &call, std::unique_ptr<TPLSQLParser> parser)
{
    // The API layer's parser becomes the script class's own kind of parser.
    auto owned = std::make_unique<TScriptPLSQLParser>(parser->ParserSyntax());
    owned->SetText(parser->Text());
    call.setResultObject(WrapOwnedPLSQLParser(call, std::move(owned)));
}

const TPLSQLParser *parserArg(const script::HostCall &call, const QString &param)
{
    return PLSQLParserArgument(call, param);
}

void raiseNilParameter(const QString &param)
{
    throw script::HostError(QStringLiteral("Parameter \"%1\" must not be nil").arg(param));
}

} // namespace oraclelibs

script::HostFunction &TOracleScriptFunctionsUnit::Expose(const QString &name, const QString &resultType,
                                                         std::initializer_list<oraclelibs::Param> params,
                                                         script::HostHandler handler)
{
    script::HostFunction &f = resultType.isEmpty() ? ExposeProcedure(name, std::move(handler))
                                                   : ExposeFunction(name, resultType, std::move(handler));
    for (const oraclelibs::Param &p : params) {
        // The var test comes first, so a default given to a var parameter is ignored.
        if (p.isVar)
            f.param(p.name, p.type, script::ParamMode::Var);
        else if (p.defaultValue)
            ExposeParam(f, p.name, p.type, *p.defaultValue);
        else
            ExposeParam(f, p.name, p.type);
    }
    return f;
}

TFormsAPI &TOracleScriptFunctionsUnit::API() const
{
    return *ApplicationModule().GetAPI();
}

