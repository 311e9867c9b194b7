#pragma once

#include <QStringList>

// Exit codes of the console converter.
enum BrevantExitCode {
    BrevantConverted = 0,         // the counterpart was written
    BrevantInvalidArguments = 2,  // not exactly two arguments, or the first is no integer
    BrevantNoInstallation = 3,    // no usable installation of the requested code
    BrevantConversionFailed = 4,  // both the in-process and the compiler conversion failed
    BrevantSetupFailed = 5,       // activation, metadata or the API library failed; one line on stdout
};

// Chooses the installation of a console run and activates it. code: the
// requested version code in, the activated code out (-1 when none could be
// chosen). dontAsk: set when no person may be asked; cleared when more than one
// installation exists and none has the requested code.
void SelectConsoleAPI(int &code, bool &dontAsk);

// The program's work for its arguments (without the program name): converts one
// module file into its counterpart beside it and returns the exit code.
int BrevantMain(const QStringList &arguments);
