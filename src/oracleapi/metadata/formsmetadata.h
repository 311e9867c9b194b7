#pragma once

#include "oracleapi/metadata/formsconstants.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// Everything that differs between Forms versions (property, object-type and status
// numbers, value constants and their labels) comes from one XML file per version
// beside the programs. Activation loads the active version's file into the
// process-wide tables below; they are read without a lock afterwards.

// One property, indexed by its number.
struct TFORMSAPI_PROPNAMEEntry
{
    QString propname;     // D2FP_ constant name
    qint32 val = 0;       // the property number again
    QString labelname;    // title in the label language
    qint32 datatype = 0;  // D2FP_TYP_TEXT, _BOOLEAN, _NUMBER or _OBJECT
    qint32 enumeration = -1;  // index into FormsPropertyValueGroups, -1 when none
    bool multiobj = false;    // object property heading a list (not a single reference)
};

// One object type, indexed by its number.
struct tQVARd2ffol
{
    QString constname;        // D2FFO_ constant name
    QString labelname;
    QString labelnamePlural;  // used in object paths
    qint32 imageindex = -1;
    qint32 sortorder = -1;    // 1-based position in the display order, -1 when not listed
    bool sortbyname = false;
};

// One status code, indexed by its number.
struct tQVARd2fsE
{
    QString constname;  // D2FS_ constant name
    QString text;       // its label
};

struct TQVARd2fc_PropValE
{
    QString constname;  // D2FC_ constant name
    qint32 value = 0;
    QString labelname;
};

struct TQVARd2fc_PropVal
{
    QString groupname;
    std::vector<TQVARd2fc_PropValE> values;
};

inline constexpr int FormsPropertyRows = 1001;
inline constexpr int FormsObjectTypeRows = 256;
// Status numbers beyond this are refused rather than growing the table without bound.
inline constexpr int FormsErrorRowLimit = 65536;

extern std::array<TFORMSAPI_PROPNAMEEntry, FormsPropertyRows> FormsPropertyTable;
extern std::array<tQVARd2ffol, FormsObjectTypeRows> FormsObjectTypeTable;
// One row per status number up to the largest in the file; numbers it skips are empty.
extern std::vector<tQVARd2fsE> FormsErrorTable;
extern std::vector<TQVARd2fc_PropVal> FormsPropertyValueGroups;
// Texts of a true and a false Boolean property.
extern QString BooleanTrueLabel;
extern QString BooleanFalseLabel;
// Language whose labels are read; set by the application shell, else taken from the
// NLS setting of the active home at the first load.
extern QString MetadataLanguage;

// The folder of the files shipped beside the programs: the executable's folder with a
// trailing "/", followed by "../../" when that folder holds no "forms11g.xml".
// Computed once per process.
QString GetMetadataDirectory();

// "forms50.xml" ... "forms12c.xml" for the version codes 0 to 8; empty for others.
QString FormsMetadataFileName(int versionCode);

// Loads the metadata of a version code from GetMetadataDirectory(). homeNlsLanguage is
// the active home's NLS language ("AMERICAN", or a whole setting such as
// "american_america.we8mswin1252"); its part before the first "_", upper case, becomes
// MetadataLanguage when that is still empty. A failed load leaves the tables partly
// filled and raises; the caller's activation fails with it.
void LoadFormsMetadata(int versionCode, const QString &homeNlsLanguage = QString());
// The same for a given file.
void LoadFormsMetadataFile(const QString &fileName, const QString &homeNlsLanguage = QString());

// Number of any constant name the system knows (case is ignored); -1 when absent.
qint32 TryGetConstantValue(const QString &name);
// The same; FormsAPIException with ErrorCode 1 when absent.
qint32 FindConstantValue(const QString &name);
// Property number of a property title (case is ignored); -1 when absent.
qint32 TryGetFormsPropertyByTitle(const QString &title);
// The same; FormsAPIException with ErrorCode 1 when absent.
qint32 FindFormsPropertyByTitle(const QString &title);

// Builds the two look-up lists from the current Forms and Reports tables. Both loads
// call it at their end, so that readers on other threads only ever search complete
// lists.
void RebuildMetadataLookupLists();
