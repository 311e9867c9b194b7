#include "shell/settings/qvarsettings.h"

#include "core/cli/cliparser.h"
#include "core/system/applicationbasedir.h"
#include "core/system/connectstringscrambler.h"
#include "core/system/registry.h"
#include "core/system/registrystore.h"
#include "core/system/systemexception.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace qvarsettings {

const QDateTime &tDateTimeEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}

constexpr double MillisecondsPerDay = 86400000.0;

// The process-wide settings. Loaded by CreateQvarSettings, or at their first use once
// ProvideQvarSettings allowed it; current points to them once loaded, so that a use
// after that takes no lock.
struct Instance
{
    std::mutex mutex;
    std::unique_ptr<TQvarSettings> settings;
    std::atomic<TQvarSettings *> current = nullptr;
    bool onDemand = false;
};

Instance &instance()
{
    static Instance state;
    return state;
}

bool lessIgnoringCase(const std::pair<QString, bool> &a, const QString &name)
{
    return a.first.compare(name, Qt::CaseInsensitive) < 0;
}

// Typed readers and writers of the kinds in settingsvalues.h.
bool read(const QString &path, bool dflt) { return RegReadBool(path, dflt); }
int read(const QString &path, int dflt) { return RegReadInteger(path, dflt); }
TColor read(const QString &path, TColor dflt) { return TColor(RegReadInteger(path, qint32(dflt))); }
double read(const QString &path, double dflt) { return RegReadFloat(path, dflt); }
QString read(const QString &path, const QString &dflt)
{
    // A value of another type (binary) is no text: it yields the default.
    try {
        return RegReadString(path, dflt);
    } catch (const SystemException &) {
        return dflt;
    }
}

void write(RegistryBatch &batch, const QString &path, bool value) { batch.writeBool(path, value); }
void write(RegistryBatch &batch, const QString &path, int value) { batch.writeInteger(path, value); }
void write(RegistryBatch &batch, const QString &path, TColor value) { batch.writeInteger(path, qint32(value)); }
void write(RegistryBatch &batch, const QString &path, double value) { batch.writeFloat(path, value); }
void write(RegistryBatch &batch, const QString &path, const QString &value) { batch.writeString(path, value); }

} // namespace qvarsettings

TDateTime QDateTimeToTDateTime(const QDateTime &dateTime)
{
    const QDateTime local(dateTime.date(), dateTime.time());
    return double(qvarsettings::tDateTimeEpoch().msecsTo(local)) / qvarsettings::MillisecondsPerDay;
}

QDateTime TDateTimeToQDateTime(TDateTime value)
{
    return qvarsettings::tDateTimeEpoch().addMSecs(qint64(value * qvarsettings::MillisecondsPerDay));
}

QString SystemFixedFontFamily()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QStringLiteral("monospace");
    // The family the font resolves to, so that a font list can show it; a platform
    // whose system font draws letters at different widths gets fontconfig's
    // monospace face.
    // Settings are read again and again in a run while the machine's fonts stay
    // as they are: the face is looked up once.
    static const QString family = [] {
        const auto drawsFixed = [](const QFont &font) {
            const QFontMetrics metrics(font);
            return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
        };
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (!drawsFixed(font)) {
            font = QFont(QStringLiteral("monospace"));
            font.setStyleHint(QFont::Monospace);
        }
        return QFontInfo(font).family();
    }();
    return family;
}

TQvarSettings::TQvarSettings()
    : m_registryKey(QStringLiteral("\\\\HKEY_CURRENT_USER\\Software\\Karvel\\Quelvar\\"))
{
#define QVAR_FLAG(name, dflt) m_editorSettings.emplace_back(QStringLiteral(name), dflt);
    QVAR_EDITOR_FLAGS(QVAR_FLAG)
#undef QVAR_FLAG
    std::sort(m_editorSettings.begin(), m_editorSettings.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    ReLoadSettings();
}

QString TQvarSettings::defaultScriptSource()
{
    return QStringLiteral("{*Global Variable Declaration*}\r\n"
                          "DECLARE\r\n"
                          "  s       : varchar2;\r\n"
                          "  i       : number;\r\n"
                          "\r\n"
                          "{*Main Program Block*}\r\n"
                          "BEGIN\r\n"
                          "  {_put your source here}\r\n"
                          "END;\r\n");
}

int TQvarSettings::valueCount()
{
    int count = 0;
#define QVAR_COUNT(kind, prop, name, dflt) ++count;
    QVAR_SETTINGS_VALUES(QVAR_COUNT)
#undef QVAR_COUNT
    return count;
}

int TQvarSettings::editorFlagCount()
{
    int count = 0;
#define QVAR_COUNT(name, dflt) ++count;
    QVAR_EDITOR_FLAGS(QVAR_COUNT)
#undef QVAR_COUNT
    return count;
}

void TQvarSettings::ReLoadSettings()
{
    using qvarsettings::read;
    const QString key = m_registryKey;
    // The store file is parsed once for all values.
    const RegistryReadSnapshot snapshot;
#define QVAR_READ_BOOL(prop, name, dflt) m_##prop = read(key + QStringLiteral(name), bool(dflt));
#define QVAR_READ_INT(prop, name, dflt) m_##prop = read(key + QStringLiteral(name), int(dflt));
#define QVAR_READ_COLOR(prop, name, dflt) m_##prop = read(key + QStringLiteral(name), TColor(dflt));
#define QVAR_READ_ENUM(prop, name, dflt) m_##prop = read(key + QStringLiteral(name), int(dflt));
#define QVAR_READ_DATE(prop, name, dflt) m_##prop = read(key + QStringLiteral(name), double(dflt));
#define QVAR_READ_TEXT(prop, name, dflt) m_##prop = read(key + QStringLiteral(name), QString(dflt));
#define QVAR_READ_DB(prop, name, dflt) m_##prop = DecodeDB(read(key + QStringLiteral(name), QString(dflt)));
    // A family not stored stays null: its getter gives the system's face.
#define QVAR_READ_FONT(prop, name, dflt) m_##prop = read(key + QStringLiteral(name), QString());
#define QVAR_READ(kind, prop, name, dflt) QVAR_READ_##kind(prop, name, dflt)
    // The password rule of the connect strings depends on SaveDatabasePasswords,
    // which is read first.
    QVAR_SETTINGS_VALUES(QVAR_READ)
#undef QVAR_READ
    for (auto &[name, value] : m_editorSettings)
        value = RegReadBool(key + QStringLiteral("Editor") + name, value);
    m_languageList = ReadLanguageList(GetApplicationBaseDir() + QStringLiteral("languages.xml"));
}

void TQvarSettings::SaveSettings() const
{
    using qvarsettings::write;
    const QString key = m_registryKey;
    RegistryBatch batch;
#define QVAR_WRITE_PLAIN(prop, name) write(batch, key + QStringLiteral(name), m_##prop);
#define QVAR_WRITE_BOOL QVAR_WRITE_PLAIN
#define QVAR_WRITE_INT QVAR_WRITE_PLAIN
#define QVAR_WRITE_COLOR QVAR_WRITE_PLAIN
#define QVAR_WRITE_ENUM QVAR_WRITE_PLAIN
#define QVAR_WRITE_DATE QVAR_WRITE_PLAIN
#define QVAR_WRITE_TEXT QVAR_WRITE_PLAIN
#define QVAR_WRITE_DB(prop, name) write(batch, key + QStringLiteral(name), EncodeDB(m_##prop));
#define QVAR_WRITE_FONT(prop, name) write(batch, key + QStringLiteral(name), prop());
#define QVAR_WRITE(kind, prop, name, dflt) QVAR_WRITE_##kind(prop, name)
    QVAR_SETTINGS_VALUES(QVAR_WRITE)
#undef QVAR_WRITE
    for (const auto &[name, value] : m_editorSettings)
        batch.writeBool(key + QStringLiteral("Editor") + name, value);
    batch.commit();
}

bool TQvarSettings::GetEditorSetting(const QString &PropName) const
{
    const auto it = std::lower_bound(m_editorSettings.begin(), m_editorSettings.end(), PropName,
                                     qvarsettings::lessIgnoringCase);
    if (it == m_editorSettings.end() || it->first.compare(PropName, Qt::CaseInsensitive) != 0)
        throw SystemException(QStringLiteral("invalid default editor setting asked!"));
    return it->second;
}

void TQvarSettings::SetEditorSetting(const QString &PropName, bool Value)
{
    const auto it = std::lower_bound(m_editorSettings.begin(), m_editorSettings.end(), PropName,
                                     qvarsettings::lessIgnoringCase);
    if (it == m_editorSettings.end() || it->first.compare(PropName, Qt::CaseInsensitive) != 0)
        throw SystemException(QStringLiteral("invalid default editor setting to write!"));
    it->second = Value;
}

QStringList TQvarSettings::EditorSettingNames() const
{
    QStringList names;
    for (const auto &setting : m_editorSettings)
        names.append(setting.first);
    return names;
}

QList<tLanguageElement> ReadLanguageList(const QString &fileName)
{
    // A missing or damaged file gives the languages read so far: the program
    // goes on without the others.
    QList<tLanguageElement> languages;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return languages;
    QXmlStreamReader xml(&file);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth != 2)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            tLanguageElement element;
            element.OracleCode = xml.name().toString();
            element.Language = attributes.value(QLatin1String("Language")).toString();
            element.Native = attributes.value(QLatin1String("Native")).toString();
            element.Forms = attributes.value(QLatin1String("Forms")) == QLatin1String("Y");
            element.Reports = attributes.value(QLatin1String("Reports")) == QLatin1String("Y");
            element.GUI = attributes.value(QLatin1String("GUI")) == QLatin1String("Y");
            languages.append(element);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return languages;
}

QString TQvarSettings::EncodeDB(const QString &db) const
{
    return ConnectStringScrambler::encrypt(m_SaveDatabasePasswords ? db : RemoveDBPassword(db));
}

QString TQvarSettings::DecodeDB(const QString &db) const
{
    const QString plain = ConnectStringScrambler::decrypt(db);
    return m_SaveDatabasePasswords ? plain : RemoveDBPassword(plain);
}

QString RemoveDBPassword(const QString &db)
{
    const qsizetype slash = db.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return db;
    const qsizetype at = db.lastIndexOf(QLatin1Char('@'));
    if (at < slash)
        return db.left(slash);
    return db.left(slash) + db.mid(at);
}

bool ValidateDBConnection(const QString &db, QString &err)
{
    if (db.isEmpty() || db.contains(QLatin1Char('/')))
        return true;
    err = QStringLiteral("No database password specified!");
    return false;
}

QString GetExportHTMLBaseLocation()
{
    const QString baseDir = CLIParser().BaseDir();
    if (!baseDir.isEmpty())
        return baseDir;
    const QString location = QvarSettings().Export_HTMLImageLocation();
    if (!location.isEmpty())
        return location;
    return QStringLiteral("file://") + GetMetadataDirectory() + QStringLiteral("HTMLPictures/");
}

TQvarSettings &QvarSettings()
{
    qvarsettings::Instance &state = qvarsettings::instance();
    if (TQvarSettings *current = state.current.load(std::memory_order_acquire))
        return *current;
    const std::lock_guard lock(state.mutex);
    if (!state.settings) {
        if (!state.onDemand)
            throw SystemException(QStringLiteral("The settings are not loaded"));
        state.settings = std::make_unique<TQvarSettings>();
        state.current.store(state.settings.get(), std::memory_order_release);
    }
    return *state.settings;
}

void CreateQvarSettings()
{
    qvarsettings::Instance &state = qvarsettings::instance();
    auto settings = std::make_unique<TQvarSettings>();
    const std::lock_guard lock(state.mutex);
    state.settings = std::move(settings);
    state.current.store(state.settings.get(), std::memory_order_release);
}

void ProvideQvarSettings()
{
    qvarsettings::Instance &state = qvarsettings::instance();
    const std::lock_guard lock(state.mutex);
    state.onDemand = true;
}

void DestroyQvarSettings()
{
    qvarsettings::Instance &state = qvarsettings::instance();
    const std::lock_guard lock(state.mutex);
    state.current.store(nullptr, std::memory_order_release);
    state.settings.reset();
    state.onDemand = false;
}
