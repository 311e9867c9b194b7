#include "oracleapi/palette/palettecache.h"

#include "core/tasks/digests.h"
#include "oracleapi/palette/oracleformscolorapi.h"

#include <QFileInfo>

#include <exception>

namespace palettecache {

// What tells a file's content apart: its size and digest; empty when it cannot be read.
QString contentKey(const QString &filename)
{
    try {
        return QString::number(QFileInfo(filename).size()) + QLatin1Char(':') + FileMD5(filename);
    } catch (const std::exception &) {
        return {};
    }
}

// The cells of a palette, to find an equal one.
QByteArray cellsKey(const TOracleFormsColorAPI &palette)
{
    QByteArray key = QByteArray::number(palette.Count());
    for (int cell = 0; cell < palette.Count(); ++cell)
        key += '\n' + palette.GetColorName(cell).toUtf8() + ' ' + QByteArray::number(palette.GetColorRed(cell)) + ' '
               + QByteArray::number(palette.GetColorGreen(cell)) + ' ' + QByteArray::number(palette.GetColorBlue(cell));
    return key;
}

} // namespace palettecache

TFormsPaletteCache::TFormsPaletteCache() = default;

TFormsPaletteCache::~TFormsPaletteCache() = default;

std::shared_ptr<const TOracleFormsColorAPI> TFormsPaletteCache::palette(TFormsAPI &api, const QString &filename)
{
    const QString key = palettecache::contentKey(filename);
    {
        std::lock_guard lock(m_mutex);
        if (!key.isEmpty())
            if (auto found = m_palettes.constFind(key); found != m_palettes.constEnd())
                return *found;
        ++m_reads;
    }
    // Read without the cache's lock, which a thread holding the library's lock may wait for.
    auto read = std::make_shared<TOracleFormsColorAPI>(api);
    try {
        read->ReadForm(filename);
    } catch (const std::exception &) {
        // No usable palette: every colour name falls back on its default.
        read = std::make_shared<TOracleFormsColorAPI>(api);
    }
    if (key.isEmpty())
        return read;
    const QByteArray cells = palettecache::cellsKey(*read);
    std::lock_guard lock(m_mutex);
    if (auto found = m_palettes.constFind(key); found != m_palettes.constEnd())
        return *found;
    std::shared_ptr<const TOracleFormsColorAPI> kept = read;
    if (auto equal = m_distinct.constFind(cells); equal != m_distinct.constEnd())
        kept = *equal;
    else
        m_distinct.insert(cells, kept);
    m_palettes.insert(key, kept);
    return kept;
}

int TFormsPaletteCache::readCount() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}
