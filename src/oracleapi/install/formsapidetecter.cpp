/*
 * Gathers candidate folders from ORACLE_HOME, the command line, PATH and the registry, and tests
 * each one for a Forms builder and its Open API library. Questions about installations run the
 * scan on first use. AddPath keeps the folders unique by their normalised form, and DetectPath
 * recognises what is in them, writing to the folder's log and appending an installation that is
 * enabled or, on a bitness mismatch, disabled. After the scan both lists only grow, so an index
 * stays valid until ResetFormsAPIDetecter replaces the whole object.
 */
#include "oracleapi/install/formsapidetecter.h"

#include "core/cli/cliparser.h"
#include "core/system/environment.h"
#include "core/system/fileopening.h"
#include "core/system/registry.h"
#include "core/system/systemexception.h"
#include "core/system/versioninfo.h"
#include "core/text/dateformat.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/install/formsapiversion.h"
#include "oracleapi/install/homesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace formsapidetecter {

const QString LineEnd = QStringLiteral("\r\n");

// One builder executable: the file name that identifies an installation and the
// rule that turns its version text into a version code (-1: not recognised).
struct Builder
{
    // Begins with a slash, because DetectPath appends it straight to the folder.
    const char *name;
    int (*codeOf)(const QString &version);
};

int frmbldCode(const QString &version)
{
    const QString prefix = version.left(2);
    if (prefix == QLatin1String("10"))
        return 6;
    if (prefix == QLatin1String("11"))
        return 7;
    if (prefix == QLatin1String("12"))
        return 8;
    return -1;
}

int ifbld90Code(const QString &version)
{
    return version.mid(4, 1) < QLatin1String("4") ? 4 : 5;
}

int ifbld60Code(const QString &version)
{
    return version.mid(4, 1) < QLatin1String("8") ? 2 : 3;
}

int f50des32Code(const QString &)
{
    // The file name alone decides, so even an empty version text counts as recognised.
    return 0;
}

// In the order in which they decide: the newest builder of a folder wins.
const Builder Builders[] = {
    {"/frmbld", frmbldCode},
    {"/ifbld90", ifbld90Code},
    {"/ifbld60", ifbld60Code},
    {"/f50des32", f50des32Code},
};

struct CodeLines
{
    int code;
    const char *found;
    const char *disabled;
};

const CodeLines Lines[] = {
    {6, "detected Forms version 10gR2!", "detected Forms version 10gR2, added as disabled!"},
    {7, "detected Forms version 11g!", "detected Forms version 11g, added as disabled!"},
    {8, "detected Forms version 12c!", "detected Forms version 12c, added as disabled!"},
    {4, "found version 9i!", "found version 9i, added as disabled!"},
    {5, "found version 10g!", "found version 10g, added as disabled!"},
    {2, "found version 6.0!", "found version 6.0, added as disabled!"},
    {3, "found version 6i!", "found version 6i, added as disabled!"},
    {0, "found version 5.0!", "found version 5.0, added as disabled!"},
};

// A code without a row, such as 1, gives an empty line; none of the builder rules returns such a
// code.
QString lineFor(int code, bool disabled)
{
    for (const CodeLines &row : Lines)
        if (row.code == code)
            return QString::fromLatin1(disabled ? row.disabled : row.found);
    return QString();
}

std::unique_ptr<TFormsAPIDetecter> &instance()
{
    // Created on the first call. The owning pointer itself is handed out so that
    // ResetFormsAPIDetecter can swap the object; references to the old detecter or its entries
    // must not be used after that.
    static std::unique_ptr<TFormsAPIDetecter> detecter = std::make_unique<TFormsAPIDetecter>();
    return detecter;
}

} // namespace formsapidetecter

// ---- TFormsAPIDetectionPath

TFormsAPIDetectionPath::TFormsAPIDetectionPath(const QString &dir, TFormsAPIDetectionPathOrigin orig)
    : fDirectory(dir)
    , fDirectoryOrigin(orig)
{
}

QString TFormsAPIDetectionPath::DirectoryOriginName() const
{
    switch (fDirectoryOrigin) {
    case poPATH:
        return QStringLiteral("found in your PATH");
    case poOracleHome:
        return QStringLiteral("found in your ORACLE_HOME");
    case poRegistry:
        return QStringLiteral("found in the registered Oracle homes");
    case poCLI:
        return QStringLiteral("found in the command line option HOMES=");
    }
    return QStringLiteral("???");
}

void TFormsAPIDetectionPath::AppendLog(const QString &line)
{
    fLog += line + formsapidetecter::LineEnd;
}

// ---- TFormsAPIVersion

QString TFormsAPIVersion::APIFileVersion() const
{
    // Only the mismatch is stored, not the builder's bitness. With two possible widths the other
    // one follows: in a 64-bit program a flagged installation shows "(32bit)".
    const int own = ProgramBitness();
    const int bits = fOSPlatform ? (own == 64 ? 32 : 64) : own;
    return QStringLiteral("%1(%2bit)").arg(fAPIFileVersion).arg(bits);
}

QString TFormsAPIVersion::Name() const
{
    return FormsAPIProductName(fAPIVersion);
}

QString TFormsAPIVersion::ShortName() const
{
    return FormsAPIShortName(fAPIVersion);
}

// ---- helpers

QString NormalizeInstallationFolder(const QString &dir)
{
    QString result = dir;
    // Backslashes are converted first, so that a trailing "\" is removed by the next step too.
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    if (result.endsWith(QLatin1String("/bin")))
        return result;
    // This asks the disk: "/opt/ora" becomes "/opt/ora/bin" only if that folder exists at the time
    // of the call.
    if (QFileInfo(result + QStringLiteral("/bin")).isDir())
        result += QStringLiteral("/bin");
    return result;
}

int BinaryBitness(const QString &path)
{
    QFile file(path);
    if (!TryOpenFileForReading(file))
        return 0;
    const QByteArray head = file.read(5);
    // The literal is in two parts because a hex escape swallows all hex digits that follow it, and
    // "E" is one. The fifth byte, at index 4, is the ELF class read below.
    if (head.size() < 5 || !head.startsWith("\x7f" "ELF"))
        return 0;
    switch (head.at(4)) {
    case 1:
        return 32;
    case 2:
        return 64;
    default:
        return 0;
    }
}

bool IsMatchingPlatformBinary(const QString &path)
{
    const int bits = BinaryBitness(path);
    // A builder that is a script has no ELF header, gives 0 and therefore passes.
    return bits == 0 || bits == ProgramBitness();
}

// ---- TFormsAPIDetecter

TFormsAPIDetecter::TFormsAPIDetecter() = default;
TFormsAPIDetecter::~TFormsAPIDetecter() = default;

void TFormsAPIDetecter::ensureScanned()
{
    if (!m_scanned) {
        // Set before the scan, so that a question asked while it runs cannot start it again. It
        // also stays set if the scan throws.
        m_scanned = true;
        ScanInstallations();
    }
}

int TFormsAPIDetecter::Count()
{
    ensureScanned();
    return int(m_apis.size());
}

TFormsAPIVersion &TFormsAPIDetecter::API(int index)
{
    ensureScanned();
    // An index outside the list raises std::out_of_range, a negative one included, since it
    // becomes a huge size_t. Entries are held by pointer, so the reference survives later
    // additions.
    return *m_apis.at(size_t(index));
}

int TFormsAPIDetecter::EnabledCount()
{
    ensureScanned();
    int count = 0;
    for (const auto &api : m_apis)
        count += api->Enabled() ? 1 : 0;
    return count;
}

TFormsAPIVersion *TFormsAPIDetecter::GetFirstEnabledEntry()
{
    ensureScanned();
    for (const auto &api : m_apis)
        if (api->Enabled())
            return api.get();
    return nullptr;
}

bool TFormsAPIDetecter::Contains(int ver)
{
    ensureScanned();
    for (const auto &api : m_apis)
        if (api->APIVersion() == ver && api->Enabled())
            return true;
    return false;
}

// Can give an index where Contains gives false, namely when the version is listed only as
// disabled.
int TFormsAPIDetecter::IndexOf(int ver)
{
    ensureScanned();
    for (size_t i = 0; i < m_apis.size(); ++i)
        if (m_apis[i]->APIVersion() == ver)
            return int(i);
    return -1;
}

int TFormsAPIDetecter::IndexOfHome(const QString &home)
{
    ensureScanned();
    // DetectPath stores installations under the already normalised folder of their path entry, so
    // normalising the argument is enough for an exact comparison.
    const QString folder = NormalizeInstallationFolder(home);
    for (size_t i = 0; i < m_apis.size(); ++i)
        if (m_apis[i]->OracleHome() == folder)
            return int(i);
    return -1;
}

TFormsAPIVersion *TFormsAPIDetecter::CurrentVersion()
{
    ensureScanned();
    // An empty home would be normalised to "/bin" where that folder exists, and could then match
    // an unrelated entry.
    if (CurrentOracleHome.isEmpty())
        return nullptr;
    const QString folder = NormalizeInstallationFolder(CurrentOracleHome);
    for (const auto &api : m_apis)
        if (api->APIVersion() == CurrentFormsAPIVersion && api->OracleHome() == folder)
            return api.get();
    return nullptr;
}

int TFormsAPIDetecter::AddPath(const QString &dir, TFormsAPIDetectionPathOrigin orig)
{
    const QString folder = NormalizeInstallationFolder(dir);
    for (size_t i = 0; i < m_paths.size(); ++i)
        if (m_paths[i]->Directory() == folder)
            return int(i);
    // The entry keeps the origin under which it was first added; a later source naming the same
    // folder changes nothing.
    m_paths.push_back(std::make_unique<TFormsAPIDetectionPath>(folder, orig));
    return int(m_paths.size()) - 1;
}

int TFormsAPIDetecter::AddAPI(int APIVersion, const QString &oraHome, const QString &APIFileVersion)
{
    auto api = std::make_unique<TFormsAPIVersion>();
    api->fImageIndex = APIVersion > 3 ? 3 : 2;
    api->fAPIVersion = APIVersion;
    api->fEnabled = true;
    api->fOSPlatform = false;
    api->fOracleHome = oraHome;
    api->fAPIFileVersion = APIFileVersion;
    // Despite its name, oraHome is the bin folder here, since these helpers look for oracle.key
    // directly in it. The values are a snapshot: later changes to the environment or registry do
    // not reach the entry.
    api->fFormsPath = GetFormsPathVariable(oraHome, APIVersion);
    api->fRegistryKey = GetOracleHomeRegistryKey(oraHome);
    api->fNLS = GetNLSLang(oraHome);
    m_apis.push_back(std::move(api));
    return int(m_apis.size()) - 1;
}

int TFormsAPIDetecter::AddWrongPlatformAPI(int APIVersion, const QString &oraHome, const QString &APIFileVersion)
{
    // AddAPI fills in the settings and enables the entry, so both flags have to be changed
    // afterwards. fOSPlatform also makes APIFileVersion show the other bitness.
    const int index = AddAPI(APIVersion, oraHome, APIFileVersion);
    m_apis[size_t(index)]->fEnabled = false;
    m_apis[size_t(index)]->fOSPlatform = true;
    return index;
}

bool TFormsAPIDetecter::ValidLocation(const QString &location)
{
    // Besides the lookup, this makes sure the scan has run; a later first scan would clear
    // whatever is added below.
    const int known = IndexOfHome(location);
    if (known >= 0)
        return m_apis[size_t(known)]->Enabled();
    const size_t before = m_apis.size();
    const int path = AddPath(location, poPATH);
    // AddPath may return a folder that was scanned before without success. It is tested again, so
    // an installation added to it since then is found, and its log grows by the new lines.
    if (DetectPath(Log(path)) < 0 || m_apis.size() == before)
        return false;
    return m_apis.back()->Enabled();
}

QString TFormsAPIDetecter::GetPlatformMismatchText(int builderBitness) const
{
    return QStringLiteral("32bit/64bit version mismatch, %1 is %2bit but the detected Forms version is %3bit!")
        .arg(m_productName)
        .arg(ProgramBitness())
        .arg(builderBitness);
}

void TFormsAPIDetecter::LogFoundFile(TFormsAPIDetectionPath &pth, const QString &file)
{
    // The log names the whole path, so the reader sees which file of which home
    // was taken (the library may sit in the home's "lib" folder beside "bin").
    const QString path = QDir::cleanPath(file);
    const QFileInfo info(path);
    pth.AppendLog(QStringLiteral("found ") + path + QStringLiteral(" - version:") + GetFileVersion(path)
                  + QStringLiteral(" filesize:") + QString::number(info.size()) + QStringLiteral("bytes date:")
                  + FormatDateTime(QStringLiteral("ddddd"), info.lastModified()));
}

bool TFormsAPIDetecter::CheckFormsAPILibrary(TFormsAPIDetectionPath &pth, int code)
{
    // The path comes back even when the file is in neither folder, hence the separate existence
    // test; the log then names the expected place.
    const QString path = FormsAPILibraryPath(pth.Directory(), code);
    if (!QFileInfo::exists(path)) {
        pth.AppendLog(QStringLiteral("Open Forms C/C++ API not found, should be in ") + path);
        return false;
    }
    LogFoundFile(pth, path);
    return true;
}

// Tests in turn for an Oracle marker file, a builder, its bitness, its version and the library. A
// result of -1 does not mean that nothing was added, because a disabled installation is appended
// on the way to it.
int TFormsAPIDetecter::DetectPath(TFormsAPIDetectionPath &pth)
{
    const QString dir = pth.Directory();
    const auto exists = [&dir](const QString &name) { return QFileInfo::exists(dir + QLatin1Char('/') + name); };
    if (!exists(formsinstallfiles::OracleKey) && !exists(formsinstallfiles::OciLibrary)
        && !exists(formsinstallfiles::OciW32Library)) {
        pth.AppendLog(QStringLiteral("Not an Oracle Directory, no \"oracle.key\", \"liboci.so\" or \"libociw32.so\" found."));
        return -1;
    }
    pth.AppendLog(QStringLiteral("found an Oracle Directory, checking to see if we can find Oracle Forms-Builder."));

    const formsapidetecter::Builder *builder = nullptr;
    // The first file present is final: if "frmbld" exists but its version is not recognised, an
    // "ifbld60" beside it is not tried.
    for (const auto &candidate : formsapidetecter::Builders) {
        if (QFileInfo(dir + QLatin1String(candidate.name)).isFile()) {
            builder = &candidate;
            break;
        }
    }
    if (!builder)
        return -1;

    const QString name = QLatin1String(builder->name);
    const QString builderPath = dir + name;
    LogFoundFile(pth, builderPath);

    if (IsMatchingPlatformBinary(builderPath)) {
        const QString version = GetFileVersion(builderPath);
        const int code = builder->codeOf(version);
        // The code must be tested first, because looking up the library name for -1 raises
        // SystemException.
        if (code < 0 || !CheckFormsAPILibrary(pth, code))
            return -1;
        pth.AppendLog(formsapidetecter::lineFor(code, false));
        AddAPI(code, dir, version);
        return code;
    }

    // Listed for the user to see, but never usable by this program.
    pth.AppendLog(GetPlatformMismatchText(BinaryBitness(builderPath)));
    // The library is not looked for in this branch, so a disabled entry says nothing about its
    // presence.
    const QString version = GetFileVersion(builderPath);
    const int code = builder->codeOf(version);
    if (code < 0)
        return -1;
    pth.AppendLog(formsapidetecter::lineFor(code, true));
    AddWrongPlatformAPI(code, dir, version);
    return -1;
}

void TFormsAPIDetecter::addRegistryHome(const QString &path)
{
    try {
        const QString home = RegReadString(path, QString());
        if (!home.isEmpty())
            AddPath(home, poRegistry);
    } catch (const std::exception &) {
        // A value that cannot be read names no folder.
    }
}

void TFormsAPIDetecter::ScanInstallations()
{
    // Folders added by AddPath before the first question are dropped here.
    m_paths.clear();
    m_apis.clear();

    // The order of the sources is the order of detection, and so decides which installation
    // GetFirstEnabledEntry returns: ORACLE_HOME comes before the command line, PATH and the
    // registry.
    const QString oracleHome = GetEnvVar(QStringLiteral("ORACLE_HOME"));
    if (!oracleHome.isEmpty())
        AddPath(oracleHome, poOracleHome);

    for (const QString &home : CLIParser().OracleHomes().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        AddPath(home, poCLI);

    for (const QString &dir : GetEnvVar(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        AddPath(dir, poPATH);

    const QString oracleKey = QStringLiteral("\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE");
    for (int n = 0; n <= 30; ++n)
        addRegistryHome(QStringLiteral("%1\\HOME%2\\ORACLE_HOME").arg(oracleKey).arg(n));
    QStringList subKeys;
    try {
        subKeys = RegGetSubKeyNames(oracleKey);
    } catch (const std::exception &) {
        // An unreadable store lists no homes.
    }
    // Finds homes under other key names as well. Keys already read above, such as HOME0, add
    // nothing because AddPath folds duplicates. Passing both arguments in one call keeps a "%1"
    // within a key name from being replaced.
    for (const QString &name : subKeys)
        addRegistryHome(QStringLiteral("%1\\%2\\ORACLE_HOME").arg(oracleKey, name));

    // DetectPath may append folders of its own; only the ones listed now are scanned.
    const size_t listed = m_paths.size();
    // Goes by index, since an append during the loop could invalidate iterators; the entry passed
    // on stays in place on the heap.
    for (size_t i = 0; i < listed; ++i)
        DetectPath(*m_paths[i]);
}

TFormsAPIDetecter &FormsAPIDetecter()
{
    return *formsapidetecter::instance();
}

void ResetFormsAPIDetecter()
{
    formsapidetecter::instance() = std::make_unique<TFormsAPIDetecter>();
}
