#pragma once

#include <QString>

#include <memory>
#include <vector>

// Where a scanned folder came from, in the order of the scan's sources' names.
enum TFormsAPIDetectionPathOrigin { poPATH, poOracleHome, poRegistry, poCLI };

// One scanned folder and its detection log (lines ending in CR LF).
class TFormsAPIDetectionPath
{
public:
    TFormsAPIDetectionPath(const QString &dir, TFormsAPIDetectionPathOrigin orig);

    const QString &Directory() const { return fDirectory; }
    TFormsAPIDetectionPathOrigin DirectoryOrigin() const { return fDirectoryOrigin; }
    const QString &Log() const { return fLog; }
    // "found in your PATH" and the like; "???" for an unknown origin.
    QString DirectoryOriginName() const;

    void AppendLog(const QString &line);

private:
    QString fDirectory;
    TFormsAPIDetectionPathOrigin fDirectoryOrigin;
    QString fLog;
};

// One detected installation.
class TFormsAPIVersion
{
public:
    int APIVersion() const { return fAPIVersion; }
    // The builder's version text followed by its bitness: "12.2.1.4(64bit)".
    QString APIFileVersion() const;
    const QString &RawAPIFileVersion() const { return fAPIFileVersion; }
    const QString &OracleHome() const { return fOracleHome; }
    int ImageIndex() const { return fImageIndex; }
    bool Enabled() const { return fEnabled; }
    // Set when the builder is built for the other bitness than this program;
    // such an installation is listed but disabled.
    bool OSPlatform() const { return fOSPlatform; }
    const QString &NLS() const { return fNLS; }
    const QString &FormsPath() const { return fFormsPath; }
    const QString &RegistryKey() const { return fRegistryKey; }
    // Product and short name of the version; SystemException "Unknown API Version"
    // for a code outside 0 to 8.
    QString Name() const;
    QString ShortName() const;

private:
    friend class TFormsAPIDetecter;

    int fAPIVersion = -1;
    QString fAPIFileVersion;
    QString fOracleHome;
    int fImageIndex = 2;
    bool fEnabled = false;
    bool fOSPlatform = false;
    QString fNLS;
    QString fFormsPath;
    QString fRegistryKey;
};

// The folder form under which installations are stored and compared: "\" made
// "/", one trailing "/" removed, and "/bin" appended when the folder does not end
// in "/bin" but has such a subfolder. The case is kept.
QString NormalizeInstallationFolder(const QString &dir);

// Finds the Forms installations of the machine. It scans a fixed list of folders
// once, on the first question, keeping a detection log per folder; later
// activations may append folders and installations, but nothing is removed.
class TFormsAPIDetecter
{
public:
    TFormsAPIDetecter();
    ~TFormsAPIDetecter();
    TFormsAPIDetecter(const TFormsAPIDetecter &) = delete;
    TFormsAPIDetecter &operator=(const TFormsAPIDetecter &) = delete;

    // The installations in order of detection (the first call runs the scan).
    int Count();
    TFormsAPIVersion &API(int index);
    int EnabledCount();
    TFormsAPIVersion *GetFirstEnabledEntry();
    // Whether an enabled installation of the version is listed.
    bool Contains(int ver);
    // First installation of the version, enabled or not; -1 when none.
    int IndexOf(int ver);
    // Installation of a folder, given with or without "/bin" and a trailing "/";
    // -1 when none.
    int IndexOfHome(const QString &home);
    // The installation that is active now; nullptr when it is not listed.
    TFormsAPIVersion *CurrentVersion();

    // The scanned folders in order of addition.
    int LogCount() const { return int(m_paths.size()); }
    TFormsAPIDetectionPath &Log(int index) { return *m_paths.at(size_t(index)); }

    // Adds a folder unless its normalised form is listed; its index either way.
    int AddPath(const QString &dir, TFormsAPIDetectionPathOrigin orig);
    // Scans one listed folder; the version code of the enabled installation it
    // added, else -1.
    int DetectPath(TFormsAPIDetectionPath &pth);
    int AddAPI(int APIVersion, const QString &oraHome, const QString &APIFileVersion);
    int AddWrongPlatformAPI(int APIVersion, const QString &oraHome, const QString &APIFileVersion);
    // Whether a folder holds a usable installation, scanning it when it is new.
    bool ValidLocation(const QString &location);

    // The program name in the bitness mismatch line ("Quelvar" unless changed).
    void SetProductName(const QString &name) { m_productName = name; }
    QString GetPlatformMismatchText(int builderBitness) const;

private:
    void ensureScanned();
    void ScanInstallations();
    void addRegistryHome(const QString &path);
    bool CheckFormsAPILibrary(TFormsAPIDetectionPath &pth, int code);
    static void LogFoundFile(TFormsAPIDetectionPath &pth, const QString &file);

    bool m_scanned = false;
    QString m_productName = QStringLiteral("Quelvar");
    std::vector<std::unique_ptr<TFormsAPIVersion>> m_apis;
    std::vector<std::unique_ptr<TFormsAPIDetectionPath>> m_paths;
};

// The detector of the process.
TFormsAPIDetecter &FormsAPIDetecter();
// Replaces the detector of the process with a new one that has not scanned yet.
// For start-up code and tests that change the machine's folders.
void ResetFormsAPIDetecter();

// Bitness of an executable file: 32 or 64 for an ELF file, 0 when it cannot be told.
int BinaryBitness(const QString &path);
// Whether an executable suits this program: same bitness, or bitness unknown.
bool IsMatchingPlatformBinary(const QString &path);
