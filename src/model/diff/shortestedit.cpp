#include "model/diff/shortestedit.h"

#include "model/diff/diffexception.h"

#include <climits>
#include <utility>

namespace diffcore {

// The divide-and-conquer search over two id arrays. Furthest-reaching paths run from both
// corners of the edit graph; where they overlap the problem splits into two halves that
// are solved the same way. Diagonal k holds the points with x - y = k; the forward vector
// keeps the largest x reached on each diagonal, the backward vector the smallest.
class EditSearch
{
public:
    EditSearch(const int *a, int n, const int *b, int m, char *deleted, char *inserted,
               const QString &failMessage)
        : m_a(a), m_b(b), m_deleted(deleted), m_inserted(inserted),
          m_forward(size_t(n) + size_t(m) + 3), m_backward(size_t(n) + size_t(m) + 3),
          m_offset(m + 1), m_failMessage(failMessage)
    {
    }

    void compare(int xoff, int xlim, int yoff, int ylim)
    {
        // Common head and tail need no search.
        while (xoff < xlim && yoff < ylim && m_a[xoff] == m_b[yoff]) {
            ++xoff;
            ++yoff;
        }
        while (xlim > xoff && ylim > yoff && m_a[xlim - 1] == m_b[ylim - 1]) {
            --xlim;
            --ylim;
        }
        if (xoff == xlim) {
            for (int y = yoff; y < ylim; ++y)
                m_inserted[y] = 1;
            return;
        }
        if (yoff == ylim) {
            for (int x = xoff; x < xlim; ++x)
                m_deleted[x] = 1;
            return;
        }
        // Both halves cost at most half of the whole, so the recursion depth is logarithmic.
        const auto [xmid, ymid] = split(xoff, xlim, yoff, ylim);
        compare(xoff, xmid, yoff, ymid);
        compare(xmid, xlim, ymid, ylim);
    }

private:
    int &fwd(int diagonal) { return m_forward[size_t(diagonal + m_offset)]; }
    int &bwd(int diagonal) { return m_backward[size_t(diagonal + m_offset)]; }

    // A point on a shortest path through the box, found where the two searches meet.
    // Diagonals are kept inside the box; the entry beside a newly opened diagonal gets a
    // value that never wins, so the edges need no special case.
    std::pair<int, int> split(int xoff, int xlim, int yoff, int ylim)
    {
        const int dmin = xoff - ylim;
        const int dmax = xlim - yoff;
        const int fmid = xoff - yoff;
        const int bmid = xlim - ylim;
        const bool odd = ((fmid - bmid) & 1) != 0;
        int fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        fwd(fmid) = xoff;
        bwd(bmid) = xlim;

        for (int round = 1;; ++round) {
            if (round > kMaxDiagonals)
                throw DiffException(m_failMessage);

            if (fmin > dmin)
                fwd(--fmin - 1) = -1;
            else
                ++fmin;
            if (fmax < dmax)
                fwd(++fmax + 1) = -1;
            else
                --fmax;
            for (int d = fmax; d >= fmin; d -= 2) {
                const int lo = fwd(d - 1);
                const int hi = fwd(d + 1);
                int x = lo >= hi ? lo + 1 : hi;
                int y = x - d;
                while (x < xlim && y < ylim && m_a[x] == m_b[y]) {
                    ++x;
                    ++y;
                }
                fwd(d) = x;
                if (odd && bmin <= d && d <= bmax && bwd(d) <= x)
                    return {x, y};
            }

            if (bmin > dmin)
                bwd(--bmin - 1) = INT_MAX;
            else
                ++bmin;
            if (bmax < dmax)
                bwd(++bmax + 1) = INT_MAX;
            else
                --bmax;
            for (int d = bmax; d >= bmin; d -= 2) {
                const int lo = bwd(d - 1);
                const int hi = bwd(d + 1);
                int x = lo < hi ? lo : hi - 1;
                int y = x - d;
                while (x > xoff && y > yoff && m_a[x - 1] == m_b[y - 1]) {
                    --x;
                    --y;
                }
                bwd(d) = x;
                if (!odd && fmin <= d && d <= fmax && x <= fwd(d))
                    return {x, y};
            }
        }
    }

    const int *m_a;
    const int *m_b;
    char *m_deleted;
    char *m_inserted;
    std::vector<int> m_forward;
    std::vector<int> m_backward;
    int m_offset;
    QString m_failMessage;
};

EditMarks shortestEdit(const std::vector<int> &a, const std::vector<int> &b, int idCount,
                       const QString &failMessage)
{
    EditMarks marks;
    marks.deleted.assign(a.size(), 0);
    marks.inserted.assign(b.size(), 0);

    std::vector<char> inA(size_t(idCount), 0);
    std::vector<char> inB(size_t(idCount), 0);
    for (int id : a)
        inA[size_t(id)] = 1;
    for (int id : b)
        inB[size_t(id)] = 1;

    // Keep only the elements that have a partner candidate on the other side.
    std::vector<int> keptA, keptB, posA, posB;
    for (size_t i = 0; i < a.size(); ++i) {
        if (inB[size_t(a[i])]) {
            keptA.push_back(a[i]);
            posA.push_back(int(i));
        } else {
            marks.deleted[i] = 1;
        }
    }
    for (size_t j = 0; j < b.size(); ++j) {
        if (inA[size_t(b[j])]) {
            keptB.push_back(b[j]);
            posB.push_back(int(j));
        } else {
            marks.inserted[j] = 1;
        }
    }

    const int n = int(keptA.size());
    const int m = int(keptB.size());
    std::vector<char> deleted(keptA.size(), 0);
    std::vector<char> inserted(keptB.size(), 0);
    EditSearch search(keptA.data(), n, keptB.data(), m, deleted.data(), inserted.data(),
                      failMessage);
    search.compare(0, n, 0, m);

    for (int i = 0; i < n; ++i)
        if (deleted[size_t(i)])
            marks.deleted[size_t(posA[size_t(i)])] = 1;
    for (int j = 0; j < m; ++j)
        if (inserted[size_t(j)])
            marks.inserted[size_t(posB[size_t(j)])] = 1;
    return marks;
}

} // namespace diffcore
