#pragma once

// What the loader tests share: a loader that records its events, and the simulated
// installations of the API layer's tests.

#include "model/loader/moduleloader.h"
#include "oracleapi/metadata/formsmetadata.h"

#include "../../oracleapi/api/standin_fixture.h"
#include "../tree/fakemodulehost.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace loadertest {

// A loader with its events recorded in order.
struct RecordedLoader
{
    RecordedLoader()
    {
        loader.OnLoadStarting = [this](QObject *s) { log << QStringLiteral("load starting") + who(s); };
        loader.OnLoadFinished = [this](QObject *s) { log << QStringLiteral("load finished") + who(s); };
        loader.OnReloadStarting = [this](QObject *s) { log << QStringLiteral("reload starting") + who(s); };
        loader.OnReloadFinished = [this](QObject *s) { log << QStringLiteral("reload finished") + who(s); };
        loader.OnError = [this](QObject *s, const std::exception *) { log << QStringLiteral("error") + who(s); };
        loader.OnProgressChange = [this](QObject *, int percent, const QString &step) {
            progress << QStringLiteral("%1 %2").arg(percent).arg(step);
        };
    }
    QString who(QObject *s) const { return s == &loader ? QString() : QStringLiteral(" (other)"); }

    TOracleModuleLoader loader;
    QStringList log;
    QStringList progress;
};

// The message of what f raises; empty when it raises nothing.
template <typename F>
inline QString raisedMessage(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The first object of the type with the name, in the loader's tree; nullptr when none.
inline TOracleModuleObject *objectNamed(const TOracleModuleLoader &loader, TOracleObjectType type,
                                        const QString &name)
{
    for (TOracleModuleObject *object : loader.GetAllObjects())
        if (object->ObjectType() == type && object->GetDisplayName() == name)
            return object;
    return nullptr;
}

// Gives the sample form's property class PC_TEXT_ITEM (which its items ID and
// CUSTOMER_ID inherit from) a Back Color of its own, saved in the file.
inline void giveClassBackColor(const QString &file, const QString &color)
{
    TOracleModuleLoader form;
    form.Load(file);
    TOracleModuleObject *propertyClass = objectNamed(form, ootD2FFO_PROP_CLASS, QStringLiteral("PC_TEXT_ITEM"));
    ASSERT_NE(propertyClass, nullptr);
    form.SetTextProp(propertyClass->OracleObject(), D2FP_BACK_COLOR, color);
    form.SetIsChanged(true);
    form.Save();
}

inline QString md5Of(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex().toUpper());
}

// Tests on the simulated installations; the tree tests' metadata is put back after each.
class LoaderTest : public standinfixture::StandinTest
{
protected:
    // The 12c home activated and its samples copied to the work folder: the path of one.
    QString sample12c(const QString &name)
    {
        activate(QStringLiteral("12c"));
        copySamples(QStringLiteral("12c"));
        return m_work.file(name);
    }

    void TearDown() override
    {
        StandinTest::TearDown();
        treetest::loadMetadata11g(true);
    }
};

} // namespace loadertest
