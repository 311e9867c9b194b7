#pragma once

#include "script/engine/hostbinding.h"
#include "script/runtime/libraries/oraclelibrarysupport.h"

#include <QString>

#include <memory>

class TOracleFormsColorAPI;

// The sixth library, "Oracle FormsAPI": the Forms constants of the active
// version, the module, object and property calls of the Forms API and the
// palette class. Every call fetches the module's API object anew, so that a
// renewed object takes effect at the next call; handles are the low 32 bits of
// script integers, results are widened with their sign.
class TScriptFunctions_FormsAPI : public TOracleScriptFunctionsUnit
{
public:
    using TOracleScriptFunctionsUnit::TOracleScriptFunctionsUnit;
    void Init() override;

private:
    void exposeConstants();
    void exposePaletteClass();
    // Renews the module's API object when the run's module has one.
    void flushAPIContext();
};

// The script object behind the script class TOracleFormsColorAPI: it owns one
// palette, which its destructor frees.
class TOracleFormsColorAPIObject : public script::HostObject
{
public:
    explicit TOracleFormsColorAPIObject(std::unique_ptr<TOracleFormsColorAPI> palette);
    ~TOracleFormsColorAPIObject() override;

    QString hostClassName() const override { return QStringLiteral("TOracleFormsColorAPI"); }
    // The palette; a freed one raises a script error.
    TOracleFormsColorAPI &palette() const;
    void freePalette();

private:
    std::unique_ptr<TOracleFormsColorAPI> m_palette;
};
