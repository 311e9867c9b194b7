#pragma once

// Host units for running scripts in tests and in script_run: the run unit
// (PrintLn, the type synonyms and "||") and a test unit with classes, errors
// and parameters that exercise the binding.

#include "script/engine/engine.h"

#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace scripttest {

// What a run collects; handed to the run as its host context.
struct TestRun
{
    QStringList output;
    std::shared_ptr<int> freed = std::make_shared<int>(0); // host objects freed
    std::unique_ptr<script::HostObject> shared;            // lent to the script, not owned by it

    // The script's call of Reached, for tests that act on a run at that point.
    void waitUntilReached();
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
};

std::shared_ptr<script::HostUnit> makeRunUnit();
std::shared_ptr<script::HostUnit> makeTestUnit();

// Compiles and runs a script on a thread with the stack it needs. The text is
// either the compile messages ("KIND SOURCE LINE:COL TEXT" lines) or the output
// lines followed by the escaped exception ("CLASS: MESSAGE at SOURCE LINE:COL").
struct ScriptOutcome
{
    bool compiled = false;
    QStringList messages;
    QStringList output;
    QString error;
    script::RunResult::Status status = script::RunResult::Status::Finished;
};
ScriptOutcome runScript(const script::ScriptEngine &engine, const QString &text);

} // namespace scripttest
