#pragma once

#include <QString>
#include <QStringList>

// A registry path string names one value: two backslashes, a root key name,
// a backslash, the key path, a backslash and the value name, for example
// "\\HKEY_CURRENT_USER\Software\Karvel\Quelvar\EditorTabSize".

enum class RegistryRoot {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    CurrentConfig,
    DynData,
};

// The root name exactly as it is written in paths ("HKEY_CURRENT_USER").
QString RegistryRootName(RegistryRoot root);

// The root key the path starts with. Root names compare case-sensitively.
// Raises RegistryException "Invalid Registry Key Specified : <path>".
RegistryRoot RegPathRootKey(const QString &path);

// The value name: the text after the last backslash, searching backwards from
// the third-to-last character, so a value name always has two characters or
// more. At most 10,000 characters; empty when there is no backslash.
QString RegPathValueName(const QString &path);

// The key below the root, with its leading backslash ("\Software\A"); empty
// for a value directly under the root. Raises RegistryException for a path
// without a known root or with nothing after the root name.
QString RegPathKey(const QString &path);

// The names along a key text, empty parts dropped ("\Software\A" -> Software, A).
QStringList RegistryKeyParts(const QString &key);
