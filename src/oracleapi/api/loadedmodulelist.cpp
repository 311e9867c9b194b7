/*
 * Caches changed program-unit texts of a PL/SQL library and owns the process-wide module list.
 * Writes replace or append an entry, found by unit handle. Reads prefer the cached text and
 * otherwise ask the library.
 */
#include "oracleapi/api/loadedmodulelist.h"

#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsmetadata.h"

TFormsAPI_PLL::TFormsAPI_PLL(TFormsAPI *, d2fob pll)
    : m_pll(pll)
{
}

bool TFormsAPI_PLL::hasChangedText(d2fob src) const
{
    for (const auto &entry : plsqlSourceEntries)
        if (entry.unit == src)
            return true;
    return false;
}

void TFormsAPI_PLL::_set_plsql_progunit(d2fob src, const QString &txt2)
{
    for (auto &entry : plsqlSourceEntries) {
        if (entry.unit == src) {
            entry.source = txt2;
            return;
        }
    }
    // Reached only for a unit not yet cached, so a full cache still takes new text for the 501
    // units it holds.
    if (int(plsqlSourceEntries.size()) >= Capacity)
        throw FormsAPIException(QStringLiteral("too many changed program units in one PL/SQL library (at most %1)")
                                    .arg(Capacity),
                                -1);
    plsqlSourceEntries.push_back({src, txt2});
}

QString TFormsAPI_PLL::_get_plsql_progunit(TFormsAPI &api, d2fob src) const
{
    for (const auto &entry : plsqlSourceEntries)
        if (entry.unit == src)
            return entry.source;
    return api.Generic_GetLibraryTextProp(src, D2FP_PGU_TXT);
}

std::vector<tFormsAPIModuleList> &LoadedModuleList()
{
    static std::vector<tFormsAPIModuleList> list;
    return list;
}
