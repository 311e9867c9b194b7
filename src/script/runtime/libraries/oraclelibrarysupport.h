#pragma once

// What the Oracle FormsAPI and ReportsAPI libraries share: the compact form of
// their registrations, the handle conversions and the script objects their
// list and parser results become.

#include "oracleapi/abi/d2f_abi.h"
#include "oracleapi/objects/formsobjecttypes.h"
#include "oracleapi/reports/reportsapi.h"
#include "script/runtime/libraries/libraryargs.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>

class TFormsAPI;
class TPLSQLParser;
class TStringList;

namespace oraclelibs {

using ScriptTypeNames::Boolean;
using ScriptTypeNames::Integer;
using ScriptTypeNames::String;
using ScriptTypeNames::Variant;
inline const QString Handle = QStringLiteral("FormsObject");
inline const QString StringList = QStringLiteral("TStringList");
inline const QString Parser = QStringLiteral("TPLSQLParser");
inline const QString DateTime = QStringLiteral("TDateTime");

// One parameter of a registration: name, type, the default (none: required)
// and whether the script passes a variable the call writes.
struct Param
{
    QString name;
    QString type;
    std::optional<QVariant> defaultValue = std::nullopt;
    bool isVar = false;
};

inline Param varParam(const QString &name, const QString &type)
{
    return Param{name, type, std::nullopt, true};
}

// A handle argument: the low 32 bits of the script integer.
d2fob handleArg(const script::HostCall &call, const QString &param);
// A 32-bit number argument (property numbers, indexes, types): the low 32 bits.
int intArg(const script::HostCall &call, const QString &param);
// A handle result widened with its sign.
inline qint64 widen(d2fob handle)
{
    return qint64(qint32(handle));
}

// The script's floating-point date (days since 30 December 1899) and back.
double toScriptDate(const QDateTime &value);
QDateTime fromScriptDate(double value);

// Creates the folder part of a file name with all missing parents; nothing for
// a name without folder or the folders "\" and "/". An input/output error with
// the operating system's text when the folder cannot be made.
void createFolderOf(const QString &filename);

// The list results: a new TStringList that the script owns, each line with
// its object's handle in Objects.
void setListResult(script::HostCall &call, const TFormsObjectList &entries);
void setListResult(script::HostCall &call, const TReportsObjectList &entries);
void setListResult(script::HostCall &call, const QStringList &names);
// The TStringList passed in param (nullptr for nil).
TStringList *listArg(const script::HostCall &call, const QString &param);

// A new TPLSQLParser that the script owns, and the parser a script passed
// (nullptr for nil).
void setParserResult(script::HostCall &call, std::unique_ptr<TPLSQLParser> parser);
const TPLSQLParser *parserArg(const script::HostCall &call, const QString &param);
// Refuses a nil object argument.
[[noreturn]] void raiseNilParameter(const QString &param);

} // namespace oraclelibs

// The base of the two Oracle libraries: registration from parameter lists and
// the module's Forms API object, fetched anew at every call.
class TOracleScriptFunctionsUnit : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;

protected:
    // A function, or a procedure for an empty result type, with its parameters in order.
    script::HostFunction &Expose(const QString &name, const QString &resultType,
                                 std::initializer_list<oraclelibs::Param> params, script::HostHandler handler);
    TFormsAPI &API() const;
};
