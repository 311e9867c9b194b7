#pragma once

#include "core/system/registrypath.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One typed registry value.
struct RegistryValue
{
    enum class Type { String, Integer, Binary };

    Type type = Type::String;
    QString text;        // Type::String
    qint32 number = 0;   // Type::Integer (a 32-bit number)
    QByteArray bytes;    // Type::Binary

    static RegistryValue fromString(const QString &s);
    static RegistryValue fromInteger(qint32 n);
    static RegistryValue fromBinary(const QByteArray &b);
};

// While an object of this class exists, reads on its thread parse each store
// file once and reuse it: for loading many values at once. A write on the same
// thread drops the reused copy.
class RegistryReadSnapshot
{
public:
    RegistryReadSnapshot();
    ~RegistryReadSnapshot();
    RegistryReadSnapshot(const RegistryReadSnapshot &) = delete;
    RegistryReadSnapshot &operator=(const RegistryReadSnapshot &) = delete;
};

// The registry of this system: one JSON file per root key ("HKEY_CURRENT_USER.json")
// in $QUELVAR_REGISTRY_DIR, else in $XDG_CONFIG_HOME/quelvar/registry/.
//
// Key and value names compare ignoring case and keep the case they were created
// with. A file holds the root key as a node {"keys": {...}, "values": {...}};
// a value is {"type": "string" | "dword" | "binary", "data": ...} with binary
// data as hexadecimal text.
//
// Readers see a whole file, since every write replaces the file atomically.
// Writers lock a lock file beside it (a system lock, freed when its holder
// dies) and re-read the file under it, so processes (or threads) writing the
// same store lose no value; a writer waits for the others up to two minutes.
// Files are readable by their owner only.
class RegistryStore
{
public:
    explicit RegistryStore(RegistryRoot root);

    // The folder of the store, as the environment names it now.
    static QString directory();
    QString fileName() const;

    // A missing or unreadable file is an empty root key.
    std::optional<RegistryValue> readValue(const QStringList &key, const QString &name) const;
    bool keyExists(const QStringList &key) const;
    QStringList subKeyNames(const QStringList &key) const;

    // Create the key as needed. Raise RegistryException when the store cannot be
    // written; a damaged store file is never overwritten.
    void writeValue(const QStringList &key, const QString &name, const RegistryValue &value);

    // One value of a batch write.
    struct Write
    {
        QStringList key;
        QString name;
        RegistryValue value;
    };
    // Writes all values in one replacement of the store file: afterwards either
    // every value is stored or, on RegistryException, none of them.
    void writeValues(const QList<Write> &writes);
    // A missing key or value is no error.
    void deleteValue(const QStringList &key, const QString &name);
    // Removes the key with its values and subkeys; a missing key is no error.
    void deleteKey(const QStringList &key);

private:
    RegistryRoot m_root;
};
