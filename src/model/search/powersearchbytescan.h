#pragma once

#include "core/tasks/digests.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the byte scan found of one file.
struct TPowerSearchScanResult
{
    bool mayHold = true;
    QByteArray bytes; // a text file's content, when the scan read it whole
    std::optional<TFileDigests> digests; // a module file's, when it may hold a word
};

// The byte scan that spares a search the load of a file that cannot hit: whether the
// file's bytes hold one of the search's quick words, ASCII letters in either case.
// Made once per run; reading and scanning need neither the library nor the engine, so
// one scan serves any number of threads at once.
class TPowerSearchByteScan
{
public:
    // words: the engine's quick search words. modulesToo: whether a module file's bytes
    // tell (not when inherited values count or a replace also searches defaults: those
    // values come from elsewhere).
    TPowerSearchByteScan(const QStringList &words, bool modulesToo);

    // Whether the file may hold a word: true whenever the scan cannot tell (no word, a
    // word the bytes need not hold as it stands, a file that cannot be read). bytesRead,
    // when given, receives a text file's content when the scan read it whole.
    bool mayHold(const QString &filename, QByteArray *bytesRead = nullptr) const;

private:
    QStringList m_words; // upper-cased; empty when the scan cannot tell
    std::vector<QByteArray> m_patterns; // the words' bytes with bit 5 clear
    qsizetype m_shortest = 0;
    bool m_modulesToo = false;
};

namespace powersearchscan {

// Whether bytes hold one of the patterns (each with bit 5 of every byte clear), each byte
// compared with bit 5 cleared: ASCII letters in either case.
bool containsAnyFolded(QByteArrayView bytes, const std::vector<QByteArray> &patterns);

} // namespace powersearchscan
