#pragma once

#include "model/loader/moduleloader.h"
#include "model/search/powersearchloader.h"

#include <memory>

class TOracleModuleChangeList;

// A searched Forms or Reports module held by the module loader: loads it through the
// API layer on the calling thread and hands the search its tree, the load's outcome
// and the saving of a copy.
class TPowerSearchModuleLoader : public TPowerSearchLoader
{
public:
    // api: the engine's API object, used and never freed (nullptr: the loader makes
    // its own). changes: the list the loader reports unsaved edits to, or nullptr.
    // properties: the properties its loads build.
    TPowerSearchModuleLoader(TFormsAPI *api, TOracleModuleChangeList *changes,
                             const TOracleModuleLoader::PropertySelection &properties = {});
    ~TPowerSearchModuleLoader() override;

    void Load(const QString &filename) override;
    void ExpectDigests(const TFileDigests &digests) override { m_loader->SetDigestsOfNextLoad(digests); }
    TOracleModuleFile *ModuleObject() const override { return m_loader->ModuleObject(); }
    powersearch::LoadStatus GetLoadStatus() const override;
    powersearch::VersionCompatibility GetVersionCompatibility() const override;
    QString FileVersion() const override { return m_loader->FileVersion(); }
    void RemovePointlessProperties() override { m_loader->RemovePointlessProperties(); }
    void PersistObjectNames() override { m_loader->PersistObjectNames(); }
    void FreeModule() override { m_loader->FreeModule(); }
    void SaveAs(const QString &filename) override;
    void FileMoved(const QString &filename) override;
    void SetOnModuleChanged(TOnOracleModuleChanged handler) override;
    void ForgetAPI(const TFormsAPI *api) override;

    TOracleModuleLoader &Loader() const { return *m_loader; }

private:
    std::unique_ptr<TOracleModuleLoader> m_loader;
};
