#pragma once

#include "model/compare/compareloader.h"
#include "model/loader/moduleloader.h"

// A module loader seen as a compare run's loader: loads on the calling thread,
// relays the tree's edits and joins the run's list of changed modules.
class TOracleModuleCompareLoaderAdapter : public TOracleModuleCompareLoader
{
public:
    // A compare drops the properties it ignores after every load: they are not built.
    TOracleModuleCompareLoaderAdapter() { m_loader.SetLoadedProperties({.skipIgnored = true}); }

    TOracleModuleHost *Host() override { return &m_loader; }
    void SetAPI(TFormsAPI *api) override { m_loader.SetAPI(api); }
    void SetDBConnection(const QString &connection) override { m_loader.SetDBConnection(connection); }
    void Load(const QString &filename) override;
    bool LoadFailed() const override;
    QString Filename() const override { return m_loader.Filename(); }
    TOracleModuleFile *ModuleRoot() const override { return m_loader.ModuleObject(); }
    void RemovePointlessProperties() override { m_loader.RemovePointlessProperties(); }
    void Clear() override;
    void CancelLoad() override { m_loader.CancelLoad(); }
    void FreeModule() override { m_loader.FreeModule(); }
    void SetOnModuleChanged(TOnOracleModuleChanged callback) override;
    void SetModuleChangeList(TOracleModuleChangeList *list) override { m_loader.SetModuleChangeList(list); }
    // Rendered only when the caller switched the loader's ExtractCanvases on.
    std::vector<TOracleModuleCanvas *> Canvases() const override;
    void SetExtractCanvases(bool extract) override { m_loader.SetExtractCanvases(extract); }
    void RedrawCanvases() override { m_loader.RedrawCanvases(); }
    void AddCanvas(TOracleModuleObject *canvas) override { m_loader.AddCanvas(canvas); }
    void DrawCanvases(const std::function<bool(const TOracleModuleObject &canvas)> &drawn,
                      TCanvasPictureCache *pictures,
                      const std::function<QByteArray(const TOracleModuleObject &canvas)> &keyOf) override
    {
        m_loader.ExtractCanvasesWhere(drawn, pictures, keyOf);
    }
    TOracleCanvasSource *CanvasSource() override { return &m_loader; }
    void SetKeepGraphicImages(bool keep) override { m_loader.SetKeepGraphicImages(keep); }
    void ReleasePictures() override;
    void DropCanvases() override { m_loader.DropCanvases(); }
    void MoveToThread(QThread *thread) override { m_loader.moveToThread(thread); }
    void SetPaletteCache(std::shared_ptr<TFormsPaletteCache> cache) override
    {
        m_loader.SetPaletteCache(std::move(cache));
    }

    TOracleModuleLoader &Loader() { return m_loader; }

private:
    TOracleModuleLoader m_loader;
    // Set when the last load raised: a missing file fails before the loader has a status.
    bool m_failed = false;
};
