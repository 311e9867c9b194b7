#pragma once

#include <QString>

#include <vector>

namespace diffcore {

// Which elements a shortest edit script removes from the first sequence (deleted) and
// takes from the second (inserted); every other element is matched, in order, with the
// unmarked element of the same rank in the other sequence.
struct EditMarks
{
    std::vector<char> deleted;
    std::vector<char> inserted;
};

// The greatest number of search rounds one split may take before the compare gives up.
inline constexpr int kMaxDiagonals = 16777215;

// Finds a shortest edit script between two sequences of dense ids (each in [0, idCount))
// with the linear-space middle-snake search. Elements that occur in one sequence only can
// never be matched, so they are marked up front and left out of the search: the script
// stays minimal and the quadratic part of the work sees only the ambiguous elements.
// Throws DiffException(failMessage) when a split needs more than kMaxDiagonals rounds.
EditMarks shortestEdit(const std::vector<int> &a, const std::vector<int> &b, int idCount,
                       const QString &failMessage);

} // namespace diffcore
