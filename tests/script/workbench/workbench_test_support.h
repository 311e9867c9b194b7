#pragma once

#include "test_support.h"

#include "oracleapi/metadata/formsmetadata.h"

#include <QDir>
#include <QString>

namespace workbenchtest {

// A shipped editor resource as the program finds it beside itself.
inline QString shippedFile(const QString &name)
{
    return QDir(GetMetadataDirectory()).filePath(name);
}

} // namespace workbenchtest
