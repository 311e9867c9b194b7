#include "oracleapi/palette/palettecache.h"

#include "core/system/environment.h"
#include "core/tasks/digests.h"
#include "oracleapi/palette/oracleformscolorapi.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <exception>
#include <sys/stat.h>

namespace palettecache {

// What tells one state of one file from every other without reading it: its device,
// inode, size and the times of its last write and status change, to the nanosecond;
// empty when the file cannot be looked at. A file written again gets a new status
// change time, so an equal key means the same bytes.
QString stateKey(const QString &filename)
{
    struct stat st{};
    if (::stat(QFile::encodeName(filename).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(st.st_dev)
        .arg(st.st_ino)
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec));
}

// What tells a file's content apart: its size and digest; empty when it cannot be read.
QString contentKey(const QString &filename)
{
    try {
        return QString::number(QFileInfo(filename).size()) + QLatin1Char(':') + FileMD5(filename);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace palettecache

QByteArray PaletteCellsKey(const TOracleFormsColorAPI &palette)
{
    QByteArray key = QByteArray::number(palette.Count());
    for (int cell = 0; cell < palette.Count(); ++cell)
        key += '\n' + palette.GetColorName(cell).toUtf8() + ' ' + QByteArray::number(palette.GetColorRed(cell)) + ' '
               + QByteArray::number(palette.GetColorGreen(cell)) + ' ' + QByteArray::number(palette.GetColorBlue(cell));
    return key;
}

TFormsPaletteCache::TFormsPaletteCache() = default;

TFormsPaletteCache::~TFormsPaletteCache() = default;

std::shared_ptr<const TOracleFormsColorAPI> TFormsPaletteCache::palette(TFormsAPI &api, const QString &filename)
{
    // A file asked for again (each side of a compare asks more than once) is found by
    // its state, without reading it for its digest.
    const QString state = palettecache::stateKey(filename);
    if (!state.isEmpty()) {
        std::lock_guard lock(m_mutex);
        if (auto found = m_byState.constFind(state); found != m_byState.constEnd())
            return *found;
    }
    std::shared_ptr<const TOracleFormsColorAPI> kept = byContent(api, filename);
    if (!state.isEmpty()) {
        std::lock_guard lock(m_mutex);
        m_byState.insert(state, kept);
    }
    return kept;
}

std::shared_ptr<const TOracleFormsColorAPI> TFormsPaletteCache::byContent(TFormsAPI &api, const QString &filename)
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
        read->ReadForm(filename, workFolder());
    } catch (const std::exception &) {
        // No usable palette: every colour name falls back on its default.
        read = std::make_shared<TOracleFormsColorAPI>(api);
    }
    if (key.isEmpty())
        return read;
    const QByteArray cells = PaletteCellsKey(*read);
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

QString TFormsPaletteCache::workFolder()
{
    std::lock_guard lock(m_mutex);
    if (!m_workFolder)
        m_workFolder = std::make_unique<QTemporaryDir>(GetTempDirectory() + QStringLiteral("palettes_XXXXXX"));
    return m_workFolder->isValid() ? m_workFolder->path() : QString();
}

int TFormsPaletteCache::readCount() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}
