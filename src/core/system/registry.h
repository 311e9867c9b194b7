#pragma once

#include "core/system/registrystore.h"

#include <QList>
#include <QString>
#include <QStringList>

// Registry values named by one registry path string (see registrypath.h), kept
// in the store of registrystore.h.

// The value as text; an integer value as its decimal text. Default when the key
// or value does not exist. Raises RegistryException for an invalid path and for
// a binary value, which has no text.
QString RegReadString(const QString &path, const QString &defaultValue);
// An integer value as it is; a text value converted. Default on every failure.
int RegReadInteger(const QString &path, int defaultValue);
// A binary value of 8 bytes read as a floating-point number; a text value
// converted with the locale's decimal separator. Default on every failure.
double RegReadFloat(const QString &path, double defaultValue);
// An integer value: true when not 0; a text value: TextToBool. Default on every failure.
bool RegReadBool(const QString &path, bool defaultValue);

// Writers create the key as needed and raise RegistryException for an invalid
// path or a store that cannot be written.
void RegWriteString(const QString &path, const QString &value);
void RegWriteInteger(const QString &path, int value);
// Written as the integer 1 or 0.
void RegWriteBool(const QString &path, bool value);
// Written as an 8-byte binary value.
void RegWriteFloat(const QString &path, double value);

// Values collected by path and written together by commit(): one replacement
// of each store file, so a failure leaves the values as they were.
class RegistryBatch
{
public:
    void writeString(const QString &path, const QString &value);
    void writeInteger(const QString &path, int value);
    void writeBool(const QString &path, bool value);
    void writeFloat(const QString &path, double value);

    int size() const { return int(m_writes.size()); }
    // Raises RegistryException for an invalid path (before anything is
    // written) or a store that cannot be written. Values of different root
    // keys go to different files, one replacement each.
    void commit() const;

private:
    QList<std::pair<QString, RegistryValue>> m_writes;
};

// A missing key or value is ignored.
void RegDeleteValue(const QString &path);
// Whether the key part of the path (the value name is ignored) exists.
bool RegKeyExists(const QString &path);
// The subkeys of the key formed by the whole path after the root; empty when
// there is no such key.
QStringList RegGetSubKeyNames(const QString &path);
