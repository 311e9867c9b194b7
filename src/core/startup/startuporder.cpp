/*
 * Runs a list of create and destroy steps as one scoped object: the constructor runs the creates
 * front to back, the destructor the destroys back to front. Both rely on m_created, the count of
 * steps whose create has returned, so unwinding touches just those.
 */
#include "core/startup/startuporder.h"

#include "core/cli/cliparser.h"
#include "core/cli/logger.h"
#include "core/text/stringcollection.h"

#include <QCoreApplication>

std::vector<StartupStep> StartupOrder::coreSteps()
{
    return {
        {QStringLiteral("string toolkit"), InitStringCollection, DoneStringCollection},
        // Parses the whole command line of the application object (when one
        // exists); an unknown "API" value stops the start-up here.
        {QStringLiteral("command-line parser"),
         [] {
             CreateCLIParser(QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList());
         },
         DestroyCLIParser},
        {QStringLiteral("debug log"), CreateDebugLog, DestroyDebugLog},
    };
}

StartupOrder::StartupOrder(std::vector<StartupStep> steps) : m_steps(std::move(steps))
{
    try {
        for (; m_created < m_steps.size(); ++m_created) {
            if (m_steps[m_created].create)
                m_steps[m_created].create();
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the finished steps are undone
        // here. The failing step was not counted, so its destroy does not run.
        destroyCreated();
        throw;
    }
}

StartupOrder::~StartupOrder()
{
    destroyCreated();
}

QStringList StartupOrder::stepNames() const
{
    QStringList names;
    for (size_t i = 0; i < m_created; ++i)
        names.append(m_steps[i].name);
    return names;
}

void StartupOrder::destroyCreated() noexcept
{
    while (m_created > 0) {
        const StartupStep &step = m_steps[--m_created];
        if (step.destroy)
            step.destroy();
    }
}
