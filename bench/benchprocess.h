#pragma once

#include "core/startup/startuporder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <optional>

// What the module benchmarks set up first: the application (the metadata files are
// found beside the program, as the programs find theirs), a registry store in a
// temporary folder so that a run leaves the user's settings alone, and the
// process-wide objects, made once the store is chosen.
class BenchProcess
{
public:
    BenchProcess(int &argc, char **argv) : m_app(argc, argv)
    {
        qputenv("QUELVAR_REGISTRY_DIR", m_registry.path().toLocal8Bit());
        m_startup.emplace();
    }

private:
    QCoreApplication m_app;
    QTemporaryDir m_registry;
    std::optional<StartupOrder> m_startup;
};
