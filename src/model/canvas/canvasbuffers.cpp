#include "model/canvas/canvasbuffers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace canvasbuffers {

// At most this many blocks, of at most this many bytes together, wait for reuse. A
// directory compare lets several pictures go at a time, in a few sizes: with half as
// many blocks most of them were freed and their memory mapped fresh again.
constexpr std::size_t keptBlocks = 8;
constexpr qsizetype keptBytes = 12 << 20;
// A block serves a picture that needs at least this share of it (in eighths): a small
// picture kept for long does not hold a large block.
constexpr qsizetype fitEighths = 6;
// Larger pictures are not pooled.
constexpr qsizetype largestPooled = 64 << 20;
// Each block starts with its size; the pixels follow, aligned as malloc aligns.
constexpr qsizetype headerBytes = 16;

// The kept blocks, each the start of a block. Everything here is trivially
// destructible and constant-initialized, so a picture let go while the program ends
// still finds it in place.
std::mutex mutex;
std::array<unsigned char *, keptBlocks> kept{};
qsizetype keptTotal = 0;

qsizetype &sizeOf(unsigned char *block)
{
    return *reinterpret_cast<qsizetype *>(block);
}

// A kept block of at least the bytes that the bytes fill well enough, else a new one;
// nullptr when memory runs out.
unsigned char *take(qsizetype bytes)
{
    {
        const std::lock_guard lock(mutex);
        unsigned char **best = nullptr;
        for (unsigned char *&block : kept)
            if (block && sizeOf(block) >= bytes && sizeOf(block) * fitEighths <= bytes * 8
                && (!best || sizeOf(block) < sizeOf(*best)))
                best = &block;
        if (best) {
            keptTotal -= sizeOf(*best);
            return std::exchange(*best, nullptr);
        }
    }
    auto *block = static_cast<unsigned char *>(std::malloc(size_t(headerBytes + bytes)));
    if (block)
        sizeOf(block) = bytes;
    return block;
}

// The picture's cleanup: its block waits for the next picture, or goes.
void giveBack(void *info)
{
    auto *block = static_cast<unsigned char *>(info);
    {
        const std::lock_guard lock(mutex);
        if (keptTotal + sizeOf(block) <= keptBytes)
            for (unsigned char *&slot : kept)
                if (!slot) {
                    slot = block;
                    keptTotal += sizeOf(block);
                    return;
                }
    }
    std::free(block);
}

} // namespace canvasbuffers

QImage NewCanvasPicture(const QSize &size)
{
    using namespace canvasbuffers;
    const qsizetype bytesPerLine = qsizetype(std::max(0, size.width())) * 4;
    const qsizetype bytes = bytesPerLine * std::max(0, size.height());
    if (size.isEmpty() || bytes > largestPooled)
        return QImage(size, QImage::Format_ARGB32);
    unsigned char *block = take(bytes);
    if (!block)
        return QImage(size, QImage::Format_ARGB32);  // null, as a picture the heap cannot hold
    QImage picture(block + headerBytes, size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32, giveBack,
                   block);
    if (picture.isNull())
        giveBack(block);
    return picture;
}
