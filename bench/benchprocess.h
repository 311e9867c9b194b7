#pragma once

#include "core/startup/startuporder.h"
#include "core/system/heapsettings.h"
#include "core/system/runtimedir.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// What the module benchmarks set up first: the heap as the programs set it, the
// application (the metadata files are
// found beside the program, as the programs find theirs), a registry store in a
// temporary folder so that a run leaves the user's settings alone, and the
// process-wide objects, made once the store is chosen. A benchmark that draws
// (canvas pictures) asks for a GUI application, offscreen when no platform is set.
class BenchProcess
{
public:
    BenchProcess(int &argc, char **argv, bool gui = false)
    {
        ConfigureHeap();
        if (gui) {
            EnsurePrivateRuntimeDir();
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        m_app = gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
        qputenv("QUELVAR_REGISTRY_DIR", m_registry.path().toLocal8Bit());
        m_startup.emplace();
    }

private:
    std::unique_ptr<QCoreApplication> m_app;
    QTemporaryDir m_registry;
    std::optional<StartupOrder> m_startup;
};
