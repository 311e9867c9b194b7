#pragma once

#include "oracleapi/abi/d2f_abi.h"

#include <QString>

#include <memory>
#include <vector>

class TFormsAPI;

// One changed program unit of a loaded PL/SQL library.
struct TFORMSAPI_PLSQLSourceEntry
{
    d2fob unit = 0;
    QString source;
};

// The changed program-unit sources of one loaded PL/SQL library. Units whose
// text was never changed through the program are read from the library.
class TFormsAPI_PLL
{
public:
    static constexpr int Capacity = 501;

    TFormsAPI_PLL(TFormsAPI *api, d2fob pll);

    // Replaces or adds the text of a unit. Raises FormsAPIException (code -1)
    // when the cache is full, rather than writing past its bound.
    void _set_plsql_progunit(d2fob src, const QString &txt2);
    // The cached text of a unit, else its text as the library holds it, read
    // through the asking object (the loading object may be gone by now).
    QString _get_plsql_progunit(TFormsAPI &api, d2fob src) const;
    bool hasChangedText(d2fob src) const;
    d2fob pll() const { return m_pll; }

private:
    std::vector<TFORMSAPI_PLSQLSourceEntry> plsqlSourceEntries;
    d2fob m_pll;
};

// One module loaded in this process.
struct tFormsAPIModuleList
{
    QString filename;     // the file it was loaded from, or last saved to
    // The file the library itself read when that was a shadow copy: the library
    // names what it writes beside the module (executable, error file) after it.
    QString libraryfile;
    bool keepflag = false;
    d2fob basepointer = 0;  // 0 marks a free entry
    std::unique_ptr<TFormsAPI_PLL> PLL_Object;
    bool isform = false;  // Forms modules; false for open reports

    void free()
    {
        filename.clear();
        libraryfile.clear();
        keepflag = false;
        basepointer = 0;
        PLL_Object.reset();
        isform = false;
    }
};

// The modules loaded in this process, shared by every TFormsAPI object. Use only
// while holding FormsAPILock. Entries are never removed, only freed and reused.
std::vector<tFormsAPIModuleList> &LoadedModuleList();
