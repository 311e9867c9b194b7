#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One process-wide object: how it is created and how it is destroyed.
struct StartupStep
{
    QString name;
    std::function<void()> create;
    std::function<void()> destroy;
};

// Creates the process-wide objects of a program in a fixed order and destroys
// them in the reverse order. Each program's main() holds one for its whole run.
//
// When a step fails, the steps created before it are destroyed again (in
// reverse) and the failure propagates.
class StartupOrder
{
public:
    // The core library's objects, in the order they must exist:
    // the string toolkit with its upper-case table first.
    static std::vector<StartupStep> coreSteps();

    explicit StartupOrder(std::vector<StartupStep> steps = coreSteps());
    ~StartupOrder();
    StartupOrder(const StartupOrder &) = delete;
    StartupOrder &operator=(const StartupOrder &) = delete;

    // The names of the created steps, in creation order.
    QStringList stepNames() const;

private:
    void destroyCreated() noexcept;

    std::vector<StartupStep> m_steps;
    size_t m_created = 0;
};
