/*
 * Feeds seeded random pairs to TDiff and judges the records by an independently computed longest
 * common subsequence length. The line test replays the records with rebuild, then holds
 * changedLines and DiffStats against the minimum derived from lcsLength. The character test walks
 * the records with one cursor per string instead, because there matches are recorded too. Both
 * draw their pairs from randomLines and edited, which share one generator per test, so an added or
 * removed draw changes the later pairs.
 */
#include "model/diff/diffengine.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>
#include <vector>

// Random pairs against a plain LCS table: the records must rebuild the second text from the
// first, every line they copy must be equal on both sides, and the number of changed lines
// must be the least possible.
namespace diffrandom {

// Keeps two rows of the table: cur[j] is the common length of the first i lines of a and the first
// j lines of b. For a = {a, b} and b = {b} the rows end in 0 and then 1, so the result is 1.
int lcsLength(const QStringList &a, const QStringList &b)
{
    // Column 0 stands for an empty prefix of b. It is never written, so it stays 0 in both rows
    // through the swaps and j - 1 is valid at j = 1.
    std::vector<int> prev(size_t(b.size()) + 1, 0), cur(size_t(b.size()) + 1, 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j)
            cur[size_t(j)] = a[i - 1] == b[j - 1] ? prev[size_t(j - 1)] + 1
                                                  : std::max(prev[size_t(j)], cur[size_t(j - 1)]);
        // The finished row becomes prev, which is why the result is read from there. With an empty
        // a the loop never runs and prev still holds zeros.
        std::swap(prev, cur);
    }
    return prev[size_t(b.size())];
}

// Applies the records to the first text; returns the rebuilt text, or a description of the
// first inconsistency found.
QStringList rebuild(const TDiff &diff, const QStringList &a, const QStringList &b, QString *error)
{
    QStringList out;
    int p = 0;
    // Copies the unchanged lines before a record. A position behind p or past the end is refused,
    // which catches records that overlap or come out of order.
    auto copyUpTo = [&](int x) {
        if (x < p || x > a.size())
            return false;
        while (p < x)
            out << a[p++];
        return true;
    };
    for (int k = 0; k < diff.ChangeCount(); ++k) {
        const TChangeRec r = diff.GetChanges(k);
        // The order of the tests matters: copyUpTo extends out before Y is compared with its size.
        // With a record at X 1, Y 1, one line is copied first and the size 1 then equals Y.
        if (r.Range <= 0 || !copyUpTo(r.X) || r.Y != out.size() || r.Kind == ckNone) {
            *error = QStringLiteral("record %1 (kind %2, X %3, Y %4, range %5) out of place")
                         .arg(k).arg(int(r.Kind)).arg(r.X).arg(r.Y).arg(r.Range);
            return {};
        }
        if (r.Kind != ckDelete)
            out << b.mid(r.Y, r.Range);
        // An added block takes nothing from the first text, so p stays where it is.
        if (r.Kind != ckAdd)
            p = r.X + r.Range;
        if (p > a.size()) {
            *error = QStringLiteral("record %1 runs past the first text").arg(k);
            return {};
        }
    }
    // p cannot exceed the size here, so the tail is copied without being refused.
    copyUpTo(int(a.size()));
    return out;
}

// A modified line counts as one deleted and one added. A modify of 2 and a delete of 1 give 5,
// which is 3 + 2 lines with nothing in common.
int changedLines(const TDiff &diff)
{
    int count = 0;
    for (int k = 0; k < diff.ChangeCount(); ++k) {
        const TChangeRec r = diff.GetChanges(k);
        count += r.Kind == ckModify ? 2 * r.Range : r.Range;
    }
    return count;
}

QStringList randomLines(std::mt19937 &rng, int alphabet, int maxLines)
{
    const int count = std::uniform_int_distribution<int>(0, maxLines)(rng);
    std::uniform_int_distribution<int> pick(0, alphabet - 1);
    QStringList lines;
    // One letter per line, never empty: joined with line breaks, the text splits into the same
    // list again, and an empty list gives an empty text.
    for (int i = 0; i < count; ++i)
        lines << QString(QChar(u'a' + pick(rng)));
    return lines;
}

// The second text derived from the first by a few random edits, so that the pairs range
// from nearly equal to unrelated.
QStringList edited(std::mt19937 &rng, QStringList lines, int alphabet)
{
    const int edits = std::uniform_int_distribution<int>(0, 8)(rng);
    std::uniform_int_distribution<int> pick(0, alphabet - 1);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the size. That appends for an insert, while the other two edits
        // then do nothing.
        const int at = std::uniform_int_distribution<int>(0, int(lines.size()))(rng);
        const QString line(QChar(u'a' + pick(rng)));
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0:
            lines.insert(at, line);
            break;
        case 1:
            if (at < lines.size())
                lines.removeAt(at);
            break;
        default:
            if (at < lines.size())
                lines[at] = line;
            break;
        }
    }
    return lines;
}

TEST(RandomLineCompare, RecordsRebuildTheSecondTextWithTheLeastChanges)
{
    std::mt19937 rng(20261212);
    for (int round = 0; round < 10000; ++round) {
        // Runs from 2 to 8 letters; the small alphabets make repeated lines frequent.
        const int alphabet = 2 + round % 7;
        const QStringList a = randomLines(rng, alphabet, 24);
        const QStringList b = round % 3 == 0 ? randomLines(rng, alphabet, 24) : edited(rng, a, alphabet);
        TDiff diff;
        ASSERT_TRUE(diff.CompareText(a.join('\n'), b.join('\n'), false));

        QString error;
        const QStringList rebuilt = rebuild(diff, a, b, &error);
        // Has to come before the comparison with b: rebuild returns an empty list on an error,
        // which would equal an empty b.
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error) << " for " << qPrintable(a.join(' '))
                                     << " / " << qPrintable(b.join(' '));
        ASSERT_EQ(rebuilt, b) << qPrintable(a.join(' ')) << " / " << qPrintable(b.join(' '));
        const int minimal = int(a.size() + b.size()) - 2 * lcsLength(a, b);
        ASSERT_EQ(changedLines(diff), minimal) << qPrintable(a.join(' ')) << " / " << qPrintable(b.join(' '));
        const TDiffStats stats = diff.DiffStats();
        ASSERT_EQ(stats.adds + stats.deletes + 2 * stats.modifies, minimal);
        ASSERT_EQ(stats.matches, lcsLength(a, b));
    }
}

TEST(RandomCharCompare, OneRecordPerElementWithTheLeastChanges)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        const QStringList a = randomLines(rng, 4, 30);
        const QStringList b = edited(rng, a, 4);
        TDiff diff;
        ASSERT_TRUE(diff.CompareChars(a.join(QString()), b.join(QString()), false));
        // Every character of both strings is consumed once, in order.
        int x = 0, y = 0, changes = 0;
        for (int k = 0; k < diff.ChangeCount(); ++k) {
            const TChangeRec r = diff.GetChanges(k);
            const bool takesX = r.Kind != ckAdd;
            const bool takesY = r.Kind != ckDelete;
            ASSERT_EQ(r.Range, 1);
            // X is checked only when the record takes a character from the first string, since an
            // add consumes none there.
            if (takesX) {
                ASSERT_EQ(r.X, x++);
            }
            if (takesY) {
                ASSERT_EQ(r.Y, y++);
            }
            if (r.Kind == ckNone) {
                ASSERT_EQ(r.chr1(), r.chr2());
            }
            changes += r.Kind == ckModify ? 2 : r.Kind == ckNone ? 0 : 1;
        }
        // Both cursors must reach the ends, so an unchanged tail has to be recorded here, unlike
        // in the line comparison.
        ASSERT_EQ(x, a.size());
        ASSERT_EQ(y, b.size());
        ASSERT_EQ(changes, int(a.size() + b.size()) - 2 * lcsLength(a, b));
    }
}

} // namespace diffrandom
