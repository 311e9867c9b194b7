#include "core/system/registrystore.h"

#include "core/system/systemexception.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sysregistrystore {

// Members sorted by name: a store of many values is read and found in it
// without a scan per member.
using Json = nlohmann::json;

// How long a writer waits for the others before giving up. Each holds the
// lock only while it reads, changes and replaces the file, and the system
// frees the lock of a writer that dies, so only a writer that hangs while
// holding it makes the others wait this long.
constexpr int LockTimeoutMs = 120000;

const char *const KeysField = "keys";
const char *const ValuesField = "values";

// Threads of one process take turns before they compete for the lock file.
QMutex &writeMutex()
{
    static QMutex mutex;
    return mutex;
}

[[noreturn]] void throwDamaged(const QString &file)
{
    throw RegistryException(QStringLiteral("The registry store file is damaged: ") + file);
}

std::string toStd(const QString &s)
{
    return s.toStdString();
}

QString fromStd(const std::string &s)
{
    return QString::fromStdString(s);
}

// Reads the store file. A missing or empty file is an empty root key; a file
// that is not a JSON object leaves `damaged` set and gives an empty root.
Json loadDocument(const QString &file, bool &damaged)
{
    damaged = false;
    QFile f(file);
    if (!f.exists())
        return Json::object();
    if (!f.open(QIODevice::ReadOnly)) {
        damaged = true;
        return Json::object();
    }
    const QByteArray bytes = f.readAll();
    if (bytes.trimmed().isEmpty())
        return Json::object();
    Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        damaged = true;
        return Json::object();
    }
    return doc;
}

// The member of an object whose name equals `name` ignoring case (looked up
// as spelled first).
Json::iterator findMember(Json &object, const QString &name)
{
    if (const auto exact = object.find(toStd(name)); exact != object.end())
        return exact;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (fromStd(it.key()).compare(name, Qt::CaseInsensitive) == 0)
            return it;
    }
    return object.end();
}

const Json *findMember(const Json &object, const char *field, const QString &name)
{
    const auto members = object.find(field);
    if (members == object.end() || !members->is_object())
        return nullptr;
    if (const auto exact = members->find(toStd(name)); exact != members->end())
        return &exact.value();
    for (auto it = members->begin(); it != members->end(); ++it) {
        if (fromStd(it.key()).compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    }
    return nullptr;
}

const Json *findKey(const Json &root, const QStringList &key)
{
    const Json *node = &root;
    for (const QString &part : key) {
        node = findMember(*node, KeysField, part);
        if (!node || !node->is_object())
            return nullptr;
    }
    return node;
}

// The object member `field` of node, created when missing.
Json &objectMember(Json &node, const char *field, const QString &file)
{
    Json &member = node[field];
    if (member.is_null())
        member = Json::object();
    if (!member.is_object())
        throwDamaged(file);
    return member;
}

Json &ensureKey(Json &root, const QStringList &key, const QString &file)
{
    Json *node = &root;
    for (const QString &part : key) {
        Json &keys = objectMember(*node, KeysField, file);
        auto it = findMember(keys, part);
        if (it == keys.end())
            it = keys.emplace(toStd(part), Json::object()).first;
        if (!it->is_object())
            throwDamaged(file);
        node = &it.value();
    }
    return *node;
}

std::optional<RegistryValue> decodeValue(const Json &v)
{
    if (!v.is_object())
        return std::nullopt;
    const auto type = v.find("type");
    const auto data = v.find("data");
    if (type == v.end() || data == v.end() || !type->is_string())
        return std::nullopt;
    const std::string kind = type->get<std::string>();
    if (kind == "string" && data->is_string())
        return RegistryValue::fromString(fromStd(data->get<std::string>()));
    if (kind == "dword" && data->is_number_integer()) {
        const qint64 n = data->get<qint64>();
        // A double word: negative numbers and their unsigned spelling both fit.
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return RegistryValue::fromInteger(static_cast<qint32>(static_cast<quint32>(n)));
    }
    if (kind == "binary" && data->is_string())
        return RegistryValue::fromBinary(QByteArray::fromHex(QByteArray::fromStdString(data->get<std::string>())));
    return std::nullopt;
}

Json encodeValue(const RegistryValue &value)
{
    switch (value.type) {
    case RegistryValue::Type::Integer:
        return Json{{"type", "dword"}, {"data", value.number}};
    case RegistryValue::Type::Binary:
        return Json{{"type", "binary"}, {"data", value.bytes.toHex().toStdString()}};
    case RegistryValue::Type::String:
        break;
    }
    return Json{{"type", "string"}, {"data", toStd(value.text)}};
}

void ensureDirectory(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return;
    if (!QDir().mkpath(dir))
        throw RegistryException(QStringLiteral("Cannot create the registry folder ") + dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void saveDocument(const QString &file, const Json &doc)
{
    const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw RegistryException(QStringLiteral("Cannot write the registry store file %1: %2").arg(file, out.errorString()));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const qint64 size = static_cast<qint64>(text.size());
    if (out.write(text.data(), size) != size || !out.commit())
        throw RegistryException(QStringLiteral("Cannot write the registry store file %1: %2").arg(file, out.errorString()));
}

// The documents reused while a read snapshot exists on this thread.
struct SnapshotCache
{
    int depth = 0;
    std::map<QString, Json> documents;
};

SnapshotCache &snapshotCache()
{
    thread_local SnapshotCache cache;
    return cache;
}

// The document of the file for reading: parsed afresh into `fresh`, or once
// per snapshot.
const Json &readDocument(const QString &file, Json &fresh)
{
    SnapshotCache &cache = snapshotCache();
    bool damaged = false;
    if (cache.depth == 0) {
        fresh = loadDocument(file, damaged);
        return fresh;
    }
    auto it = cache.documents.find(file);
    if (it == cache.documents.end())
        it = cache.documents.emplace(file, loadDocument(file, damaged)).first;
    return it->second;
}

// An exclusive lock on the store's lock file, held for the object's lifetime.
// The system frees it when its holder dies, so a crashed writer leaves no
// lock behind.
class StoreLock
{
public:
    explicit StoreLock(const QString &file)
    {
        const QByteArray lockFile = QFile::encodeName(file + QStringLiteral(".lock"));
        m_fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw RegistryException(QStringLiteral("Cannot open the lock file of the registry store file %1: %2")
                                        .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
        if (!lockWithin(LockTimeoutMs)) {
            ::close(m_fd);
            throw RegistryException(QStringLiteral("The registry store file is locked: ") + file);
        }
    }
    ~StoreLock()
    {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    // Tries again after short pauses (at most a few milliseconds, since a
    // holder needs about that long), until the time is up.
    bool lockWithin(int milliseconds) const
    {
        const QDeadlineTimer deadline(milliseconds);
        std::minstd_rand jitter(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(quintptr(this)));
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (deadline.hasExpired())
                return false;
            QThread::usleep(200 + jitter() % 1800);
        }
    }

    int m_fd = -1;
};

// Runs one change of the store file: under the lock, on the file as it is now.
// `change` returns whether it changed the document; only then is it written.
// Nothing else happens under the lock, so writers wait for each other no
// longer than one read, change and replacement each.
void updateDocument(const QString &file, const std::function<bool(Json &)> &change)
{
    QMutexLocker guard(&writeMutex());
    snapshotCache().documents.erase(file);
    ensureDirectory(QFileInfo(file).absolutePath());
    const StoreLock lock(file);
    bool damaged = false;
    Json doc = loadDocument(file, damaged);
    if (damaged)
        throwDamaged(file);
    if (change(doc))
        saveDocument(file, doc);
}

} // namespace sysregistrystore

RegistryReadSnapshot::RegistryReadSnapshot()
{
    ++sysregistrystore::snapshotCache().depth;
}

RegistryReadSnapshot::~RegistryReadSnapshot()
{
    sysregistrystore::SnapshotCache &cache = sysregistrystore::snapshotCache();
    if (--cache.depth == 0)
        cache.documents.clear();
}

RegistryValue RegistryValue::fromString(const QString &s)
{
    RegistryValue v;
    v.type = Type::String;
    v.text = s;
    return v;
}

RegistryValue RegistryValue::fromInteger(qint32 n)
{
    RegistryValue v;
    v.type = Type::Integer;
    v.number = n;
    return v;
}

RegistryValue RegistryValue::fromBinary(const QByteArray &b)
{
    RegistryValue v;
    v.type = Type::Binary;
    v.bytes = b;
    return v;
}

RegistryStore::RegistryStore(RegistryRoot root)
    : m_root(root)
{
}

QString RegistryStore::directory()
{
    const QString own = qEnvironmentVariable("QUELVAR_REGISTRY_DIR");
    if (!own.isEmpty())
        return QDir::cleanPath(own);
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config + QStringLiteral("/quelvar/registry"));
}

QString RegistryStore::fileName() const
{
    return directory() + QLatin1Char('/') + RegistryRootName(m_root) + QStringLiteral(".json");
}

std::optional<RegistryValue> RegistryStore::readValue(const QStringList &key, const QString &name) const
{
    sysregistrystore::Json fresh;
    const sysregistrystore::Json &doc = sysregistrystore::readDocument(fileName(), fresh);
    const sysregistrystore::Json *node = sysregistrystore::findKey(doc, key);
    if (!node)
        return std::nullopt;
    const sysregistrystore::Json *value = sysregistrystore::findMember(*node, sysregistrystore::ValuesField, name);
    if (!value)
        return std::nullopt;
    return sysregistrystore::decodeValue(*value);
}

bool RegistryStore::keyExists(const QStringList &key) const
{
    bool damaged = false;
    const sysregistrystore::Json doc = sysregistrystore::loadDocument(fileName(), damaged);
    return sysregistrystore::findKey(doc, key) != nullptr;
}

QStringList RegistryStore::subKeyNames(const QStringList &key) const
{
    bool damaged = false;
    const sysregistrystore::Json doc = sysregistrystore::loadDocument(fileName(), damaged);
    const sysregistrystore::Json *node = sysregistrystore::findKey(doc, key);
    QStringList names;
    if (!node)
        return names;
    const auto keys = node->find(sysregistrystore::KeysField);
    if (keys == node->end() || !keys->is_object())
        return names;
    for (auto it = keys->begin(); it != keys->end(); ++it)
        names.append(sysregistrystore::fromStd(it.key()));
    // Subkeys are enumerated in name order, as the system registry does.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

void RegistryStore::writeValue(const QStringList &key, const QString &name, const RegistryValue &value)
{
    writeValues({Write{key, name, value}});
}

void RegistryStore::writeValues(const QList<Write> &writes)
{
    if (writes.isEmpty())
        return;
    const QString file = fileName();
    sysregistrystore::updateDocument(file, [&](sysregistrystore::Json &doc) {
        for (const Write &write : writes) {
            sysregistrystore::Json &values = sysregistrystore::objectMember(
                sysregistrystore::ensureKey(doc, write.key, file), sysregistrystore::ValuesField, file);
            auto it = sysregistrystore::findMember(values, write.name);
            // An existing value keeps the spelling of its name.
            if (it != values.end())
                it.value() = sysregistrystore::encodeValue(write.value);
            else
                values.emplace(sysregistrystore::toStd(write.name), sysregistrystore::encodeValue(write.value));
        }
        return true;
    });
}

void RegistryStore::deleteValue(const QStringList &key, const QString &name)
{
    const QString file = fileName();
    if (!QFile::exists(file))
        return;
    sysregistrystore::updateDocument(file, [&](sysregistrystore::Json &doc) {
        sysregistrystore::Json *node = &doc;
        for (const QString &part : key) {
            const auto keys = node->find(sysregistrystore::KeysField);
            if (keys == node->end() || !keys->is_object())
                return false;
            const auto it = sysregistrystore::findMember(*keys, part);
            if (it == keys->end() || !it->is_object())
                return false;
            node = &it.value();
        }
        const auto values = node->find(sysregistrystore::ValuesField);
        if (values == node->end() || !values->is_object())
            return false;
        const auto it = sysregistrystore::findMember(*values, name);
        if (it == values->end())
            return false;
        values->erase(it);
        return true;
    });
}

void RegistryStore::deleteKey(const QStringList &key)
{
    const QString file = fileName();
    if (key.isEmpty() || !QFile::exists(file))
        return;
    sysregistrystore::updateDocument(file, [&](sysregistrystore::Json &doc) {
        sysregistrystore::Json *node = &doc;
        for (qsizetype i = 0; i < key.size(); ++i) {
            const auto keys = node->find(sysregistrystore::KeysField);
            if (keys == node->end() || !keys->is_object())
                return false;
            const auto it = sysregistrystore::findMember(*keys, key.at(i));
            if (it == keys->end() || !it->is_object())
                return false;
            if (i == key.size() - 1) {
                keys->erase(it);
                return true;
            }
            node = &it.value();
        }
        return false;
    });
}
