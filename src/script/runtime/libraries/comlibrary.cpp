/*
 * Registers two script functions that take a class GUID and end in an exception whatever the
 * argument. Both handlers hand the text to createObject, which checks its form first, so a
 * mistyped GUID is reported as a conversion error and only a well-formed one reaches the
 * EOleSysError about the platform.
 */
#include "script/runtime/libraries/comlibrary.h"

#include "core/system/systemexception.h"

#include <QUuid>

namespace scriptcom {

[[noreturn]] void createObject(const QString &classGuid)
{
    const QString text = classGuid.trimmed();
    // QUuid::fromString also accepts text without braces, so the brace is tested separately. It
    // returns the null UUID both for unreadable text and for the all-zero GUID, so that one
    // spelling is compared as text to keep it valid.
    const bool valid = text.startsWith(QLatin1Char('{'))
        && (!QUuid::fromString(text).isNull() || text == QLatin1String("{00000000-0000-0000-0000-000000000000}"));
    if (!valid)
        throw ConvertException(QStringLiteral("'%1' is not a valid GUID value").arg(classGuid));
    // Reached only with a well-formed GUID; a script can tell the two cases apart by exception
    // class.
    throw script::HostError(QStringLiteral("COM objects are not available on this platform"),
                            QStringLiteral("EOleSysError"));
}

} // namespace scriptcom

namespace scriptcom {

// What each element does, for the built-ins tree and the script reference.
constexpr TScriptElementText Descriptions[] = {
    {"CreateCOMObject", "Creates the COM object of the class ClassGUID ({...} form); raises where COM objects are not available."},
    {"CreateRemoteCOMObject", "Creates the COM object of the class ClassGUID on the machine MachineName; raises where COM objects are not available."},
};

} // namespace scriptcom

void TScriptFunctions_COM::Init()
{
    using script::HostCall;
    SetScriptUnitName(QStringLiteral("OLE/COM/COM+"));
    const QString String = QStringLiteral("string");
    ExposeParam(ExposeFunction(QStringLiteral("CreateCOMObject"), QStringLiteral("variant"), [](HostCall &call) {
        scriptcom::createObject(call.asString(QStringLiteral("ClassGUID")));
    }), QStringLiteral("ClassGUID"), String);
    script::HostFunction &remote = ExposeFunction(QStringLiteral("CreateRemoteCOMObject"), QStringLiteral("variant"),
                                                  [](HostCall &call) {
        scriptcom::createObject(call.asString(QStringLiteral("ClassGUID")));
    });
    ExposeParam(remote, QStringLiteral("MachineName"), String);
    ExposeParam(remote, QStringLiteral("ClassGUID"), String);
    Describe(scriptcom::Descriptions);
}
