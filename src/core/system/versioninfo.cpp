/*
 * Looks up one version field of a program file in the text file beside it. The kind number picks a
 * field name, the side file is parsed into a hash, and the value comes back as stored or, for
 * kinds 10 and 11, cut from FileVersion. Nothing is cached, so each call that names a valid kind
 * reads the side file again.
 */
#include "core/system/versioninfo.h"

#include "core/system/fileopening.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <optional>

namespace sysversioninfo {

const QString NoEntry = QStringLiteral("no entry");

// Field names by kind; kinds 10 and 11 are derived from FileVersion.
const char *fieldOfKind(int kind)
{
    // The position in this table is the kind, so the order must stay, and a longer table needs the
    // bound below raised with it.
    static const char *const fields[] = {
        "CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
        "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
        "FileVersion", "FileVersion", "ProductInternalBuild",
    };
    return kind >= 0 && kind <= 12 ? fields[kind] : nullptr;
}

// The fields of the side file, keyed by lower-case name; nothing when there is
// no side file.
std::optional<QHash<QString, QString>> readFields(const QString &fn)
{
    QFile file(fn + QStringLiteral(".version"));
    if (!TryOpenFileForReading(file))
        return std::nullopt;
    QHash<QString, QString> fields;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops a line without "=" or with no name before it. Only the first "=" splits, so
        // "Comments=a=b" gives "a=b".
        if (eq <= 0)
            continue;
        // A field given twice keeps its last value.
        fields.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return fields;
}

// The four dotted parts of a version text, missing ones as "0".
QStringList versionParts(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts;
}

} // namespace sysversioninfo

QString GetFileVersionInfoValue(const QString &fn, int kind)
{
    const char *field = sysversioninfo::fieldOfKind(kind);
    if (!field)
        return {};
    const auto fields = sysversioninfo::readFields(fn);
    if (!fields)
        return {};
    const auto it = fields->constFind(QString::fromLatin1(field).toLower());
    if (it == fields->constEnd())
        return sysversioninfo::NoEntry;
    if (kind == 10) {
        const QStringList parts = sysversioninfo::versionParts(*it);
        return parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('(') + parts[3] + QLatin1Char(')');
    }
    if (kind == 11)
        return sysversioninfo::versionParts(*it)[3];
    return *it;
}

QString GetFileVersion(const QString &fn)
{
    return GetFileVersionInfoValue(fn, 2);
}

QString GetFileVersionShort(const QString &fn)
{
    return GetFileVersionInfoValue(fn, 10);
}
