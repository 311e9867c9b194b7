#pragma once

#include "script/engine/hostbinding.h"
#include "script/runtime/scriptfunctionsunit.h"

#include <QString>
#include <QStringList>

// The host object behind the script class "TIniFile": one INI file, read and
// written at every call (see IniDocument), so that nothing is cached.
class TIniFile : public script::HostObject
{
public:
    explicit TIniFile(const QString &fileName) : m_fileName(fileName) {}

    QString hostClassName() const override { return QStringLiteral("TIniFile"); }
    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "0x"; defaultValue for anything else.
    qint64 ReadInteger(const QString &section, const QString &ident, qint64 defaultValue) const;
    // The locale's floating-point text; defaultValue when absent, empty or no number.
    double ReadFloat(const QString &section, const QString &ident, double defaultValue) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    bool SectionExists(const QString &section) const;
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    QStringList ReadSectionValues(const QString &section) const;
    // The names below section ("\"-separated), direct children only unless recurse.
    QStringList ReadSubSections(const QString &section, bool recurse) const;

    // Raise "Unable to write to <file>. <the system's reason>" when the file
    // cannot be written.
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

private:
    QString m_fileName;
};

// The nineteenth library, "IniFile": the script class TIniFile.
class TScriptFunctions_IniFile : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};
