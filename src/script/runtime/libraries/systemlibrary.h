#pragma once

#include "script/runtime/scriptfunctionsunit.h"

// The first library, "System": the program's arguments, tick count, beep and
// sleep, user and computer name, starting programs, the clipboard, file
// versions, environment variables, digests and registry values. It also
// registers the script type aliases and the "||" operator.
class TScriptFunctions_System : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};

// Host's step on the main thread: with wait the program's exit code (-1 when
// it cannot start), without wait 0 once the program has started (-1 when it
// cannot); such a program ends with ours at the latest. The command is split by the double-quote rules.
int HostCommand(const QString &cmd, bool wait, bool hidden);
