#pragma once

// What the property search tests share: the shipped 11g metadata and criteria
// built from texts.

#include "model/search/powersearchproperties.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <memory>

namespace propertysearchtest {

// The Forms and Reports 11g tables, loaded once per program.
inline void loadMetadata()
{
    static bool loaded = false;
    if (loaded)
        return;
    MetadataLanguage = QStringLiteral("AMERICAN");
    LoadReportsMetadataFile(QStringLiteral(QUELVAR_SOURCE_DIR "/data/reports11g.xml"));
    LoadFormsMetadataFile(QStringLiteral(QUELVAR_SOURCE_DIR "/data/forms11g.xml"));
    loaded = true;
}

// A condition from its texts; values as given (no empty first value).
inline std::unique_ptr<TOraclePowerSearchProperty> criterion(const QString &name, const QString &condition,
                                                             const QVariantList &values,
                                                             const QString &relation = QStringLiteral("Self"))
{
    auto prop = std::make_unique<TOraclePowerSearchProperty>();
    prop->SetPropertyName(name);
    prop->SetConditionText(condition);
    prop->SetRelationText(relation);
    prop->SetEditValues(values);
    return prop;
}

// Delivers posted calls and deferred deletions.
inline void deliverPosted()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace propertysearchtest
