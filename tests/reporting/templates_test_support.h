#pragma once

#include "test_support.h"

#include <QByteArray>
#include <QString>

namespace reportingtest {

// A base folder with the two template trees below "Templates/".
class TemplateFolders : public testsupport::TempDir
{
public:
    // Writes a file below "Templates/DefaultTemplates/".
    QString shipped(const QString &name, const QByteArray &text) const
    {
        return write(QStringLiteral("Templates/DefaultTemplates/") + name, text);
    }
    // Writes a file below "Templates/UserTemplates/".
    QString user(const QString &name, const QByteArray &text) const
    {
        return write(QStringLiteral("Templates/UserTemplates/") + name, text);
    }
};

} // namespace reportingtest
