#include "script/runtime/scriptfunctionsunit.h"

#include "script/runtime/libraries/formsapilibrary.h"
#include "script/runtime/libraries/internallibrary.h"
#include "script/runtime/libraries/logginglibrary.h"
#include "script/runtime/libraries/reportsapilibrary.h"
#include "script/runtime/libraries/systemlibrary.h"

namespace scriptlibraries {

template <class T>
std::unique_ptr<TScriptFunctionsUnit> make(TScriptApplicationModule &module)
{
    return std::make_unique<T>(module);
}

} // namespace scriptlibraries

const std::array<TScriptLibrarySlot, ScriptLibraryCount> &ScriptLibrarySlots()
{
    using scriptlibraries::make;
    static const std::array<TScriptLibrarySlot, ScriptLibraryCount> table{{
        {"TScriptFunctions_System", "System", make<TScriptFunctions_System>},
        {"TScriptFunctions_Dialogs", "Dialogs", nullptr},
        {"TScriptFunctions_StringList", "StringList", nullptr},
        {"TScriptFunctions_StringBuilder", "StringBuilder", nullptr},
        {"TScriptFunctions_StringFunctions", "String Handling", nullptr},
        {"TScriptFunctions_FormsAPI", "Oracle FormsAPI", make<TScriptFunctions_FormsAPI>},
        {"TScriptFunctions_ReportsAPI", "Oracle ReportsAPI", make<TScriptFunctions_ReportsAPI>},
        {"TScriptFunctions_RegExpression", "Regular Expressions", nullptr},
        {"TScriptFunctions_Internal", "Internal", make<TScriptFunctions_Internal>},
        {"TScriptFunctions_Conversion", "Conversion", nullptr},
        {"TScriptFunctions_DateTime", "Date/Time", nullptr},
        {"TScriptFunctions_File", "File Handling", nullptr},
        {"TScriptFunctions_LoggingErrorHandling", "Logging & Error Handling", make<TScriptFunctions_LoggingErrorHandling>},
        {"TScriptFunctions_ModuleLog", "ModuleLog", nullptr},
        {"TScriptFunctions_COM", "OLE/COM/COM+", nullptr},
        {"TScriptFunctions_Variants", "Variants", nullptr},
        {"TScriptFunctions_Oracle", "Oracle", nullptr},
        {"TScriptFunctions_ParamScreen", "ParameterScreen", nullptr},
        {"TScriptFunctions_IniFile", "IniFile", nullptr},
        {"TScriptFunctions_MemStore", "MemStore", nullptr},
        {"TScriptFunctions_XML", "XML", nullptr},
        {"TScriptFunctions_PLSQLParser", "PLSQLParser", nullptr},
    }};
    return table;
}
