#pragma once

// What the batch tests share: a machine with a fresh registry store and the
// settings loaded, the simulated 12c installation active, copies of its sample
// modules, and an engine whose item events are recorded.

#include "modules/batch/oraclebatchadmin.h"
#include "test_support.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class TApplicationManager;

namespace batchtest {

// The simulated Oracle home and the sample modules of a version key ("12c").
QString homeOf(const QString &key);
QString samplesOf(const QString &key);

// The text of a file; empty when it cannot be read.
QByteArray contentOf(const QString &file);

// Records what a listener hears, as "kind file [line]" texts.
struct RecordedEvents
{
    explicit RecordedEvents(TOracleBatchAdmin &engine);
    std::unique_ptr<TOracleBatchAdminListener> listener;
    QStringList events;
    int started = 0;
    int ended = 0;
    QStringList errors;
};

class BatchTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Activates the home of a version key; the previous installation comes back after the test.
    void activate(const QString &key);
    // A copy of a sample module of a version in the test's folder (below sub when given).
    QString copySample(const QString &name, const QString &key = QStringLiteral("12c"),
                       const QString &as = QString());
    // Runs the engine over the files in one mode on the calling thread.
    void runBatch(int mode, const QStringList &files);
    TOracleBatchAdminItemBase *item(int index) const { return engine->BatchItems().at(index); }
    // "state: text grey" of an item.
    static QString outcomeOf(const TOracleBatchAdminItemBase *item);
    static QStringList linesOf(const TOracleBatchAdminItemBase *item);

    testsupport::TempDir work;
    std::unique_ptr<TOracleBatchAdmin> engine;

private:
    testsupport::TempDir m_registry;
    std::unique_ptr<testsupport::ScopedEnvironmentVariable> m_store;
    std::unique_ptr<testsupport::ScopedEnvironmentVariable> m_data;
    int m_version = -1;
    QString m_home;
    QString m_description;
    QString m_language;
};

// The manager that modules of the tests are made with.
TApplicationManager &testManager();

} // namespace batchtest
