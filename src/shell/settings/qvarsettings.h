#pragma once

#include "shared_resources/tcolor.h"
#include "shell/settings/settingsvalues.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

// A date and time as days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;

TDateTime QDateTimeToTDateTime(const QDateTime &dateTime);
QDateTime TDateTimeToQDateTime(TDateTime value);

// One language of the metadata labels and the user interface.
struct tLanguageElement
{
    QString OracleCode;  // the NLS language name ("AMERICAN")
    QString Language;    // English name
    QString Native;      // name in the language itself
    bool Forms = false;
    bool Reports = false;
    bool GUI = false;
};

// The family of the system's fixed-pitch font as the font database names it: the
// editors' default font. Without a GUI application, fontconfig's generic
// "monospace".
QString SystemFixedFontFamily();

// How ApplyEditorSettings prepares an editor's highlighter.
enum THighlightMode { hlmNone, hlmP2S, hlmSQL };

// Every persistent user setting of the GUI program, one named value each under
// the settings key of the registry. Loaded at construction; written as a whole by
// SaveSettings, never at destruction.
class TQvarSettings
{
public:
    TQvarSettings();
    TQvarSettings(const TQvarSettings &) = default;
    TQvarSettings &operator=(const TQvarSettings &) = default;

    // "\\HKEY_CURRENT_USER\Software\Karvel\Quelvar\"
    QString RegistryKey() const { return m_registryKey; }

    // Reads every value, every editor flag and "languages.xml". A flag missing from
    // the store keeps its current value.
    void ReLoadSettings();
    // Writes every value and every editor flag in one replacement of the store:
    // on a RegistryException nothing has changed.
    void SaveSettings() const;

    // One editor flag by switch name (case ignored). Unknown names raise
    // "invalid default editor setting asked!" / "... to write!".
    bool GetEditorSetting(const QString &PropName) const;
    void SetEditorSetting(const QString &PropName, bool Value);
    // The switch names in sorted order.
    QStringList EditorSettingNames() const;

    const QList<tLanguageElement> &LanguageList() const { return m_languageList; }

    // The stored form of a connect string (password removed first when
    // passwords are not saved), and back.
    QString EncodeDB(const QString &db) const;
    QString DecodeDB(const QString &db) const;

    // The nine lines of the script a new script starts with, each ended by CR LF.
    static QString defaultScriptSource();
    // The number of stored values and editor flags.
    static int valueCount();
    static int editorFlagCount();

#define QVAR_TYPE_BOOL bool
#define QVAR_TYPE_INT int
#define QVAR_TYPE_COLOR TColor
#define QVAR_TYPE_ENUM int
#define QVAR_TYPE_DATE TDateTime
#define QVAR_TYPE_TEXT QString
#define QVAR_TYPE_DB QString
#define QVAR_TYPE_FONT QString
#define QVAR_GET_PLAIN(prop) return m_##prop;
#define QVAR_GET_BOOL QVAR_GET_PLAIN
#define QVAR_GET_INT QVAR_GET_PLAIN
#define QVAR_GET_COLOR QVAR_GET_PLAIN
#define QVAR_GET_ENUM QVAR_GET_PLAIN
#define QVAR_GET_DATE QVAR_GET_PLAIN
#define QVAR_GET_TEXT QVAR_GET_PLAIN
#define QVAR_GET_DB QVAR_GET_PLAIN
#define QVAR_GET_FONT(prop) return m_##prop.isNull() ? SystemFixedFontFamily() : m_##prop;
#define QVAR_ACCESSORS(kind, prop, name, dflt)                                   \
    QVAR_TYPE_##kind prop() const { QVAR_GET_##kind(prop) }                       \
    void set##prop(const QVAR_TYPE_##kind &value) { m_##prop = value; }
    QVAR_SETTINGS_VALUES(QVAR_ACCESSORS)
#undef QVAR_ACCESSORS

private:

#define QVAR_FIELD(kind, prop, name, dflt) QVAR_TYPE_##kind m_##prop = dflt;
    QVAR_SETTINGS_VALUES(QVAR_FIELD)
#undef QVAR_FIELD

    QString m_registryKey;
    // Sorted by name.
    std::vector<std::pair<QString, bool>> m_editorSettings;
    QList<tLanguageElement> m_languageList;
};

// The languages of a "languages.xml": one per child element of the root, in
// document order. A missing file gives none, a damaged one those read before
// the damage.
QList<tLanguageElement> ReadLanguageList(const QString &fileName);

// The process-wide settings. QvarSettings raises a SystemException while they are
// neither loaded nor provided.
TQvarSettings &QvarSettings();
// Loads them now.
void CreateQvarSettings();
// Lets the first use load them: a run that reads no setting (a usage text) reads no
// settings store.
void ProvideQvarSettings();
// Frees them; afterwards they are neither loaded nor provided.
void DestroyQvarSettings();

// A connect string without its password: the user, then "@" and the alias when
// there is one. The alias starts at the last "@", since a password may hold one.
QString RemoveDBPassword(const QString &db);
// True when db is empty or holds a "/"; else err is "No database password specified!".
bool ValidateDBConnection(const QString &db, QString &err);
// Where HTML reports find their pictures: the command line's "BASEDIR", else
// the setting "Export_HTMLImageLocation", else the pictures of the metadata folder.
QString GetExportHTMLBaseLocation();
