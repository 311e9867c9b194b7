/*
 * Stands in for a real module loader by building a module tree in memory through a callback that
 * the test supplies. Load creates the root and hands it with the host to that callback, which can
 * use the two helpers below to fill in objects and properties. The helpers write each name or
 * change status into the host as well as the tree, since the two are separate stores.
 */
#pragma once

// Searched modules whose trees the test builds, for the engine's tests and the
// search module's reports.

#include "../tree/fakemodulehost.h"
#include "model/search/powersearchloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace searchtest {

using powersearch::LoadStatus;
using powersearch::VersionCompatibility;
using treetest::FakeModuleHost;

// A loader over a module tree that the test builds, with the load outcome it is told.
class TreeLoader : public TPowerSearchLoader
{
public:
    using Builder = std::function<void(FakeModuleHost &, TOracleModuleFile &)>;
    TreeLoader(Builder build, LoadStatus status, VersionCompatibility compatibility)
        : m_build(std::move(build)), m_status(status), m_compatibility(compatibility)
    {
    }
    // The load status plays no part here, so a test can pair a failure status with a full tree.
    // ModuleObject returns null until this has run.
    void Load(const QString &filename) override
    {
        host.filename = filename;
        // A second Load destroys the earlier tree, so pointers into it dangle, while the host
        // keeps its old names and statuses.
        root = std::make_unique<TOracleModuleFile>(&host, 1);
        root->SetObjectType(ootD2FFO_FORM_MODULE);
        if (m_build)
            m_build(host, *root);
    }
    TOracleModuleFile *ModuleObject() const override { return root.get(); }
    LoadStatus GetLoadStatus() const override { return m_status; }
    VersionCompatibility GetVersionCompatibility() const override { return m_compatibility; }
    QString FileVersion() const override { return QStringLiteral("12.2.1.4.0"); }
    void RemovePointlessProperties() override {}
    void PersistObjectNames() override {}
    // Only records the call; the tree stays alive for later checks.
    void FreeModule() override { freed = true; }
    void SaveAs(const QString &) override {}
    void FileMoved(const QString &) override {}
    void SetOnModuleChanged(TOnOracleModuleChanged) override {}
    void ForgetAPI(const TFormsAPI *) override {}
    void ExpectDigests(const TFileDigests &given) override { digests = given; }

    FakeModuleHost host;
    // Declared after host, so it is destroyed first and its host pointer stays valid throughout.
    std::unique_ptr<TOracleModuleFile> root;
    bool freed = false;
    std::optional<TFileDigests> digests;

private:
    Builder m_build;
    LoadStatus m_status;
    VersionCompatibility m_compatibility;
};

inline TOracleModuleObject *addObject(FakeModuleHost &host, TOracleModuleNode *node, qint64 handle, const QString &name)
{
    TOracleModuleObject *object = node->AddObject(handle);
    object->SetObjectType(node->ObjectType());
    host.names[handle] = name;
    // Statuses are keyed by handle and property together, so reusing a handle overwrites the
    // earlier object's entries.
    host.statuses[{handle, D2FP_NAME}] = opctChanged;
    object->AddProperty(D2FP_NAME, name);
    return object;
}

inline void addProperty(FakeModuleHost &host, TOracleModuleObject *object, qint32 d2xp, const QVariant &value,
                 TOraclePropertyChangeType status)
{
    host.statuses[{object->OracleObject(), d2xp}] = status;
    object->AddProperty(d2xp, value);
}

} // namespace searchtest
