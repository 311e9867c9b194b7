#pragma once

#include "model/tree/modulebase.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TCanvasPictureCache;
class QThread;
class TFormsAPI;
class TFormsPaletteCache;
class TOracleModuleChangeList;
class TOracleModuleFile;
class TOracleModuleHost;
class TOracleCanvasSource;
class TOracleModuleCanvas;
class TOracleModuleObject;

// What a compare run needs of a module loader: load one file on the calling thread
// into a module tree, tidy it, and relay the edits of that tree. The module loader
// implements it; the compare handlers own one per side.
class TOracleModuleCompareLoader
{
public:
    virtual ~TOracleModuleCompareLoader() = default;

    // The host the loaded tree's items answer as their ModuleLoader().
    virtual TOracleModuleHost *Host() = 0;
    // The API to load through; not owned.
    virtual void SetAPI(TFormsAPI *api) = 0;
    virtual void SetDBConnection(const QString &connection) = 0;
    // Loads the file on the calling thread; raises on failure (LoadFailed then holds).
    virtual void Load(const QString &filename) = 0;
    virtual bool LoadFailed() const = 0;
    virtual QString Filename() const = 0;
    // The loaded module's root; nullptr before a load and after Clear.
    virtual TOracleModuleFile *ModuleRoot() const = 0;
    // Drops the properties that carry nothing worth comparing.
    virtual void RemovePointlessProperties() = 0;
    // Frees the module and its tree.
    virtual void Clear() = 0;
    // Ends a running load soon; called from another thread than the one loading.
    virtual void CancelLoad() = 0;
    // Frees the module in the API layer and keeps the tree.
    virtual void FreeModule() = 0;
    // Called for every edit of the loaded tree, on the thread that edits.
    virtual void SetOnModuleChanged(TOnOracleModuleChanged callback) = 0;
    // The canvases the load rendered; none unless the loader was asked to render them.
    virtual std::vector<TOracleModuleCanvas *> Canvases() const { return {}; }
    // Whether the next loads render the module's canvases.
    virtual void SetExtractCanvases(bool) {}
    // Draws the rendered canvases again from the module as it stands: after edits.
    virtual void RedrawCanvases() {}
    // Renders a canvas object an edit added to the module, after the rendered ones
    // (see TOracleModuleLoader::AddCanvas).
    virtual void AddCanvas(TOracleModuleObject *) {}
    // Renders the loaded module's canvases (each with its tab pages) that the filter
    // takes, in place of those rendered before; none unless the loader can render. With
    // pictures, a canvas for which keyOf gives a key takes its pictures from there when
    // they hold them (see TOracleModuleLoader::ExtractCanvasesWhere).
    virtual void DrawCanvases(const std::function<bool(const TOracleModuleObject &canvas)> &,
                              TCanvasPictureCache * = nullptr,
                              const std::function<QByteArray(const TOracleModuleObject &canvas)> & = {})
    {
    }
    // What drawing reads of the loaded module beyond its tree (the pictures of image
    // graphics); nullptr unless the loader can render.
    virtual TOracleCanvasSource *CanvasSource() { return nullptr; }
    // While on, the source reads each image graphic's picture once (see
    // TOracleModuleLoader::SetKeepGraphicImages).
    virtual void SetKeepGraphicImages(bool) {}
    // Gives the loader to the thread that shows its module from now on, where it tells
    // of what it frees; called on the thread the loader was made on.
    virtual void MoveToThread(QThread *) {}
    // Frees the rendered canvases, telling whoever shows them first (see
    // TOracleModuleLoader::DropCanvases).
    virtual void DropCanvases() {}
    // Lets go of the rendered canvases' pictures; the canvases stay.
    virtual void ReleasePictures() {}
    // The cache the loads read their palettes through, shared by a run's loaders.
    virtual void SetPaletteCache(std::shared_ptr<TFormsPaletteCache>) {}
    // The list the loader joins while its module has unsaved edits; not owned.
    virtual void SetModuleChangeList(TOracleModuleChangeList *) {}
};

// Where a compare handler takes its loaders and its API from. By default the
// loaders are module loaders (TOracleModuleCompareLoaderAdapter).
class TOracleModuleCompareServices
{
public:
    virtual ~TOracleModuleCompareServices() = default;

    virtual std::unique_ptr<TOracleModuleCompareLoader> CreateLoader();
    // A new API that ignores missing references in loaded modules.
    virtual std::unique_ptr<TFormsAPI> CreateAPI();
    virtual void ConnectAPI(TFormsAPI *api, const QString &connection);
};
