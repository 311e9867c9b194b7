#pragma once

#include <QStringList>

// The Forms built-ins as "PACKAGE.BUILTIN" texts, shared by every TFormsAPI object
// of the process. Filled once from the library (under FormsAPILock) and emptied
// when another installation is activated.
QStringList &FormsBuiltInsCache();
void ClearFormsBuiltInsCache();
