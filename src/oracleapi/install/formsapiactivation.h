#pragma once

#include <QString>

// Makes the installation at an Oracle home (given with or without "/bin") the
// active one: its version code, home and description in the process-wide state,
// ORACLE_HOME and PATH of the process, the editor tab size, the 5.0/5.2 probe
// and the Forms and Reports metadata of the version. A home that was not
// detected yet is scanned on the spot.
//
// Either everything succeeds or nothing changes: on any failure the previous
// state, environment and metadata are restored before the error propagates.
// Raises SystemException "Invalid FormsAPI location '<home>' - ..." for a home
// without a usable installation, and refuses to switch while any TFormsAPI
// object exists, since those objects keep the library of the previous home.
void ActivateFormsAPIByHome(const QString &home);

// Activates the first enabled detected installation of a version code (1 is
// taken as 0: the scan lists both 5.x versions as 0). On return the code holds
// the activated code (0 or 1 for a 5.x installation), or -1 when no installation
// matched, in which case nothing has changed.
void ActivateFormsAPIByVersion(int &code);
