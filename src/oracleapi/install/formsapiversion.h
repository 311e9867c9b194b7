#pragma once

#include <QString>

// API version codes name one Forms Open API version:
//   0 Forms 5.0, 1 Forms 5.2, 2 Forms 6.0, 3 Forms 6i, 4 Forms 9i, 5 Forms 10g,
//   6 Forms 10gR2, 7 Forms 11g, 8 Forms 12c; -1 when none is active.
// The installation scan lists both 5.x versions as code 0; activation tells them apart.
inline constexpr int FormsAPIVersionCount = 9;

// The Forms Open API library of a version ("libfrmd2f.so"). Raises SystemException
// "Invalid Forms version constant specified (ver=<code>)" for any other code.
QString GetFormsAPIDllName(int version);
// The Forms compiler of a version: "f50gen32" (0, 1), "ifcmp60" (2, 3), "ifcmp90"
// (4, 5), "frmcmp" (6 to 8); the same SystemException for any other code.
QString GetFormsCompilerName(int version);

// "Forms6i" and "Oracle Developer 6i" for code 3 and so on. Raise SystemException
// "Unknown API Version" for a code outside 0 to 8.
QString FormsAPIShortName(int version);
QString FormsAPIProductName(int version);

// The environment variable and registry value holding a version's module search
// path; "FORMS_PATH" for any code outside 0 to 8.
QString FormsPathVariableName(int version);

// The file names by which an installation is recognised. Windows names map to
// their Linux form: "NAME.exe" is "NAME", "NAME.dll" is "libNAME.so".
namespace formsinstallfiles {
inline const QString OracleKey = QStringLiteral("oracle.key");
inline const QString OciLibrary = QStringLiteral("liboci.so");
inline const QString OciW32Library = QStringLiteral("libociw32.so");
} // namespace formsinstallfiles

// The path of a version's library below an Oracle bin folder: the bin folder
// itself, else the home's "lib" folder beside it. When neither holds the file,
// the path in the bin folder (where it is expected).
QString FormsAPILibraryPath(const QString &binFolder, int version);

// Bitness of the running program, 32 or 64.
int ProgramBitness();
