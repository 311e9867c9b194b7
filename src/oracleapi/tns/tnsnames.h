#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The aliases of the Oracle client's "tnsnames.ora": the file is
// $TNS_ADMIN/tnsnames.ora when TNS_ADMIN is set, else the active home's
// network/admin/tnsnames.ora.

// The path of the file, or "<TNS-Exception:" with the error message and ">"
// when it cannot be located.
QString GetTNSFileName();

// The names that open an entry at the start of a line ("A, B = (...)" gives A
// and B), in file order; "#" starts a comment. Empty when the file cannot be
// read.
QStringList GetTNSAliasList();

// One entry of a tnsnames text: the names that open it and its description
// (the text after "=" up to the next entry).
struct TNSEntry
{
    QStringList names;
    QString description;
};

// The entries of a tnsnames text, comments removed.
QList<TNSEntry> ParseTNSNames(const QString &text);

// The description of the alias (compared ignoring case) in the file of
// GetTNSFileName; nothing when the file or the alias is missing.
std::optional<QString> TNSAliasDescription(const QString &alias);

// The value of "(KEY = value)" in a description, the key compared ignoring
// case; empty when the key is missing.
QString TNSDescriptionValue(const QString &description, const QString &key);
