/*
 * Adapts the general module loader to the interface the power search works with. The constructor
 * hands the loader its API object, change list and property selection, so they are in place before
 * the first Load. After a Load, the tree, the load status and the version comparison are read
 * through this wrapper, with the loader's enumerations translated into those of the search.
 */
#include "model/search/powersearchmoduleloader.h"

#include "model/tree/moduleobject.h"

TPowerSearchModuleLoader::TPowerSearchModuleLoader(TFormsAPI *api, TOracleModuleChangeList *changes,
                                                   const TOracleModuleLoader::PropertySelection &properties)
    : m_loader(std::make_unique<TOracleModuleLoader>())
{
    m_loader->SetAPI(api);
    m_loader->SetModuleChangeList(changes);
    m_loader->SetLoadedProperties(properties);
}

TPowerSearchModuleLoader::~TPowerSearchModuleLoader()
{
    // The tree goes with the loader; nobody may hear of its removal.
    m_loader->OnModuleChanged = nullptr;
}

void TPowerSearchModuleLoader::Load(const QString &filename)
{
    m_loader->Load(filename);
}

// Maps the loader's result onto the search's own enumeration. mlsUnknown, like a value without a
// case, ends in the shared Unknown below; GetVersionCompatibility works the same way.
powersearch::LoadStatus TPowerSearchModuleLoader::GetLoadStatus() const
{
    using powersearch::LoadStatus;
    switch (m_loader->LoadStatus()) {
    case mlsSuccess:
        return LoadStatus::Success;
    case mlsFailed:
        return LoadStatus::Failed;
    case mlsMissingRefModule:
        return LoadStatus::MissingRefModule;
    case mlsMissingLibAttachment:
        return LoadStatus::MissingLibAttachment;
    case mlsSavedInNewerVersion:
        return LoadStatus::SavedInNewerVersion;
    case mlsUnknown:
        break;
    }
    return LoadStatus::Unknown;
}

powersearch::VersionCompatibility TPowerSearchModuleLoader::GetVersionCompatibility() const
{
    using powersearch::VersionCompatibility;
    switch (m_loader->VersionCompatibility()) {
    case mvcSame:
        return VersionCompatibility::Same;
    case mvcNewer:
        return VersionCompatibility::Newer;
    case mvcOlder:
        return VersionCompatibility::Older;
    case mvcUnknown:
        break;
    }
    return VersionCompatibility::Unknown;
}

void TPowerSearchModuleLoader::SaveAs(const QString &filename)
{
    m_loader->SaveAs(filename);
}

void TPowerSearchModuleLoader::FileMoved(const QString &filename)
{
    // A freed module is read again from its file before an edit or a save: the
    // moved one.
    m_loader->SetFilename(filename);
    // The root is null when no module is held; then only the loader's own name changes, and the
    // next read uses it.
    if (TOracleModuleFile *root = m_loader->ModuleObject())
        root->SetFilename(filename);
}

void TPowerSearchModuleLoader::SetOnModuleChanged(TOnOracleModuleChanged handler)
{
    m_loader->OnModuleChanged = std::move(handler);
}

void TPowerSearchModuleLoader::ForgetAPI(const TFormsAPI *api)
{
    // Only the engine's object is dropped; one the loader made for itself stays.
    if (api && m_loader->API() == api)
        m_loader->SetAPI(nullptr);
}
