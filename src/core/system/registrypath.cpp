#include "core/system/registrypath.h"

#include "core/system/systemexception.h"

#include <array>
#include <utility>

namespace sysregistrypath {

constexpr int MaxValueNameLength = 10000;

const std::array<std::pair<RegistryRoot, const char *>, 6> &rootNames()
{
    static const std::array<std::pair<RegistryRoot, const char *>, 6> names{{
        {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT"},
        {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER"},
        {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE"},
        {RegistryRoot::Users, "HKEY_USERS"},
        {RegistryRoot::CurrentConfig, "HKEY_CURRENT_CONFIG"},
        {RegistryRoot::DynData, "HKEY_DYN_DATA"},
    }};
    return names;
}

[[noreturn]] void throwInvalid(const QString &path)
{
    throw RegistryException(QStringLiteral("Invalid Registry Key Specified : ") + path);
}

// Index of the value name's separator, or -1. The last two characters are
// never taken, so "...\A\x" separates before "A\x".
qsizetype valueSeparator(const QString &path)
{
    if (path.size() < 3)
        return -1;
    return path.lastIndexOf(QLatin1Char('\\'), path.size() - 3);
}

// The root and the index just past its name. A root name must be followed by
// a backslash: "\\HKEY_USERSX\..." names no root.
std::pair<RegistryRoot, qsizetype> parseRoot(const QString &path)
{
    if (path.startsWith(QLatin1String("\\\\"))) {
        for (const auto &[root, name] : rootNames()) {
            const QLatin1String rootName(name);
            if (QStringView(path).mid(2).startsWith(rootName)) {
                const qsizetype end = 2 + rootName.size();
                if (end < path.size() && path.at(end) == QLatin1Char('\\'))
                    return {root, end};
            }
        }
    }
    throwInvalid(path);
}

} // namespace sysregistrypath

QString RegistryRootName(RegistryRoot root)
{
    for (const auto &[r, name] : sysregistrypath::rootNames()) {
        if (r == root)
            return QLatin1String(name);
    }
    return {};
}

RegistryRoot RegPathRootKey(const QString &path)
{
    return sysregistrypath::parseRoot(path).first;
}

QString RegPathValueName(const QString &path)
{
    const qsizetype sep = sysregistrypath::valueSeparator(path);
    if (sep < 0)
        return {};
    return path.mid(sep + 1, sysregistrypath::MaxValueNameLength);
}

QString RegPathKey(const QString &path)
{
    const qsizetype keyStart = sysregistrypath::parseRoot(path).second;
    const qsizetype sep = sysregistrypath::valueSeparator(path);
    // The value separator lies inside the root name ("\\HKEY_USERS\a"): there
    // is no key and no addressable value.
    if (sep < keyStart)
        sysregistrypath::throwInvalid(path);
    return path.mid(keyStart, sep - keyStart);
}

QStringList RegistryKeyParts(const QString &key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}
