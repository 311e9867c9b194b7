/*
 * Reads and writes typed values named by one path string, which is split into root, key parts and
 * value name before a RegistryStore for that root does the file work. Readers convert by the type
 * found in the store, not by the type asked for. The integer, float and bool readers turn an
 * invalid path or unusable value into the default, while RegReadString() raises. RegistryBatch
 * only collects values in memory until commit() groups them by root.
 */
#include "core/system/registry.h"

#include "core/system/conversions.h"
#include "core/system/registrypath.h"
#include "core/system/registrystore.h"
#include "core/system/systemexception.h"

#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace sysregistry {

// Root, key parts and value name of a path; raises for an invalid path.
struct ValuePath
{
    RegistryRoot root;
    QStringList key;
    QString name;
};

// For example, "\\HKEY_USERS\Software\Tab" gives the root Users, the key parts {Software} and the
// name "Tab".
ValuePath parse(const QString &path)
{
    return {RegPathRootKey(path), RegistryKeyParts(RegPathKey(path)), RegPathValueName(path)};
}

std::optional<RegistryValue> read(const QString &path)
{
    const ValuePath p = parse(path);
    return RegistryStore(p.root).readValue(p.key, p.name);
}

// Like read(), but an invalid path reads as a missing value.
std::optional<RegistryValue> readQuietly(const QString &path)
{
    try {
        return read(path);
    } catch (const SystemException &) {
        return std::nullopt;
    }
}

void write(const QString &path, const RegistryValue &value)
{
    const ValuePath p = parse(path);
    RegistryStore(p.root).writeValue(p.key, p.name, value);
}

// A floating-point number as the 8-byte binary value it is stored as.
RegistryValue floatValue(double value)
{
    quint64 bits = 0;
    // Copies the bit pattern, where a cast would convert the number. The fixed byte order keeps
    // the stored value independent of the machine: 1.0 becomes 00 00 00 00 00 00 F0 3F.
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(sizeof bits, Qt::Uninitialized);
    qToLittleEndian(bits, bytes.data());
    return RegistryValue::fromBinary(bytes);
}

} // namespace sysregistry

QString RegReadString(const QString &path, const QString &defaultValue)
{
    const auto value = sysregistry::read(path);
    if (!value)
        return defaultValue;
    switch (value->type) {
    case RegistryValue::Type::String:
        return value->text;
    case RegistryValue::Type::Integer:
        return QString::number(value->number);
    case RegistryValue::Type::Binary:
        break;
    }
    throw RegistryException(QStringLiteral("Invalid data type for '%1'").arg(RegPathValueName(path)));
}

int RegReadInteger(const QString &path, int defaultValue)
{
    const auto value = sysregistry::readQuietly(path);
    if (!value)
        return defaultValue;
    if (value->type == RegistryValue::Type::Integer)
        return value->number;
    if (value->type == RegistryValue::Type::String && !value->text.isEmpty()) {
        // Text that is no integer ends in the default below, like a binary value.
        try {
            return StrToInt(value->text);
        } catch (const ConvertException &) {
        }
    }
    return defaultValue;
}

double RegReadFloat(const QString &path, double defaultValue)
{
    const auto value = sysregistry::readQuietly(path);
    if (!value)
        return defaultValue;
    if (value->type == RegistryValue::Type::Binary) {
        // The conversion below reads eight bytes from the pointer, so any other length must be
        // turned away first.
        if (value->bytes.size() != sizeof(double))
            return defaultValue;
        const quint64 bits = qFromLittleEndian<quint64>(value->bytes.constData());
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    if (value->type == RegistryValue::Type::String && !value->text.isEmpty()) {
        QLocale locale;
        // Without this option an English locale would read "1,234" as 1234; with it the text is
        // refused and the default returned.
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double d = locale.toDouble(value->text.trimmed(), &ok);
        if (ok)
            return d;
    }
    return defaultValue;
}

bool RegReadBool(const QString &path, bool defaultValue)
{
    const auto value = sysregistry::readQuietly(path);
    if (!value)
        return defaultValue;
    if (value->type == RegistryValue::Type::Integer)
        return value->number != 0;
    if (value->type == RegistryValue::Type::String && !value->text.isEmpty())
        return TextToBool(value->text);
    return defaultValue;
}

void RegWriteString(const QString &path, const QString &value)
{
    sysregistry::write(path, RegistryValue::fromString(value));
}

void RegWriteInteger(const QString &path, int value)
{
    sysregistry::write(path, RegistryValue::fromInteger(value));
}

void RegWriteBool(const QString &path, bool value)
{
    sysregistry::write(path, RegistryValue::fromInteger(value ? 1 : 0));
}

void RegWriteFloat(const QString &path, double value)
{
    sysregistry::write(path, sysregistry::floatValue(value));
}

// The path is stored unchecked; an invalid one raises only in commit().
void RegistryBatch::writeString(const QString &path, const QString &value)
{
    m_writes.append({path, RegistryValue::fromString(value)});
}

void RegistryBatch::writeInteger(const QString &path, int value)
{
    m_writes.append({path, RegistryValue::fromInteger(value)});
}

void RegistryBatch::writeBool(const QString &path, bool value)
{
    m_writes.append({path, RegistryValue::fromInteger(value ? 1 : 0)});
}

void RegistryBatch::writeFloat(const QString &path, double value)
{
    m_writes.append({path, sysregistry::floatValue(value)});
}

// The batch is not emptied, so a second commit() writes the same values again. Within a root the
// order of collection is kept, so the last of several writes to one value wins.
void RegistryBatch::commit() const
{
    // Every path is checked before the first file is touched.
    QList<std::pair<RegistryRoot, QList<RegistryStore::Write>>> byRoot;
    for (const auto &[path, value] : m_writes) {
        const sysregistry::ValuePath p = sysregistry::parse(path);
        auto group = std::find_if(byRoot.begin(), byRoot.end(), [&](const auto &g) { return g.first == p.root; });
        if (group == byRoot.end()) {
            byRoot.append({p.root, {}});
            // append() may move the groups in memory, so the iterator is taken anew.
            group = byRoot.end() - 1;
        }
        group->second.append(RegistryStore::Write{p.key, p.name, value});
    }
    for (const auto &[root, writes] : byRoot)
        RegistryStore(root).writeValues(writes);
}

// A missing value is ignored, but an invalid path still raises.
void RegDeleteValue(const QString &path)
{
    const sysregistry::ValuePath p = sysregistry::parse(path);
    RegistryStore(p.root).deleteValue(p.key, p.name);
}

// The path needs a value name after the key: "\\HKEY_USERS\Software\Tab" tests Software, while
// "\\HKEY_USERS\Software" tests the root itself, which counts as existing.
bool RegKeyExists(const QString &path)
{
    const RegistryRoot root = RegPathRootKey(path);
    return RegistryStore(root).keyExists(RegistryKeyParts(RegPathKey(path)));
}

QStringList RegGetSubKeyNames(const QString &path)
{
    const RegistryRoot root = RegPathRootKey(path);
    // RegPathKey() would cut off the last part as a value name. Skipping the two backslashes and
    // the root name keeps it: "\\HKEY_USERS\Software" leaves "\Software".
    const QString afterRoot = path.mid(2 + RegistryRootName(root).size());
    return RegistryStore(root).subKeyNames(RegistryKeyParts(afterRoot));
}
