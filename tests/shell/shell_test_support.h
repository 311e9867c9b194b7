#pragma once

#include "test_support.h"

#include "core/cli/cliparser.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace shelltest {

using testsupport::ScopedEnvironmentVariable;

// Points the registry store and the user's data folder (crash reports) at
// fresh folders for the life of the object.
class TemporaryRegistry
{
public:
    QString storeFile() const { return m_dir.file(QStringLiteral("HKEY_CURRENT_USER.json")); }
    QString dataFolder() const { return m_data.path(); }

private:
    testsupport::TempDir m_dir;
    testsupport::TempDir m_data;
    ScopedEnvironmentVariable m_registry{"QUELVAR_REGISTRY_DIR", m_dir.path()};
    ScopedEnvironmentVariable m_dataHome{"XDG_DATA_HOME", m_data.path()};
};

// Parses the arguments into the process-wide parser for the life of the object.
class CommandLine
{
public:
    explicit CommandLine(const QStringList &arguments) { CreateCLIParser(arguments); }
    ~CommandLine() { CreateCLIParser(QStringList()); }
};

using testsupport::expectRaises;

// Delivers queued calls and deferred deletions until the condition holds, or
// gives up after a bounded number of rounds (no time limit is involved).
inline bool processUntil(const std::function<bool()> &condition, int rounds = 100)
{
    for (int round = 0; round < rounds; ++round) {
        if (condition())
            return true;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return condition();
}

} // namespace shelltest
