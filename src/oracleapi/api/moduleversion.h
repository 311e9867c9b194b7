#pragma once

// What TFormsAPI::API_ModuleVersion answers for a file that does not tell its
// version (a PL/SQL library without the older libraries' mark); its text is
// "unknown", and it is neither older nor newer than the builder's.
constexpr int UnknownModuleVersion = -1;
