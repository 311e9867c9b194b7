#pragma once

// The middle of a report that is written while its run goes on, before the
// run knows what the report's head says (its counts and times): the pieces
// wait here, in memory while they are few, in a private temporary file once
// they grow, and are copied into the report behind its head at the end. The
// report then never holds more than one item's part in memory.

#include "core/text/stringcollection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

class TReportSpill
{
public:
    // Pieces stay in memory up to memoryLimit bytes; beyond that they go to the file.
    explicit TReportSpill(qsizetype memoryLimit = 4 << 20);
    ~TReportSpill();
    TReportSpill(const TReportSpill &) = delete;
    TReportSpill &operator=(const TReportSpill &) = delete;

    // Appends UTF-8 bytes.
    void Append(QByteArrayView bytes);
    // Appends text as UTF-8; raises TextError for an unpaired surrogate.
    void Append(QStringView text);

    qint64 Size() const { return m_size; }
    // Whether every byte appended is ASCII.
    bool IsAscii() const { return m_ascii; }
    // Whether the pieces went to a file.
    bool OnDisk() const { return m_fd >= 0; }
    // Hands the bytes in the order appended, in pieces of at most a megabyte.
    void ForEachPiece(const std::function<void(QByteArrayView)> &take) const;
    // All the bytes at once.
    QByteArray ReadAll() const;

private:
    void writeToFile(QByteArrayView bytes);

    qsizetype m_memoryLimit;
    QByteArray m_memory;
    QString m_fileName;
    int m_fd = -1;
    qint64 m_size = 0;
    bool m_ascii = true;
};

// Writes the report fn from its head, the spilled middle and its foot, as
// SaveReportText writes head + middle + foot with the encoding (emUnicode or
// emAutodetect), holding a piece of the middle at a time whatever its text:
// where the encoding depends on the whole text, the pieces are read twice.
// A stop asked for meanwhile raises RunInterruptedException and leaves fn as
// it was.
void SaveSpilledReportText(const QString &fn, TSaveEncodingMode encoding, const QString &head,
                           const TReportSpill &middle, const QString &foot);
// Writes the bytes head + middle + foot to fn as WriteReportFile does.
void WriteSpilledReportFile(const QString &fn, QByteArrayView head, const TReportSpill &middle,
                            QByteArrayView foot);
