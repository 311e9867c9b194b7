/*
 * Makes one detected Forms installation the active one for the whole process. Activation by
 * version looks for an enabled home of that version and hands it to activation by home, which sets
 * the global version, home, description and tab size along with ORACLE_HOME and PATH, and then
 * loads the metadata. A snapshot of this state is taken before the first of these changes and put
 * back if a later step throws; the exception still reaches the caller.
 */
#include "oracleapi/install/formsapiactivation.h"

#include "core/system/environment.h"
#include "core/system/systemexception.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/install/formsapidetecter.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/homesettings.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/objects/formsbuiltins.h"

namespace formsapiactivation {

// Everything activation changes, so that a failed activation can put it back.
struct ActiveState
{
    int version = -1;
    QString home;
    QString description;
    int tabSize = 2;
    QString metadataLanguage;
    QByteArray oracleHomeVariable;
    // qgetenv() gives an empty array for an unset variable as well as for an empty one; this flag
    // lets restore() tell them apart.
    bool oracleHomeSet = false;
    QByteArray pathVariable;

    static ActiveState current()
    {
        ActiveState state;
        state.version = CurrentFormsAPIVersion;
        state.home = CurrentOracleHome;
        state.description = CurrentFormsAPIDescription;
        state.tabSize = EditorTabSize.load();
        state.metadataLanguage = MetadataLanguage;
        state.oracleHomeVariable = qgetenv("ORACLE_HOME");
        state.oracleHomeSet = qEnvironmentVariableIsSet("ORACLE_HOME");
        state.pathVariable = qgetenv("PATH");
        return state;
    }

    void restore() const
    {
        CurrentFormsAPIVersion = version;
        CurrentOracleHome = home;
        CurrentFormsAPIDescription = description;
        EditorTabSize = tabSize;
        MetadataLanguage = metadataLanguage;
        if (oracleHomeSet)
            qputenv("ORACLE_HOME", oracleHomeVariable);
        else
            qunsetenv("ORACLE_HOME");
        qputenv("PATH", pathVariable);
        // A negative version means that no installation was active before, so there is no metadata
        // to load again.
        if (version >= 0) {
            try {
                LoadFormsMetadata(version);
                SetReportsVersion(version);
            } catch (const std::exception &) {
                // The previous files loaded before; if they no longer do, the
                // original failure is still the one to report.
            }
        }
    }
};

QString invalidLocation(const QString &home, const char *reason)
{
    return QStringLiteral("Invalid FormsAPI location '%1' - %2").arg(home, QString::fromLatin1(reason));
}

// The home folder itself: without a trailing "/" and without "/bin".
QString homeFolder(const QString &oracleHome)
{
    // The slash has to go first, or "/bin" would not be found at the end: "/opt/ora/bin/" becomes
    // "/opt/ora/bin" and then "/opt/ora".
    QString folder = oracleHome;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.endsWith(QLatin1String("/bin")))
        folder.chop(4);
    return folder;
}

// Forms 5.0 and 5.2 share one library file; only 5.0 names property 274 D2FP_NAME.
int probeFormsVersion5()
{
    // The probe object is created under version 0, and the global stays 0 until the caller assigns
    // the result, 0 or 1.
    CurrentFormsAPIVersion = 0;
    D2FS_SUCCESS = 0;
    TFormsAPI probe;
    return probe.property_getconstname(274) == QLatin1String("D2FP_NAME") ? 0 : 1;
}

} // namespace formsapiactivation

void ActivateFormsAPIByHome(const QString &home)
{
    using formsapiactivation::invalidLocation;

    // Checked before anything is touched, so a refusal leaves the active installation as it was.
    if (FormsAPIInstanceCount > 0)
        throw SystemException(QStringLiteral(
            "The active Forms installation cannot be switched while Forms API objects are in use"));

    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    int index = detecter.IndexOfHome(home);
    // A home not yet in the list is added and detected on the spot. An unchanged count means that
    // no version was recognised there; otherwise the index is looked up afresh.
    if (index < 0) {
        const int before = detecter.Count();
        detecter.DetectPath(detecter.Log(detecter.AddPath(home, poPATH)));
        if (detecter.Count() == before)
            throw SystemException(invalidLocation(home, "can not detect the version"));
        index = detecter.IndexOfHome(home);
        if (index < 0)
            throw SystemException(invalidLocation(home, "not found"));
    }
    const TFormsAPIVersion &api = detecter.API(index);
    if (!api.Enabled())
        throw SystemException(invalidLocation(home, "location is not enabled!"));

    // The built-ins of the previous installation's library do not hold for this one.
    ClearFormsBuiltInsCache();
    // Must come before the first assignment below, as restore() can only bring back what was
    // captured here.
    const formsapiactivation::ActiveState previous = formsapiactivation::ActiveState::current();
    try {
        CurrentFormsAPIVersion = api.APIVersion();
        CurrentFormsAPIDescription = api.Name() + QStringLiteral(", ") + api.APIFileVersion();
        CurrentOracleHome = formsapiactivation::homeFolder(api.OracleHome());

        // Child processes (the converter, the compiler) find the home through these.
        const QString bin = CurrentOracleHome + QStringLiteral("/bin");
        qputenv("ORACLE_HOME", CurrentOracleHome.toLocal8Bit());
        const QByteArray path = qgetenv("PATH");
        // The new bin folder goes in front, so its programs are found before those of other homes.
        // With an empty PATH no colon is added, since an empty entry would stand for the current
        // folder.
        qputenv("PATH", bin.toLocal8Bit() + (path.isEmpty() ? QByteArray() : ":" + path));

        EditorTabSize = GetEditorTabSize();
        // Versions 0 and 1 are settled here, with the new home and environment in place and before
        // the metadata, which is loaded for the final number.
        if (CurrentFormsAPIVersion == 0 || CurrentFormsAPIVersion == 1)
            CurrentFormsAPIVersion = formsapiactivation::probeFormsVersion5();

        // The metadata language is taken from the home when it is still empty.
        LoadFormsMetadata(CurrentFormsAPIVersion, GetNLSLanguage());
        SetReportsVersion(CurrentFormsAPIVersion);
    } catch (...) {
        // Catches every exception type, since any failure after the snapshot would otherwise leave
        // a half-switched state.
        previous.restore();
        throw;
    }
}

void ActivateFormsAPIByVersion(int &code)
{
    // A request for 1 searches the list for 0, because the two are told apart only during
    // activation. The code returned is therefore what the probe found: asking for 1 can give 0.
    const int wanted = code == 1 ? 0 : code;
    // Set before the search, so the caller sees -1 when no enabled home matches and also when
    // activation throws.
    code = -1;
    TFormsAPIDetecter &detecter = FormsAPIDetecter();
    for (int i = 0; i < detecter.Count(); ++i) {
        const TFormsAPIVersion &api = detecter.API(i);
        if (api.APIVersion() == wanted && api.Enabled()) {
            ActivateFormsAPIByHome(api.OracleHome());
            code = CurrentFormsAPIVersion;
            return;
        }
    }
}
