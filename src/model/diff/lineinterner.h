#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace diffcore {

// Gives each distinct line a small id, starting at 1: id 0 stands for an empty entry of an
// item list, which no text can equal. Lines are told apart by their full text, the hash only
// finds the candidates. The views must stay valid while the interner is used.
class LineInterner
{
public:
    explicit LineInterner(size_t expectedLines);

    int id(QStringView line) { return id(line, hashOf(line)); }
    // The ids of many lines, appended to ids; faster than one by one for long texts.
    void appendIds(const std::vector<QStringView> &lines, std::vector<int> &ids);
    // One past the largest id handed out.
    int idCount() const { return int(m_lines.size()); }

private:
    struct Slot
    {
        std::uint32_t tag = 0; // high half of the hash, to skip most text compares
        int id = 0;            // 0: free
    };

    static std::uint64_t hashOf(QStringView line);
    int id(QStringView line, std::uint64_t hash);
    void grow();

    std::vector<Slot> m_slots;      // open addressing, linear probing, power-of-two size
    std::vector<QStringView> m_lines; // the text of each id; index 0 unused
    size_t m_mask = 0;
};

} // namespace diffcore
