/*
 * Finds the Oracle client's alias file, reads it and answers questions about its entries. An alias
 * lookup settles the path, reads the text into one string and parses that into entries in file
 * order. Nothing is cached, so each lookup reads the file afresh and sees edits made since. A file
 * that cannot be located or opened gives empty text and so no entries, not an error.
 */
#include "oracleapi/tns/tnsnames.h"

#include "core/system/fileopening.h"
#include "oracleapi/install/formsapistate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QString tnsFileText()
{
    const QString fileName = GetTNSFileName();
    // The failure message arrives in place of a path, so its prefix has to be tested before the
    // string is used to open a file.
    if (fileName.startsWith(QLatin1String("<TNS-Exception:")))
        return {};
    QFile file(fileName);
    if (!TryOpenFileForReading(file))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

} // namespace

QString GetTNSFileName()
{
    const QString admin = qEnvironmentVariable("TNS_ADMIN");
    if (!admin.isEmpty())
        return QDir(admin).filePath(QStringLiteral("tnsnames.ora"));
    if (CurrentOracleHome.isEmpty())
        return QStringLiteral("<TNS-Exception:No Oracle home is active and TNS_ADMIN is not set>");
    return QDir(CurrentOracleHome).filePath(QStringLiteral("network/admin/tnsnames.ora"));
}

QList<TNSEntry> ParseTNSNames(const QString &text)
{
    QList<TNSEntry> entries;
    // Parentheses left open by earlier lines; above 0, a name in the first column continues the
    // current entry.
    int depth = 0;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (QString line : lines) {
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        // An entry opens with a name in the first column, outside any parentheses.
        if (depth == 0 && !line.isEmpty() && !line.at(0).isSpace() && line.at(0) != QLatin1Char('(')
            && line.at(0) != QLatin1Char(')')) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0) {
                TNSEntry entry;
                for (const QString &name : line.left(equals).split(QLatin1Char(','))) {
                    if (!name.trimmed().isEmpty())
                        entry.names.append(name.trimmed());
                }
                if (!entry.names.isEmpty()) {
                    // "A, B = (X=1)" gives the names A and B and leaves " (X=1)" for the
                    // description.
                    line = line.mid(equals + 1);
                    entries.append(entry);
                }
            }
        }
        for (QChar c : std::as_const(line)) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && depth > 0)
                --depth;
        }
        // Text ahead of the first entry belongs to no alias and is dropped.
        if (!entries.isEmpty())
            entries.last().description += line + QLatin1Char('\n');
    }
    return entries;
}

QStringList GetTNSAliasList()
{
    QStringList aliases;
    for (const TNSEntry &entry : ParseTNSNames(tnsFileText()))
        aliases += entry.names;
    return aliases;
}

std::optional<QString> TNSAliasDescription(const QString &alias)
{
    for (const TNSEntry &entry : ParseTNSNames(tnsFileText())) {
        for (const QString &name : entry.names) {
            if (name.compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
                return entry.description;
        }
    }
    return std::nullopt;
}

QString TNSDescriptionValue(const QString &description, const QString &key)
{
    // The value may hold no parentheses, so just innermost pairs match: in "(ADDRESS=(HOST=db1))"
    // HOST gives "db1" and ADDRESS an empty string.
    const QRegularExpression pattern(QStringLiteral("\\(\\s*") + QRegularExpression::escape(key)
                                         + QStringLiteral("\\s*=\\s*([^()]*?)\\s*\\)"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(description);
    return match.hasMatch() ? match.captured(1) : QString();
}
