#pragma once

#include "core/tasks/digests.h"
#include "model/tree/modulebase.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TFormsAPI;
class TOracleModuleFile;
class TOracleModuleObject;
class TOraclePowerSearchModule;

namespace powersearch {

// How a module load ended, and how the file's version compares with the active
// installation; the module loader reports both after every load. NotSearchable:
// the file was passed over unread, a compiled executable or another binary file.
enum class LoadStatus { Unknown, Success, Failed, MissingRefModule, MissingLibAttachment, SavedInNewerVersion,
                        NotSearchable };
enum class VersionCompatibility { Same, Newer, Older, Unknown };

} // namespace powersearch

// What a searched file needs of the loader that holds its module tree: a synchronous
// load on the calling thread, the tree, the load's outcome, the clean-ups a search
// does, and saving a copy. The module loader plugs in here; text files have a loader
// of their own (TPowerSearchTextLoader).
class TPowerSearchLoader
{
public:
    virtual ~TPowerSearchLoader() = default;

    // Reads the file into a new tree on the calling thread; raises on failure.
    virtual void Load(const QString &filename) = 0;
    // The same with the file's bytes read already (by the quick scan); a loader that
    // reads the file its own way reads it again.
    virtual void LoadRead(const QString &filename, const QByteArray &bytes)
    {
        Q_UNUSED(bytes);
        Load(filename);
    }
    // Digests of the file that the readers ahead took as they scanned it: a loader that
    // takes the file's digests at its load keeps these instead (before Load).
    virtual void ExpectDigests(const TFileDigests &digests) { Q_UNUSED(digests); }
    // The root of the tree; nullptr before a load or after a failed one.
    virtual TOracleModuleFile *ModuleObject() const = 0;
    virtual powersearch::LoadStatus GetLoadStatus() const = 0;
    virtual powersearch::VersionCompatibility GetVersionCompatibility() const = 0;
    virtual QString FileVersion() const = 0;
    // Frees the properties that searches never look at.
    virtual void RemovePointlessProperties() = 0;
    // Fixes every object's display name to its current name.
    virtual void PersistObjectNames() = 0;
    // Releases the module in the API layer; the tree stays.
    virtual void FreeModule() = 0;
    // Lets go of values the result does not show (the whole text of a text file, whose
    // hit lines stay); ReLoad reads them again. Nothing by default.
    virtual void ReleaseText() {}
    // Saves the module under a new name, which the loader keeps from then on.
    virtual void SaveAs(const QString &filename) = 0;
    // The file was moved to filename: what the loader reads again or saves goes
    // there from now on. Unsaved edits stay as they are.
    virtual void FileMoved(const QString &filename) = 0;
    // Called for every edit of the tree, on the thread that edits.
    virtual void SetOnModuleChanged(TOnOracleModuleChanged handler) = 0;
    // The API object is about to be freed: stop using it.
    virtual void ForgetAPI(const TFormsAPI *api) = 0;
};

// Makes the loader of one searched file. api is the engine's API object (nullptr
// when the run has none); the loader uses it and does not own it.
using TPowerSearchLoaderFactory =
    std::function<std::unique_ptr<TPowerSearchLoader>(const QString &filename, TFormsAPI *api)>;
