// The byte scan run ahead on worker threads gives each file the answer the run's own
// thread would give, keeps a text file's bytes for its load, and stops cleanly however
// much of a run was taken.

#include "model/search/powersearchbytescan.h"
#include "model/search/powersearchprefetch.h"
#include "test_support.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace prefetchtest {

class PowerSearchPrefetch : public ::testing::Test
{
protected:
    // 200 text files, every seventh holding the word; the last names a missing file.
    void SetUp() override
    {
        for (int i = 0; i < 200; ++i) {
            const QByteArray text = i % 7 == 0 ? QByteArray("begin NEEDLE end\n") : QByteArray("begin end\n");
            m_files << m_dir.write(QStringLiteral("f%1.sql").arg(i), text.repeated(1 + i % 5));
        }
        m_files << m_dir.file(QStringLiteral("missing.sql"));
    }

    testsupport::TempDir m_dir;
    QStringList m_files;
    const TPowerSearchByteScan m_scan{QStringList{QStringLiteral("needle")}, true};
};

TEST_F(PowerSearchPrefetch, WorkersGiveWhatTheScanGivesInOrder)
{
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        TPowerSearchPrefetch prefetch(m_scan, m_files, threads);
        for (int i = 0; i < int(m_files.size()); ++i) {
            QByteArray bytes;
            const bool expected = m_scan.mayHold(m_files[i], &bytes);
            const TPowerSearchScanResult result = prefetch.take(i);
            EXPECT_EQ(result.mayHold, expected) << i;
            EXPECT_EQ(result.bytes, bytes) << i;
        }
    }
}

TEST_F(PowerSearchPrefetch, StopsWhenLeftWithFilesNotTaken)
{
    // Workers run a window ahead of the last file taken and wait there; the object
    // goes without taking the rest.
    {
        TPowerSearchPrefetch prefetch(m_scan, m_files, 4);
        EXPECT_TRUE(prefetch.take(0).mayHold);
        EXPECT_TRUE(prefetch.take(63).mayHold);
    }
    // Never taken at all.
    TPowerSearchPrefetch untouched(m_scan, m_files, 2);
}

} // namespace prefetchtest
