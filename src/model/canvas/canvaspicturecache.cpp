/*
 * Keeps drawn pictures by key within a byte budget, where both methods stamp an entry with a
 * rising counter under the mutex and keep drops the lowest stamps until the new picture fits.
 */
#include "model/canvas/canvaspicturecache.h"

namespace canvaspicturecache {

// The bytes of pictures (with their keys) kept at most: a few canvases' worth, so that
// the run's peak memory hardly grows.
constexpr qsizetype keptBytes = 16 << 20;

qsizetype bytesOf(const QByteArray &key, const QImage &picture)
{
    return key.size() + picture.sizeInBytes();
}

} // namespace canvaspicturecache

QImage TCanvasPictureCache::picture(const QByteArray &key)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_pictures.find(key);
    if (found == m_pictures.end())
        return QImage();
    found->used = ++m_uses;
    return found->picture;
}

void TCanvasPictureCache::keep(const QByteArray &key, const QImage &picture)
{
    using canvaspicturecache::bytesOf;
    const qsizetype bytes = bytesOf(key, picture);
    // A picture above the whole budget is refused here; otherwise the loop below would empty the
    // cache for it in vain.
    if (key.isEmpty() || picture.isNull() || bytes > canvaspicturecache::keptBytes)
        return;
    const std::lock_guard lock(m_mutex);
    if (m_pictures.contains(key))
        return;
    while (m_bytes + bytes > canvaspicturecache::keptBytes && !m_pictures.isEmpty()) {
        auto oldest = m_pictures.begin();
        for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        // Taken off before the erase, as the size is worked out from the entry itself.
        m_bytes -= bytesOf(oldest.key(), oldest->picture);
        m_pictures.erase(oldest);
    }
    m_pictures.insert(key, Entry{picture, ++m_uses});
    m_bytes += bytes;
}
