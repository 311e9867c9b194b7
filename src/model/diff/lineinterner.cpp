#include "model/diff/lineinterner.h"

#include <algorithm>
#include <cstring>

namespace diffcore {

LineInterner::LineInterner(size_t expectedLines)
{
    size_t capacity = 16;
    while (capacity < expectedLines * 2)
        capacity *= 2;
    m_slots.resize(capacity);
    m_mask = capacity - 1;
    m_lines.reserve(expectedLines / 2 + 1);
    m_lines.emplace_back(); // id 0 is never a line
}

std::uint64_t LineInterner::hashOf(QStringView line)
{
    // Multiply-and-fold over eight bytes at a time; good spread for a table, not a digest.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const auto *bytes = reinterpret_cast<const unsigned char *>(line.utf16());
    size_t size = size_t(line.size()) * 2;
    std::uint64_t h = 0xC2B2AE3D27D4EB4Full ^ (size * kMul);
    while (size >= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, bytes, 8);
        h = (h ^ chunk) * kMul;
        h ^= h >> 29;
        bytes += 8;
        size -= 8;
    }
    std::uint64_t tail = 0;
    if (size > 0) // the empty line may have no storage at all
        std::memcpy(&tail, bytes, size);
    h = (h ^ tail) * kMul;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

void LineInterner::appendIds(const std::vector<QStringView> &lines, std::vector<int> &ids)
{
    // Hash a block first, then look up while the slots of the lines a little ahead are
    // fetched: the table is far larger than the cache, so each lookup would otherwise wait
    // for memory. Blocks keep the hashes of a long text from taking memory of their own.
    constexpr size_t kAhead = 16;
    constexpr size_t kBlock = 4096;
    std::vector<std::uint64_t> hashes(std::min(lines.size(), kBlock));
    ids.reserve(ids.size() + lines.size());
    for (size_t first = 0; first < lines.size(); first += kBlock) {
        const size_t count = std::min(kBlock, lines.size() - first);
        for (size_t i = 0; i < count; ++i)
            hashes[i] = hashOf(lines[first + i]);
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                __builtin_prefetch(&m_slots[size_t(hashes[i + kAhead]) & m_mask]);
            ids.push_back(id(lines[first + i], hashes[i]));
        }
    }
}

int LineInterner::id(QStringView line, std::uint64_t hash)
{
    const auto tag = std::uint32_t(hash >> 32);
    size_t index = size_t(hash) & m_mask;
    while (m_slots[index].id != 0) {
        const Slot &slot = m_slots[index];
        if (slot.tag == tag && m_lines[size_t(slot.id)] == line)
            return slot.id;
        index = (index + 1) & m_mask;
    }
    const int id = int(m_lines.size());
    m_lines.push_back(line);
    m_slots[index] = Slot{tag, id};
    if (m_lines.size() * 2 > m_slots.size())
        grow();
    return id;
}

void LineInterner::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.id == 0)
            continue;
        size_t index = size_t(hashOf(m_lines[size_t(slot.id)])) & m_mask;
        while (m_slots[index].id != 0)
            index = (index + 1) & m_mask;
        m_slots[index] = slot;
    }
}

} // namespace diffcore
