#pragma once

#include <QString>

// The program's base folder, ending in "/": the folder of the running program,
// followed by "../../" when that folder holds no "languages.xml" (a program run
// from its build folder finds the shipped files two levels up). Help, report
// templates, HTML resources and "languages.xml" are found relative to it.
// Computed afresh on every call.
QString GetApplicationBaseDir();
