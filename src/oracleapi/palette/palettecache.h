#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

class QTemporaryDir;
class TFormsAPI;
class TOracleFormsColorAPI;

// The colour palettes of the form modules one run draws, read once per file content:
// through the library inside the process (no converter process), and shared by every
// file with the same bytes. A palette that cannot be read is an empty one, as drawing
// then falls back on each property's default colour. The reads work in one private
// folder of the cache's, made on the first read and removed with the cache. Safe to
// use from several threads.
class TFormsPaletteCache
{
public:
    TFormsPaletteCache();
    ~TFormsPaletteCache();
    TFormsPaletteCache(const TFormsPaletteCache &) = delete;
    TFormsPaletteCache &operator=(const TFormsPaletteCache &) = delete;

    // The palette of the form module file, read through api on first request.
    std::shared_ptr<const TOracleFormsColorAPI> palette(TFormsAPI &api, const QString &filename);
    // How many palettes were read (not found among those already read).
    int readCount() const;

private:
    // The palette by the file's content, read on first request.
    std::shared_ptr<const TOracleFormsColorAPI> byContent(TFormsAPI &api, const QString &filename);
    // The private folder the reads work in, made on first request; empty when it
    // cannot be made (each read then makes a folder of its own).
    QString workFolder();

    mutable std::mutex m_mutex;
    // By the file's state (see palettecache::stateKey): found again without a digest.
    QHash<QString, std::shared_ptr<const TOracleFormsColorAPI>> m_byState;
    // By the file's content: its digest and size.
    QHash<QString, std::shared_ptr<const TOracleFormsColorAPI>> m_palettes;
    // By the palette's cells: files with equal palettes share one.
    QHash<QByteArray, std::shared_ptr<const TOracleFormsColorAPI>> m_distinct;
    int m_reads = 0;
    std::unique_ptr<QTemporaryDir> m_workFolder;
};

// The cells of the palette (names and colours) as bytes: equal for equal palettes only.
QByteArray PaletteCellsKey(const TOracleFormsColorAPI &palette);
