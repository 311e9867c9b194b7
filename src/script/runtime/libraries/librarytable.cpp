#include "script/runtime/scriptfunctionsunit.h"

#include "script/runtime/libraries/internallibrary.h"
#include "script/runtime/libraries/logginglibrary.h"
#include "script/runtime/libraries/memstorelibrary.h"
#include "script/runtime/libraries/oraclelibrary.h"
#include "script/runtime/libraries/plsqlparserlibrary.h"
#include "script/runtime/libraries/systemlibrary.h"
#include "script/runtime/libraries/xmllibrary.h"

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
        {"TScriptFunctions_FormsAPI", "Oracle FormsAPI", nullptr},
        {"TScriptFunctions_ReportsAPI", "Oracle ReportsAPI", nullptr},
        {"TScriptFunctions_RegExpression", "Regular Expressions", nullptr},
        {"TScriptFunctions_Internal", "Internal", make<TScriptFunctions_Internal>},
        {"TScriptFunctions_Conversion", "Conversion", nullptr},
        {"TScriptFunctions_DateTime", "Date/Time", nullptr},
        {"TScriptFunctions_File", "File Handling", nullptr},
        {"TScriptFunctions_LoggingErrorHandling", "Logging & Error Handling", make<TScriptFunctions_LoggingErrorHandling>},
        {"TScriptFunctions_ModuleLog", "ModuleLog", nullptr},
        {"TScriptFunctions_COM", "OLE/COM/COM+", nullptr},
        {"TScriptFunctions_Variants", "Variants", nullptr},
        {"TScriptFunctions_Oracle", "Oracle", make<TScriptFunctions_Oracle>},
        {"TScriptFunctions_ParamScreen", "ParameterScreen", nullptr},
        {"TScriptFunctions_IniFile", "IniFile", nullptr},
        {"TScriptFunctions_MemStore", "MemStore", make<TScriptFunctions_MemStore>},
        {"TScriptFunctions_XML", "XML", make<TScriptFunctions_XML>},
        {"TScriptFunctions_PLSQLParser", "PLSQLParser", make<TScriptFunctions_PLSQLParser>},
    }};
    return table;
}
