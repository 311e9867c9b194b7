/*
 * Puts a TOracleModuleLoader behind the interface a compare run uses, with a new adapter from
 * CreateLoader per call. A load that throws is remembered beside the loader's own status, so
 * LoadFailed reports both kinds of failure. Canvases go out as bare pointers that the loader still
 * owns.
 */
#include "model/compare/compareloaderadapter.h"

#include "model/canvas/modulecanvas.h"

std::unique_ptr<TOracleModuleCompareLoader> TOracleModuleCompareServices::CreateLoader()
{
    return std::make_unique<TOracleModuleCompareLoaderAdapter>();
}

void TOracleModuleCompareLoaderAdapter::Load(const QString &filename)
{
    m_failed = false;
    try {
        m_loader.Load(filename);
    } catch (...) {
        m_failed = true;
        // The caller still gets the error; the flag keeps it for later LoadFailed calls.
        throw;
    }
}

bool TOracleModuleCompareLoaderAdapter::LoadFailed() const
{
    return m_failed || m_loader.LoadStatus() == mlsFailed;
}

void TOracleModuleCompareLoaderAdapter::Clear()
{
    m_failed = false;
    m_loader.Clear();
}

void TOracleModuleCompareLoaderAdapter::SetOnModuleChanged(TOnOracleModuleChanged callback)
{
    m_loader.OnModuleChanged = std::move(callback);
}

std::vector<TOracleModuleCanvas *> TOracleModuleCompareLoaderAdapter::Canvases() const
{
    std::vector<TOracleModuleCanvas *> canvases;
    for (const auto &canvas : m_loader.Canvases())
        canvases.push_back(canvas.get());
    return canvases;
}

void TOracleModuleCompareLoaderAdapter::ReleasePictures()
{
    for (const auto &canvas : m_loader.Canvases())
        canvas->ReleasePicture();
}
