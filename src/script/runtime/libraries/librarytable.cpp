/*
 * Holds the fixed table of script libraries: for each one the class name, the unit name and a
 * factory. No library is created here; whoever walks the table calls a factory with the module
 * that the new unit is to serve. Adding a library takes its header, a slot in the right place and
 * a matching ScriptLibraryCount.
 */
#include "script/runtime/scriptfunctionsunit.h"

#include "script/runtime/libraries/comlibrary.h"
#include "script/runtime/libraries/conversionlibrary.h"
#include "script/runtime/libraries/datetimelibrary.h"
#include "script/runtime/libraries/dialogslibrary.h"
#include "script/runtime/libraries/filelibrary.h"
#include "script/runtime/libraries/formsapilibrary.h"
#include "script/runtime/libraries/inifilelibrary.h"
#include "script/runtime/libraries/internallibrary.h"
#include "script/runtime/libraries/logginglibrary.h"
#include "script/runtime/libraries/memstorelibrary.h"
#include "script/runtime/libraries/moduleloglibrary.h"
#include "script/runtime/libraries/oraclelibrary.h"
#include "script/runtime/libraries/paramscreenlibrary.h"
#include "script/runtime/libraries/plsqlparserlibrary.h"
#include "script/runtime/libraries/regexprlibrary.h"
#include "script/runtime/libraries/reportsapilibrary.h"
#include "script/runtime/libraries/stringbuilderlibrary.h"
#include "script/runtime/libraries/stringlibrary.h"
#include "script/runtime/libraries/stringlistlibrary.h"
#include "script/runtime/libraries/systemlibrary.h"
#include "script/runtime/libraries/variantslibrary.h"
#include "script/runtime/libraries/xmllibrary.h"

namespace scriptlibraries {

// Gives the factories one common signature, so that units of different classes fit the same slot
// type. T must be constructible from the module alone, which a unit class gets by inheriting the
// base constructors.
template <class T>
std::unique_ptr<TScriptFunctionsUnit> make(TScriptApplicationModule &module)
{
    // Only constructs the unit. Init is not called here, so nothing is registered until the caller
    // does that.
    return std::make_unique<T>(module);
}

} // namespace scriptlibraries

// The order of the slots is part of the contract: the libraries are numbered by position, with
// Oracle FormsAPI sixth, Internal ninth and IniFile nineteenth. A slot inserted in the middle
// shifts all that follow.
const std::array<TScriptLibrarySlot, ScriptLibraryCount> &ScriptLibrarySlots()
{
    using scriptlibraries::make;
    // Built once, at the first call, and alive until the program ends, so callers may keep the
    // reference. One slot more than ScriptLibraryCount does not compile, but one too few does and
    // leaves an empty slot at the end. The second text repeats the name a unit sets for itself in
    // Init, as "Internal" does, so the two should be changed together.
    static const std::array<TScriptLibrarySlot, ScriptLibraryCount> table{{
        {"TScriptFunctions_System", "System", make<TScriptFunctions_System>},
        {"TScriptFunctions_Dialogs", "Dialogs", make<TScriptFunctions_Dialogs>},
        {"TScriptFunctions_StringList", "StringList", make<TScriptFunctions_StringList>},
        {"TScriptFunctions_StringBuilder", "StringBuilder", make<TScriptFunctions_StringBuilder>},
        {"TScriptFunctions_StringFunctions", "String Handling", make<TScriptFunctions_StringFunctions>},
        {"TScriptFunctions_FormsAPI", "Oracle FormsAPI", make<TScriptFunctions_FormsAPI>},
        {"TScriptFunctions_ReportsAPI", "Oracle ReportsAPI", make<TScriptFunctions_ReportsAPI>},
        {"TScriptFunctions_RegExpression", "Regular Expressions", make<TScriptFunctions_RegExpression>},
        {"TScriptFunctions_Internal", "Internal", make<TScriptFunctions_Internal>},
        {"TScriptFunctions_Conversion", "Conversion", make<TScriptFunctions_Conversion>},
        {"TScriptFunctions_DateTime", "Date/Time", make<TScriptFunctions_DateTime>},
        {"TScriptFunctions_File", "File Handling", make<TScriptFunctions_File>},
        {"TScriptFunctions_LoggingErrorHandling", "Logging & Error Handling", make<TScriptFunctions_LoggingErrorHandling>},
        {"TScriptFunctions_ModuleLog", "ModuleLog", make<TScriptFunctions_ModuleLog>},
        {"TScriptFunctions_COM", "OLE/COM/COM+", make<TScriptFunctions_COM>},
        {"TScriptFunctions_Variants", "Variants", make<TScriptFunctions_Variants>},
        {"TScriptFunctions_Oracle", "Oracle", make<TScriptFunctions_Oracle>},
        {"TScriptFunctions_ParamScreen", "ParameterScreen", make<TScriptFunctions_ParamScreen>},
        {"TScriptFunctions_IniFile", "IniFile", make<TScriptFunctions_IniFile>},
        {"TScriptFunctions_MemStore", "MemStore", make<TScriptFunctions_MemStore>},
        {"TScriptFunctions_XML", "XML", make<TScriptFunctions_XML>},
        {"TScriptFunctions_PLSQLParser", "PLSQLParser", make<TScriptFunctions_PLSQLParser>},
    }};
    return table;
}
