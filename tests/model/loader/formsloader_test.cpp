/*
 * Exercises TOracleModuleLoader on sample modules copied to a work directory: loading, editing,
 * saving, freeing and reloading. A home is activated before modules are loaded, and edits are made
 * through the object tree. Saved results are judged by a fresh loader or by a converted form of
 * the file, not by the tree that was edited. For whole-module comparisons valuesOf flattens a tree
 * into a map whose keys stay the same from load to load. Several tests turn on default values that
 * stay in the module until asked for, where the order of calls decides what has been read.
 */
#include "loader_test_support.h"

#include "core/tasks/tasklist.h"

#include "model/tree/moduleproperty.h"
#include "model/tree/transientvalues.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/api/loadedmodulelist.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/palette/oracleformscolorapi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>
#include <QMetaProperty>
#include <QStringList>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>

using namespace loadertest;

namespace formsloadertest {

// The first match in tree order wins, and null means there is none. A package specification and
// its body share a display name, so this finds just one of them. The object belongs to the loader
// and must not be used after it.
TOracleModuleObject *firstObjectOfType(TOracleModuleLoader &loader, TOracleObjectType type, const QString &name)
{
    for (TOracleModuleObject *object : loader.GetAllObjects())
        if (object->ObjectType() == type && object->GetDisplayName() == name)
            return object;
    return nullptr;
}

// The key of a property in valuesOf: its object's path and its number.
QString valueKey(const TOracleModuleObject *object, qint32 d2xp)
{
    // The unique name separates objects that share a display name, and the path places the object
    // in the tree. No pointer or handle goes in, so the keys of two loads can be compared.
    return object->UniqueName() + QLatin1Char('/') + object->ObjectPath() + QLatin1Char('#') + QString::number(d2xp);
}

// Every property value of a tree by object path and property number, for
// comparing two loads of a module.
QMap<QString, QString> valuesOf(TOracleModuleLoader &loader)
{
    QMap<QString, QString> values;
    // References are left out because their values are handles, which differ between loads.
    // Walking Properties() also reads the default values a load had left in the module, so
    // afterwards the loader has none deferred.
    for (TOracleModuleObject *object : loader.GetAllObjects())
        for (const auto &property : object->Properties())
            if (property->DataType() != odtObject)
                values.insert(valueKey(object, property->d2xp()), property->Value().toString());
    return values;
}

// The values of a fresh whole load of the file.
QMap<QString, QString> valuesOfLoad(const QString &file)
{
    // The loader ends with the call; the map holds strings and does not depend on it.
    TOracleModuleLoader loader;
    loader.Load(file);
    return valuesOf(loader);
}

} // namespace formsloadertest

using namespace formsloadertest;

TEST_F(LoaderTest, FormsMajorVersionTexts)
{
    // The first number alone does not settle the name: 6.0.5 and 6.0.8 differ, as do 9.0.2 and
    // 9.0.4. A version that cannot be read keeps the product name with question marks, and a SQL
    // module gets bare question marks although the version given would name a Forms release.
    struct Case
    {
        TOracleModuleType type;
        const char *version;
        const char *text;
    } cases[] = {
        {mtOracleForms, "5.0.6.8.0", "Forms5.0"},   {mtOracleForms, "6.0.5.0.2", "Forms6.0"},
        {mtOracleForms, "6.0.8.11.3", "Forms6i"},   {mtOracleForms, "9.0.2.9.0", "Forms9i"},
        {mtOracleForms, "9.0.4.0.19", "Forms10g"},  {mtOracleForms, "10.1.2.0.2", "Forms10gR2"},
        {mtOracleForms, "11.1.1.4.0", "Forms11g"},  {mtOracleForms, "11.1.2.0.0", "Forms11gR2"},
        {mtOracleForms, "12.2.1.4.0", "Forms12c"},  {mtOracleForms, "x.1", "Forms???"},
        {mtOracleReports, "10.1.2.0.2", "Reports10gR2"}, {mtSQL, "12.2.1.4.0", "???"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TOracleModuleLoader::MajorFormsVersionText(c.type, QLatin1String(c.version)), QLatin1String(c.text))
            << c.version;
}

TEST_F(LoaderTest, EverySampleModuleLoadsIntoATree)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    // A library without the old builders' mark carries no version of its own:
    // nothing tells that it is older or newer, so it is not flagged.
    const std::pair<const char *, TOracleModuleVersionCompatibility> modules[] = {
        {"orders.fmb", mvcSame},   {"customers.fmb", mvcSame},     {"orders_menu.mmb", mvcSame},
        {"standard.olb", mvcSame}, {"orders_lib.pll", mvcSame}};
    for (const auto &[name, compatibility] : modules) {
        SCOPED_TRACE(name);
        // A new recorder for each module, so the log and the progress list hold one load.
        RecordedLoader r;
        r.loader.Load(m_work.file(QLatin1String(name)));
        EXPECT_EQ(r.loader.ModuleType(), mtOracleForms);
        EXPECT_EQ(r.loader.LoadStatus(), mlsSuccess);
        EXPECT_EQ(r.loader.VersionCompatibility(), compatibility);
        ASSERT_NE(r.loader.ModuleObject(), nullptr);
        EXPECT_GT(r.loader.ModuleObject()->ObjectCount(), 1);
        // The flat lists and the counts kept by the tree have to agree, for objects here and for
        // properties below.
        EXPECT_EQ(r.loader.GetAllObjects().size(), r.loader.ModuleObject()->ObjectCount());
        EXPECT_EQ(r.loader.GetAllProperties().size(), r.loader.ModuleObject()->PropertyCount());
        EXPECT_EQ(r.log, (QStringList{QStringLiteral("load starting"), QStringLiteral("load finished")}));
        // Without a database step the weights are 50, 100 and 100 of 250. Each entry shows the
        // share done before its step starts: 0, then 50 of 250 is 20, then 150 of 250 is 60.
        EXPECT_EQ(r.progress, (QStringList{QStringLiteral("0 Create API Context ... "),
                                           QStringLiteral("20 Loading ") + QLatin1String(name),
                                           QStringLiteral("60 Extracting objects and properties ... ")}));
    }
}

TEST_F(LoaderTest, AFormTreeStartsWithItsCoordinatesAndListsPropertiesByNumber)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TOracleModuleLoader loader;
    loader.Load(m_work.file(QStringLiteral("orders.fmb")));
    TOracleModuleFile *root = loader.ModuleObject();
    ASSERT_FALSE(root->Nodes().empty());
    EXPECT_EQ(root->ObjectType(), ootD2FFO_FORM_MODULE);
    EXPECT_EQ(root->Nodes().front()->ObjectType(), ootD2FFO_COORD);
    // The coordinate node comes first and has the number 0 in place of a property number.
    EXPECT_EQ(root->Nodes().front()->D2XP(), 0);
    ASSERT_EQ(root->Nodes().front()->Objects().size(), 1u);
    const TOracleModuleObject *coordinates = root->Nodes().front()->Objects().front().get();
    EXPECT_TRUE(coordinates->IsDummyObject());
    EXPECT_FALSE(coordinates->Properties().empty());
    // Its API object was destroyed after reading: nothing may be written through it.
    EXPECT_EQ(coordinates->OracleObject(), 0);
    EXPECT_EQ(coordinates->CanEditObjectProps(), opcNo);
    for (TOracleModuleObject *object : loader.GetAllObjects()) {
        const auto &properties = object->Properties();
        // Compares neighbours. The strict order also rules out the same property number twice in
        // one object.
        for (size_t i = 1; i < properties.size(); ++i)
            EXPECT_LT(properties[i - 1]->d2xp(), properties[i]->d2xp()) << object->ObjectPath().toStdString();
    }
    // The package specification and body share their name, not their unique name.
    TOracleModuleObject *spec = nullptr;
    TOracleModuleObject *body = nullptr;
    // The conditional expression is an assignable target: the first hit goes to spec, and a later
    // one to body once spec is set.
    for (TOracleModuleObject *object : loader.GetAllObjects())
        if (object->ObjectType() == ootD2FFO_PROG_UNIT && object->GetDisplayName() == QStringLiteral("ORDER_PKG"))
            (spec ? body : spec) = object;
    ASSERT_TRUE(spec && body);
    EXPECT_NE(spec->UniqueName(), body->UniqueName());
}

TEST_F(LoaderTest, ADatabaseConnectionAddsItsStepWithTheStatedWeights)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    RecordedLoader r;
    // Has to be set before Load, which takes the extra step from it. The percentages are rounded
    // to the nearest: 50 of 450 is 11, 250 is 55.6 and shows as 56, 350 is 77.8 and shows as 78.
    r.loader.SetDBConnection(QStringLiteral("SCOTT/tiger@ORCL"));
    r.loader.Load(m_work.file(QStringLiteral("customers.fmb")));
    // 50, 200, 100 and 100 of 450.
    EXPECT_EQ(r.progress, (QStringList{QStringLiteral("0 Create API Context ... "),
                                       QStringLiteral("11 Connect to Database ... "),
                                       QStringLiteral("56 Loading customers.fmb"),
                                       QStringLiteral("78 Extracting objects and properties ... ")}));
    EXPECT_EQ(r.loader.LoadStatus(), mlsSuccess);
}

TEST_F(LoaderTest, AFormWithoutItsAttachedLibraryLoadsWithThatStatus)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    // Removes the library from the work directory only, so that the attachment recorded in the
    // form no longer resolves.
    ASSERT_TRUE(QFile::remove(m_work.file(QStringLiteral("orders_lib.pll"))));
    TOracleModuleLoader loader;
    loader.Load(m_work.file(QStringLiteral("orders.fmb")));
    // The load does not throw. The status alone tells of the missing library, and the tree is
    // built all the same.
    EXPECT_EQ(loader.LoadStatus(), mlsMissingLibAttachment);
    EXPECT_GT(loader.ModuleObject()->ObjectCount(), 10);
}

TEST_F(LoaderTest, FileFactsOfAForm)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TOracleModuleLoader loader;
    const QString file = m_work.file(QStringLiteral("customers.fmb"));
    loader.Load(file);
    EXPECT_EQ(loader.FileMD5(), md5Of(file));
    EXPECT_EQ(loader.FileSize(), QFileInfo(file).size());
    EXPECT_NE(loader.FileCRC32(), 0u);
    EXPECT_FALSE(loader.FileVersion().isEmpty());
    TOracleModuleInfo *info = loader.ModuleInfo();
    EXPECT_EQ(info->FilenameShort(), QStringLiteral("customers.fmb"));
    // The path part ends with the separator, so path and short name can be joined directly.
    EXPECT_EQ(info->FilenamePath(), m_work.path() + QLatin1Char('/'));
    EXPECT_EQ(info->FileTypeAndVersion(),
              QStringLiteral("(Forms12c ") + loader.FileVersion() + QLatin1Char(')'));
    EXPECT_EQ(info->FileCRC32(), QString::number(loader.FileCRC32()));

    // Reports read the facts through the properties, in declaration order.
    const QMetaObject *meta = info->metaObject();
    QStringList names;
    // Starting at propertyOffset leaves out what the base classes declare, such as objectName of
    // QObject.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    EXPECT_EQ(names, QStringList({"FileDate", "Filename", "FilenameShort", "FilenamePath", "FileMD5", "FileCRC32",
                                  "FileSize", "FileTypeAndVersion", "FileModuleVersion",
                                  "FileModuleMajorFormsVersion"}));
    EXPECT_EQ(info->property("FileSize").toLongLong(), QFileInfo(file).size());
    EXPECT_EQ(info->property("FilenameShort").toString(), QStringLiteral("customers.fmb"));

    // Digests the caller took as it read the file are kept by the next load alone.
    const TFileDigests given{0x1234u, QStringLiteral("00112233445566778899AABBCCDDEEFF")};
    TOracleModuleLoader told;
    // Must come before Load. The digests given are not those of the file, so getting them back
    // shows that the load took them over; the second load uses none of them and reports the real
    // ones.
    told.SetDigestsOfNextLoad(given);
    told.Load(file);
    EXPECT_EQ(told.FileCRC32(), given.crc32);
    EXPECT_EQ(told.FileMD5(), given.md5);
    told.Load(file);
    EXPECT_EQ(told.FileCRC32(), loader.FileCRC32());
    EXPECT_EQ(told.FileMD5(), md5Of(file));
}

TEST_F(LoaderTest, AnEditOfAFreedModuleReloadsAndChangesOnlyThatObject)
{
    const QString file = sample12c(QStringLiteral("orders.fmb"));
    const QMap<QString, QString> original = valuesOfLoad(file);

    TOracleModuleLoader loader;
    loader.Load(file);
    // Releases the module in the API layer but keeps the tree, so the objects can still be walked
    // and their values read.
    loader.FreeModule();
    EXPECT_TRUE(loader.IsFreed());
    TOracleModuleObject *spec = nullptr;
    for (TOracleModuleObject *object : loader.GetAllObjects())
        if (object->ObjectType() == ootD2FFO_PROG_UNIT && object->GetDisplayName() == QStringLiteral("ORDER_PKG")) {
            spec = object;
            break;
        }
    ASSERT_NE(spec, nullptr);
    TOracleModuleProperty *text = spec->GetProperty(D2FP_PGU_TXT);
    ASSERT_NE(text, nullptr);
    // Makes sure that the first ORDER_PKG found is the specification; the edit below would put the
    // wrong text into the body.
    ASSERT_TRUE(text->Value().toString().contains(QStringLiteral("PACKAGE order_pkg IS")));
    const QString edited = QStringLiteral("PACKAGE order_pkg IS\n  PROCEDURE refresh_total;\n  PROCEDURE clear_all;\nEND order_pkg;");
    // Writing needs the module, so the edit first brings it back from the file. That is why the
    // loader is no longer freed afterwards.
    text->SetValue(nullptr, edited);
    EXPECT_FALSE(loader.IsFreed());
    EXPECT_TRUE(loader.IsChanged());
    loader.Save();
    EXPECT_FALSE(loader.IsChanged());

    const QMap<QString, QString> saved = valuesOfLoad(file);
    // Runs over the saved values. A key missing in the original yields an empty string there, so a
    // new property with an empty value would not be listed; the comparison of the sizes at the end
    // covers that and lost keys.
    QStringList differences;
    for (auto it = saved.begin(); it != saved.end(); ++it)
        if (original.value(it.key()) != it.value())
            differences << it.key();
    // One difference means that the body of the same name and the rest of the module came through
    // the reload and the save unchanged.
    ASSERT_EQ(differences.size(), 1) << differences.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(saved.value(differences.front()), edited);
    EXPECT_EQ(saved.size(), original.size());
}

// The text form of a module as the library writes it.
QByteArray textFormOf(const QString &file)
{
    TFormsAPI api;
    api.SetIgnoreMissingReferences(true);
    // Returns the path of the converted file, not its contents, hence the read that follows.
    const QString text = api.API_ConvertFileInt(file);
    QFile in(text);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << text.toStdString();
    return in.readAll();
}

// A form whose items are subclassed, saved as loaded and after one edit of such an
// item: its text form changes in the edited line only.
TEST_F(LoaderTest, ASaveChangesTheTextFormOnlyWhereEdited)
{
    const QString file = sample12c(QStringLiteral("orders.fmb"));
    const QByteArray original = textFormOf(file);
    {
        // The block ends the loader before the text form is taken, so that the conversion does not
        // meet a module still held by it.
        TOracleModuleLoader loader;
        loader.Load(file);
        loader.Save();
    }
    // A save without edits has to leave the text form equal byte for byte. It is also the base for
    // the comparison below, since the file has been written once already.
    EXPECT_EQ(textFormOf(file), original);
    {
        TOracleModuleLoader loader;
        loader.Load(file);
        TOracleModuleObject *item = firstObjectOfType(loader, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_ID"));
        ASSERT_NE(item, nullptr);
        item->GetProperty(D2FP_WIDTH)->SetValue(nullptr, 95);
        loader.Save();
    }
    QList<QByteArray> before = original.split('\n');
    QList<QByteArray> after = textFormOf(file).split('\n');
    // The loop compares by index, so the line counts must agree first: one inserted line would
    // shift the rest and report them as changed.
    ASSERT_EQ(before.size(), after.size());
    QStringList changed;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed << QString::fromLatin1(before[i].trimmed() + " -> " + after[i].trimmed());
    // The width is 80 in the sample and 95 after the edit. A subclassed item whose inherited
    // values were written out as its own would show up here as further lines.
    EXPECT_EQ(changed, QStringList{QStringLiteral("D2FP_WIDTH = 80 -> D2FP_WIDTH = 95")});
}

TEST_F(LoaderTest, AFailedFormsSaveKeepsTheChangedState)
{
    const QString file = sample12c(QStringLiteral("customers.fmb"));
    TOracleModuleLoader loader;
    loader.Load(file);
    // Taken before the edit, so the bytes can be compared after the save has failed.
    const QByteArray stored = testsupport::readAll(file);
    loader.ModuleObject()->GetProperty(TryGetConstantValue(QStringLiteral("D2FP_TITLE")))->SetValue(nullptr, QStringLiteral("Renamed"));
    // Makes the named save call fail in the library that the tests run against, so the error comes
    // from below the loader.
    m_env.set("STANDIN_FAIL", "d2ffmdsv_Save");
    EXPECT_FALSE(raisedMessage([&] { loader.Save(); }).isEmpty());
    // The edit is still unsaved, and the loader must go on saying so or a caller would drop it.
    // The file must hold the old bytes, with nothing half written.
    EXPECT_TRUE(loader.IsChanged());
    EXPECT_EQ(testsupport::readAll(file), stored);
}

TEST_F(LoaderTest, RemovingPointlessPropertiesDropsLinksAndChains)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TOracleModuleLoader loader;
    loader.Load(m_work.file(QStringLiteral("orders.fmb")));
    const int before = loader.GetAllProperties().size();
    loader.RemovePointlessProperties();
    EXPECT_LT(loader.GetAllProperties().size(), before);
    // The links to owner, neighbours and module say nothing about an object's content. After the
    // pruning none of these numbers may be left on any object.
    for (TOracleModuleProperty *property : loader.GetAllProperties())
        for (const qint32 ignored : {D2FP_OWNER, d2fp_next, d2fp_previous, D2FP_MODULE, D2FP_WND_OBJ})
            EXPECT_NE(property->d2xp(), ignored);
}

// A load that builds only what a text search (or a compare) keeps holds the same
// objects and exactly the properties that a whole load keeps after the pruning, plus
// the ones that name the objects.
TEST_F(LoaderTest, ASelectiveLoadBuildsWhatATextSearchKeeps)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    using Selection = TOracleModuleLoader::PropertySelection;
    // Object references are handles, which differ between two loads.
    const auto keyOf = [](const TOracleModuleObject *object, const TOracleModuleProperty *property) {
        // A fixed word replaces the handle, so a reference is compared by its presence, type and
        // change state but not by its target.
        const QString value =
            property->DataType() == odtObject ? QStringLiteral("ref") : property->Value().toString();
        return object->UniqueName() + QLatin1Char('/') + object->ObjectPath() + QLatin1Char('#')
               + QString::number(property->d2xp()) + QLatin1Char('=') + value
               + QLatin1Char(':') + QString::number(int(property->ChangeType()));
    };
    // The three of a text search, and the compare's.
    for (const Selection &selection : {Selection{true, false, false}, Selection{true, true, false},
                                       Selection{true, true, true}, Selection{false, false, false, true}}) {
        for (const QString &name : QDir(m_work.path()).entryList({QStringLiteral("*.fmb")})) {
            SCOPED_TRACE(name.toStdString() + " inherited " + std::to_string(selection.skipInherited) + " default "
                         + std::to_string(selection.skipDefault));
            TOracleModuleLoader whole;
            whole.Load(m_work.file(name));
            // The selective load drops the pointless properties by itself; the whole one needs
            // this call to become comparable.
            whole.RemovePointlessProperties();
            QStringList expected;
            int wholeObjects = 0;
            for (TOracleModuleObject *object : whole.GetAllObjects()) {
                ++wholeObjects;
                for (const auto &property : object->Properties()) {
                    const TOracleModulePropertyDataType type = property->DataType();
                    const TOraclePropertyChangeType state = property->ChangeType();
                    // Works out from the whole load what the selective one should build. With
                    // searchableOnly a text must not be empty and a reference must not be 0;
                    // without it the value does not matter.
                    bool kept = !selection.searchableOnly
                                || (type == odtText && !property->Value().toString().isEmpty())
                                || (type == odtObject && property->Value().toLongLong() != 0);
                    // Applied after the first rule: a searchable text that is inherited still
                    // drops out when skipInherited is set.
                    kept = kept && !(selection.skipInherited && state == opctInherited)
                           && !(selection.skipDefault && state == opctDefault);
                    // Naming properties stay whatever the selection says, because objects are
                    // found and shown by them.
                    if (kept || TOracleModuleObject::IsNamingProperty(property->d2xp()))
                        expected << keyOf(object, property.get());
                }
            }
            TOracleModuleLoader selective;
            // Must be set before Load, as it decides which properties are built.
            selective.SetLoadedProperties(selection);
            selective.Load(m_work.file(name));
            QStringList built;
            int selectiveObjects = 0;
            for (TOracleModuleObject *object : selective.GetAllObjects()) {
                ++selectiveObjects;
                for (const auto &property : object->Properties())
                    built << keyOf(object, property.get());
            }
            // The selection thins out properties, never objects, so both trees have the same
            // number.
            EXPECT_EQ(selectiveObjects, wholeObjects);
            EXPECT_FALSE(expected.isEmpty());
            // The sets give the differences by key but swallow duplicates. The comparison of the
            // list sizes below catches a property built twice.
            const QSet<QString> builtSet(built.begin(), built.end());
            const QSet<QString> expectedSet(expected.begin(), expected.end());
            EXPECT_EQ(built.size(), expected.size());
            // Comparing joined text with an empty string prints the offending keys when the test
            // fails, where a size would give just a number.
            EXPECT_EQ(QStringList((expectedSet - builtSet).values()).join(QLatin1Char('\n')).toStdString(), "")
                << "missing";
            EXPECT_EQ(QStringList((builtSet - expectedSet).values()).join(QLatin1Char('\n')).toStdString(), "")
                << "built beyond";
        }
    }
}

TEST_F(LoaderTest, ObjectEditsThroughTheLoader)
{
    const QString file = sample12c(QStringLiteral("orders.fmb"));
    TOracleModuleLoader loader;
    loader.Load(file);
    // The coordinate object, the only one of the first node. Its API object no longer exists after
    // the load, so it cannot be deleted either.
    TOracleModuleObject *coord = loader.ModuleObject()->Nodes().front()->Objects().front().get();
    EXPECT_EQ(raisedMessage([&] { coord->DeleteObject(nullptr); }),
              QStringLiteral("Object is read only, can't be deleted!"));

    // A block copied from another form joins the block list and survives a save.
    TOracleModuleLoader other;
    other.Load(m_work.file(QStringLiteral("customers.fmb")));
    TOracleModuleObject *source = nullptr;
    for (TOracleModuleObject *object : other.GetAllObjects())
        if (object->ObjectType() == ootD2FFO_BLOCK) {
            source = object;
            break;
        }
    ASSERT_NE(source, nullptr);
    QList<TOracleModuleChangeType> changes;
    // Records the kind of each notification. Copying a block together with its items has to give a
    // single omctAdded, not one for each child.
    loader.OnModuleChanged = [&](TOracleChangeSender, TOracleModuleBase *, TOracleModuleChangeType type) {
        changes << type;
    };
    // The source stays part of the other loader's tree, which must still be alive while the copy
    // is made.
    TOracleModuleObject *copy = loader.ModuleObject()->CreateChildObject(nullptr, source);
    EXPECT_EQ(copy->GetDisplayName(), source->GetDisplayName());
    EXPECT_EQ(copy->ObjectCount(), source->ObjectCount());
    // The copy hangs below the node with the same property number, the block list in both forms.
    EXPECT_EQ(copy->ParentNode()->D2XP(), source->ParentNode()->D2XP());
    EXPECT_EQ(changes, QList<TOracleModuleChangeType>{omctAdded});
    loader.Save();
    TOracleModuleLoader reread;
    reread.Load(file);
    EXPECT_NE(firstObjectOfType(reread, ootD2FFO_BLOCK, source->GetDisplayName()), nullptr);

    // Deleting leaves the item for its owner and the module without the object.
    copy->DeleteObject(nullptr);
    // The API object is gone while the tree item still exists, so the handle reads 0 and the
    // pointer remains valid until Free.
    EXPECT_EQ(copy->OracleObject(), 0);
    // After DeleteObject the item belongs to the caller, who has to release it. copy must not be
    // used from here on.
    copy->Free();
    loader.Save();
    TOracleModuleLoader deleted;
    deleted.Load(file);
    // source lives in the other loader, so its name can still be read after the copy has been
    // freed.
    EXPECT_EQ(firstObjectOfType(deleted, ootD2FFO_BLOCK, source->GetDisplayName()), nullptr);
}

TEST_F(LoaderTest, TheListsTheModelAddsToTheSampleModules)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    auto namesIn = [](const TOracleModuleNode *node) {
        QStringList names;
        for (const auto &object : node->Objects())
            names << object->GetDisplayName();
        return names;
    };

    TOracleModuleLoader menu;
    menu.Load(m_work.file(QStringLiteral("orders_menu.mmb")));
    const TOracleModuleNode *roles = menu.ModuleObject()->NodeByType(ootD2FFOEX_MNU_ROLE);
    ASSERT_NE(roles, nullptr);
    EXPECT_EQ(namesIn(roles), (QStringList{QStringLiteral("CLERK"), QStringLiteral("MANAGER")}));
    // The role objects are made by the model and have no API object behind them, hence the handle
    // 0.
    EXPECT_EQ(roles->Objects().front()->OracleObject(), 0);

    TOracleModuleLoader library;
    library.Load(m_work.file(QStringLiteral("standard.olb")));
    const TOracleModuleObject *buttons = firstObjectOfType(library, ootD2FFO_OBJ_LIB_TAB, QStringLiteral("BUTTONS"));
    ASSERT_NE(buttons, nullptr);
    const TOracleModuleNode *tabObjects = buttons->NodeByType(ootD2FFOEX_OBJ_LIB_TAB_OBJ);
    ASSERT_NE(tabObjects, nullptr);
    // The objects on a tab are listed by name in the order the tab holds them.
    EXPECT_EQ(namesIn(tabObjects), (QStringList{QStringLiteral("STD_BUTTON"), QStringLiteral("STD_EXIT")}));

    TOracleModuleLoader form;
    form.Load(m_work.file(QStringLiteral("orders.fmb")));
    const TOracleModuleObject *group = firstObjectOfType(form, ootD2FFO_OBJ_GROUP, QStringLiteral("OG_ORDER_OBJECTS"));
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(group->Nodes().empty());
    const TOracleModuleObject *child = group->Nodes().front()->Objects().front().get();
    EXPECT_EQ(child->ObjectType(), ootD2FFO_OBG_CHILD);
    // Below each object-group child hangs a node with a copy of the object that the child stands
    // for.
    const TOracleModuleNode *real = child->NodeByType(ootD2FFOEX_OBG_CHILD_REALOBJ);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(namesIn(real), QStringList{QStringLiteral("LOV_CUSTOMERS")});
    // The child itself has the type of a group child; RealD2XXO gives the type of the object it
    // refers to.
    EXPECT_EQ(child->RealD2XXO(), real->Objects().front()->D2XXO());

    // An item's triggers hang below the item, in module order.
    const TOracleModuleObject *item = firstObjectOfType(form, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_ID"));
    ASSERT_NE(item, nullptr);
    const TOracleModuleNode *triggers = item->NodeByType(ootD2FFO_TRIGGER);
    ASSERT_NE(triggers, nullptr);
    EXPECT_EQ(namesIn(triggers), QStringList{QStringLiteral("WHEN-VALIDATE-ITEM")});
    // The trigger node carries the number of the property through which the item lists its
    // triggers.
    EXPECT_EQ(triggers->D2XP(), D2FP_TRIGGER);
}

TEST_F(LoaderTest, RenamesKeepUniqueNamesWithinOneList)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TOracleModuleLoader loader;
    loader.Load(m_work.file(QStringLiteral("orders.fmb")));
    TOracleModuleObject *block = firstObjectOfType(loader, ootD2FFO_BLOCK, QStringLiteral("ORDERS"));
    ASSERT_NE(block, nullptr);
    QList<TOracleModuleChangeType> changes;
    loader.OnModuleChanged = [&](TOracleChangeSender, TOracleModuleBase *, TOracleModuleChangeType type) {
        changes << type;
    };
    // Another block already has this name. The refusal is a false result without an exception, and
    // neither a notification nor a changed state may follow.
    EXPECT_FALSE(block->RenameObject(nullptr, QStringLiteral("ORDER_LINES")));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(loader.IsChanged());
    // An item of that name lies in another list.
    EXPECT_TRUE(block->RenameObject(nullptr, QStringLiteral("ID")));
    EXPECT_EQ(block->GetDisplayName(), QStringLiteral("ID"));
    // Reads the name from the API object, so the rename has reached the module and not just the
    // tree.
    EXPECT_EQ(loader.GetObjectName(block->OracleObject()), QStringLiteral("ID"));
    EXPECT_EQ(changes, QList<TOracleModuleChangeType>{omctChanged});
    EXPECT_TRUE(loader.IsChanged());
}

// A freed module comes back from its file before an edit: a file someone wrote
// since the load is not read in its place, and the edit is refused rather than
// merged into content nobody saw. A save takes the file's stamp anew.
TEST_F(LoaderTest, AFreedModuleIsNotReadAgainFromAFileChangedOnDisk)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    const QString orders = m_work.file(QStringLiteral("orders.fmb"));
    const QString customers = m_work.file(QStringLiteral("customers.fmb"));
    TOracleModuleLoader loader;
    loader.Load(orders);
    EXPECT_FALSE(loader.ChangedOnDisk());
    // With the module freed, the next edit depends on the file, which is what the rest of the test
    // relies on.
    loader.FreeModule();
    const QByteArray theirs = testsupport::readAll(customers);
    {
        // The file is closed at the end of the block, so the new content is on disk before the
        // loader compares. It is another valid form, so a reload would succeed if nothing checked
        // for the change.
        QFile out(orders);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(theirs);
    }
    EXPECT_TRUE(loader.ChangedOnDisk());
    EXPECT_THROW(loader.ReLoad(), FileChangedOnDiskException);
    TOracleModuleObject *block = nullptr;
    // Takes the first program unit; no particular one is needed for the refusal.
    for (TOracleModuleObject *object : loader.GetAllObjects())
        if (object->ObjectType() == ootD2FFO_PROG_UNIT && !block)
            block = object;
    ASSERT_NE(block, nullptr);
    // The deletion has to reload the freed module first and meets the same refusal as the direct
    // ReLoad above.
    EXPECT_THROW(block->DeleteObject(nullptr), FileChangedOnDiskException);
    EXPECT_FALSE(loader.IsChanged());
    // The refused edit must not have written over the content that someone else stored.
    EXPECT_EQ(testsupport::readAll(orders), theirs);

    // Saved under its name, the file is the module's again.
    TOracleModuleLoader other;
    other.Load(customers);
    // Saving takes the stamp of the new file, which counts as this module's own from now on.
    // Without that the reload below would be refused as well.
    other.SaveAs(orders);
    EXPECT_FALSE(other.ChangedOnDisk());
    other.FreeModule();
    EXPECT_NO_THROW(other.ReLoad());
}

TEST_F(LoaderTest, AReloadBindsSpecificationAndBodyToTheirOwnObjects)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TOracleModuleLoader loader;
    loader.Load(m_work.file(QStringLiteral("orders.fmb")));
    QList<TOracleModuleObject *> units;
    // Collects both objects of this name, specification and body; the checks after the reload
    // depend on having the two.
    for (TOracleModuleObject *object : loader.GetAllObjects())
        if (object->ObjectType() == ootD2FFO_PROG_UNIT && object->GetDisplayName() == QStringLiteral("ORDER_PKG"))
            units << object;
    ASSERT_EQ(units.size(), 2);
    const int objects = loader.ModuleObject()->ObjectCount();

    loader.FreeModule();
    EXPECT_EQ(units[0]->OracleObject(), 0);
    // Remembers that there was an API object. So the answer below is opcNeedsReload, whereas the
    // coordinate object, read only for good, gives opcNo.
    EXPECT_TRUE(units[0]->HadOracleObject());
    EXPECT_EQ(units[0]->CanEditObjectProps(), opcNeedsReload);
    loader.ReLoad();
    EXPECT_FALSE(loader.IsFreed());
    // The reload attaches new API objects to the existing tree. It must not add objects, and the
    // pointers collected above stay in use.
    EXPECT_EQ(loader.ModuleObject()->ObjectCount(), objects);
    for (TOracleModuleObject *unit : units) {
        ASSERT_NE(unit->OracleObject(), 0);
        // Compares the text behind the new handle with the one kept in the tree. If the reload
        // bound by display name, both units could get the same handle or have their texts swapped.
        EXPECT_EQ(loader.GetValue(unit->OracleObject(), D2FP_PGU_TXT), unit->GetPropertyValue(D2FP_PGU_TXT));
    }
    EXPECT_NE(units[0]->OracleObject(), units[1]->OracleObject());
}

TEST_F(LoaderTest, PropertyLookupsAndCopies)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TOracleModuleLoader loader;
    loader.Load(m_work.file(QStringLiteral("orders.fmb")));
    TOracleModuleObject *id = firstObjectOfType(loader, ootD2FFO_ITEM, QStringLiteral("ID"));
    TOracleModuleObject *customer = firstObjectOfType(loader, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_ID"));
    ASSERT_TRUE(id && customer);

    // The item has no property that this mode lets through, which gives an empty list and no
    // error.
    EXPECT_TRUE(id->GetFilteredProperties(efmObjectsOnly).isEmpty());
    const QList<TOracleModuleProperty *> changed = id->GetFilteredProperties(efmChangedPropsOnly);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_LT(changed.size(), id->GetFilteredProperties(efmAll).size());
    // 7 is cast to the type to get a value that GetFilteredProperties does not know; it raises an
    // error instead of returning an unfiltered list.
    EXPECT_EQ(raisedMessage([&] { id->GetFilteredProperties(TOraclePropertyFilterMode(7)); }),
              QStringLiteral("Unknown filter mode!"));
    TOracleModuleProperty *found = nullptr;
    // The lookup by constant name ignores case and returns the same property object as the direct
    // access.
    EXPECT_TRUE(id->TryGetProperty(QStringLiteral("d2fp_name"), found));
    EXPECT_EQ(found, id->GetNameProperty());
    EXPECT_FALSE(id->TryGetProperty(QStringLiteral("D2FP_NO_SUCH"), found));
    EXPECT_TRUE(id->GetPropertyValueMatches(D2FP_NAME, QStringLiteral("ID")));
    EXPECT_EQ(id->D2XXOConstName(), QStringLiteral("D2FFO_ITEM"));

    // Taking over the values of the same item in another copy of the form changes
    // every differing property, one notification each, and reaches the module.
    const QString copyFile = m_work.file(QStringLiteral("orders_copy.fmb"));
    // A second file lets another loader hold the same form, so the source differs from the target
    // only where it is edited below.
    ASSERT_TRUE(QFile::copy(m_work.file(QStringLiteral("orders.fmb")), copyFile));
    TOracleModuleLoader other;
    other.Load(copyFile);
    TOracleModuleObject *source = firstObjectOfType(other, ootD2FFO_ITEM, QStringLiteral("ID"));
    const qint32 yPos = TryGetConstantValue(QStringLiteral("D2FP_Y_POS"));
    const qint32 width = TryGetConstantValue(QStringLiteral("D2FP_WIDTH"));
    // The edits stay in memory: CopyObjectFrom takes the values from the source object, and its
    // file is never saved.
    source->GetProperty(yPos)->SetValue(nullptr, 300);
    source->GetProperty(width)->SetValue(nullptr, 99);
    QList<TOracleModuleBase *> changedItems;
    loader.OnModuleChanged = [&](TOracleChangeSender, TOracleModuleBase *item, TOracleModuleChangeType) {
        changedItems << item;
    };
    id->CopyObjectFrom(nullptr, source);
    // Two properties differ, so two notifications come. One for each property copied would mean
    // that equal values are written as well.
    EXPECT_EQ(changedItems.size(), 2);
    EXPECT_TRUE(changedItems.contains(id->GetProperty(yPos)));
    EXPECT_TRUE(changedItems.contains(id->GetProperty(width)));
    // Read through the handle, which shows that the values were written to the module and not only
    // to the tree.
    EXPECT_EQ(loader.GetValue(id->OracleObject(), yPos), QVariant(300));
    EXPECT_EQ(loader.GetValue(id->OracleObject(), width), QVariant(99));
}

// A whole load leaves default values in the module until they are asked for. What it
// builds then is what reading every value at once builds, in number order; a module
// that is freed or written to has them read first.
TEST_F(LoaderTest, DefaultValuesAreReadWhenFirstAskedFor)
{
    const QString file = sample12c(QStringLiteral("orders.fmb"));
    TOracleModuleLoader reference;
    reference.Load(file);
    // Reads the defaults of the reference loader as well, so that everything below is compared
    // with complete values.
    const QMap<QString, QString> values = valuesOf(reference);
    const TOracleModuleObject *referenceId = firstObjectOfType(reference, ootD2FFO_ITEM, QStringLiteral("ID"));
    ASSERT_NE(referenceId, nullptr);
    // Looks for a numeric default so that the write further down can use the value plus one. The
    // assertion that follows has to come before the iterator is used.
    const auto defaultOne = std::find_if(referenceId->Properties().begin(), referenceId->Properties().end(),
                                         [](const auto &property) {
                                             return property->ChangeType() == opctDefault
                                                    && property->DataType() == odtNumber;
                                         });
    ASSERT_NE(defaultOne, referenceId->Properties().end());
    const qint32 d2xp = (*defaultOne)->d2xp();
    const auto hasDeferred = [](TOracleModuleLoader &loader) {
        const QList<TOracleModuleObject *> objects = loader.GetAllObjects();
        return std::any_of(objects.begin(), objects.end(),
                           [](const TOracleModuleObject *object) { return object->HasDeferredProperties(); });
    };

    TOracleModuleLoader loader;
    loader.Load(file);
    TOracleModuleObject *id = firstObjectOfType(loader, ootD2FFO_ITEM, QStringLiteral("ID"));
    ASSERT_TRUE(id->HasDeferredProperties());
    // The count includes the values still left in the module, so it must not change as they are
    // read.
    const int count = id->PropertyCount();
    EXPECT_EQ(count, referenceId->PropertyCount());
    // Values that differ from the default were read by the load, so this filter has no need to
    // touch the deferred ones.
    EXPECT_FALSE(id->GetFilteredProperties(efmChangedPropsOnly).isEmpty());
    EXPECT_TRUE(id->HasDeferredProperties());
    // Asking for one value builds that property alone; the object still has others deferred
    // afterwards.
    const TOracleModuleProperty *one = id->GetProperty(d2xp);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Value(), (*defaultOne)->Value());
    EXPECT_EQ(one->ChangeType(), opctDefault);
    EXPECT_EQ(one->DisplayValue(), (*defaultOne)->DisplayValue());
    EXPECT_TRUE(id->HasDeferredProperties());
    EXPECT_EQ(id->PropertyCount(), count);
    // Properties() hands out the full list and therefore reads the rest.
    EXPECT_EQ(int(id->Properties().size()), count);
    // Reading the rest must keep the property built earlier: callers may still hold a pointer to
    // it.
    EXPECT_EQ(id->GetProperty(d2xp), one);
    EXPECT_EQ(valuesOf(loader), values);

    TOracleModuleLoader freed;
    freed.Load(file);
    // Once freed there is no module left to read from, so the deferred values have to be fetched
    // before the release.
    freed.FreeModule();
    EXPECT_FALSE(hasDeferred(freed));
    EXPECT_EQ(valuesOf(freed), values);

    TOracleModuleLoader written;
    written.Load(file);
    TOracleModuleObject *writtenId = firstObjectOfType(written, ootD2FFO_ITEM, QStringLiteral("ID"));
    // A write reads the deferred values first, in the whole module and not just in this item. So
    // the other values can still be compared with those of the untouched load.
    writtenId->GetProperty(d2xp)->SetValue(nullptr, (*defaultOne)->Value().toInt() + 1);
    EXPECT_FALSE(hasDeferred(written));
    QMap<QString, QString> edited = valuesOf(written);
    EXPECT_EQ(edited.size(), values.size());
    const QString key = valueKey(writtenId, d2xp);
    // take removes the edited entry as it returns it. What is left must equal the original values
    // without that key.
    EXPECT_EQ(edited.take(key), QString::number((*defaultOne)->Value().toInt() + 1));
    QMap<QString, QString> others = values;
    others.remove(key);
    EXPECT_EQ(edited, others);
}

// Empty references are default values too: read when asked for, every value a whole
// load left in the module makes the property that a load reading every value at once
// (as a compare's does) makes.
TEST_F(LoaderTest, DeferredValuesAndReferencesMakeThePropertiesOfALoadThatReadsThemAtOnce)
{
    const QString file = sample12c(QStringLiteral("orders.fmb"));
    TOracleModuleLoader whole;
    whole.Load(file);
    TOracleModuleLoader atOnce;
    // Sets one selection flag and leaves the others off. A load with any such selection reads its
    // values at once, which the assertion in the loop confirms.
    atOnce.SetLoadedProperties({.skipIgnored = true});
    atOnce.Load(file);
    const QList<TOracleModuleObject *> wholeObjects = whole.GetAllObjects();
    const QList<TOracleModuleObject *> atOnceObjects = atOnce.GetAllObjects();
    // Objects are paired by index from here on, which needs lists of equal length.
    ASSERT_EQ(wholeObjects.size(), atOnceObjects.size());
    // A snapshot taken before the comparison: GetProperty in the loop builds the properties and
    // takes them off the deferred lists.
    std::vector<std::vector<qint32>> deferred;
    for (const TOracleModuleObject *object : wholeObjects)
        deferred.push_back(object->DeferredProperties());

    int references = 0;
    for (qsizetype i = 0; i < atOnceObjects.size(); ++i) {
        ASSERT_FALSE(atOnceObjects[i]->HasDeferredProperties());
        // Goes through the properties of the complete load. The ignored ones, which only the whole
        // load has, are not compared.
        for (const auto &expected : atOnceObjects[i]->Properties()) {
            SCOPED_TRACE(valueKey(atOnceObjects[i], expected->d2xp()).toStdString());
            const TOracleModuleProperty *read = wholeObjects[i]->GetProperty(expected->d2xp());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->DataType(), expected->DataType());
            EXPECT_EQ(read->ChangeType(), expected->ChangeType());
            EXPECT_EQ(read->DisplayValue(), expected->DisplayValue());
            // The handles of two loads differ, so references are compared by type, state and
            // display value. Those that had been deferred are counted.
            if (expected->DataType() != odtObject)
                EXPECT_EQ(read->Value(), expected->Value());
            else if (std::count(deferred[size_t(i)].begin(), deferred[size_t(i)].end(), expected->d2xp()))
                ++references;
        }
    }
    // Without this the test would pass on a sample that has no deferred reference at all.
    EXPECT_GT(references, 0);
}

TEST_F(LoaderTest, DefaultValuesReadForAWalkAreDeferredAgainWhenItLeaves)
{
    const QString file = sample12c(QStringLiteral("orders.fmb"));
    const QMap<QString, QString> values = valuesOfLoad(file);

    TOracleModuleLoader loader;
    loader.Load(file);
    TOracleModuleObject *id = firstObjectOfType(loader, ootD2FFO_ITEM, QStringLiteral("ID"));
    ASSERT_NE(id, nullptr);
    const std::vector<qint32> deferred = id->DeferredProperties();
    // Two are needed: one gets a subscriber, and at least one must be left to be deferred again.
    ASSERT_GE(deferred.size(), 2u);
    const int count = id->PropertyCount();
    // Declared outside the block so that the subscription still exists when the walk ends.
    TOracleModuleSubscriber view;
    {
        // entering an object allows its default values to be read for the time being; the end of
        // the block puts them back.
        TOracleTransientValues walk;
        walk.enter(id);
        EXPECT_EQ(int(id->Properties().size()), count);
        EXPECT_FALSE(id->HasDeferredProperties());
        // A property that something watches is kept.
        id->GetProperty(deferred.front())->Subscribe(view, [](auto, auto, auto) {});
    }
    // All but the watched one are deferred again, in their old order. That one has to stay because
    // its subscriber would otherwise lose the property object.
    EXPECT_EQ(id->DeferredProperties(), std::vector<qint32>(deferred.begin() + 1, deferred.end()));
    EXPECT_EQ(id->PropertyCount(), count);
    EXPECT_EQ(valuesOf(loader), values);

    // A write reads every value left in the module: nothing read is deferred again after it.
    TOracleModuleLoader written;
    written.Load(file);
    TOracleModuleObject *writtenId = firstObjectOfType(written, ootD2FFO_ITEM, QStringLiteral("ID"));
    {
        TOracleTransientValues walk;
        walk.enter(writtenId);
        TOracleModuleProperty *number = nullptr;
        for (const auto &property : writtenId->Properties())
            if (!number && property->ChangeType() == opctDefault && property->DataType() == odtNumber)
                number = property.get();
        ASSERT_NE(number, nullptr);
        // The write happens while the walk is still open, so the walk must notice when it leaves
        // that these values may no longer be put back.
        number->SetValue(nullptr, number->Value().toInt() + 1);
    }
    EXPECT_FALSE(writtenId->HasDeferredProperties());
    EXPECT_EQ(writtenId->PropertyCount(), count);
}

TEST_F(LoaderTest, AnAsynchronousLoadEndsOnTheMainThread)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    RecordedLoader r;
    QList<QThread *> threads;
    // Replaces the handler of the recorder, so its log below lacks the entry for the finished
    // load.
    r.loader.OnLoadFinished = [&](QObject *) { threads << QThread::currentThread(); };
    r.loader.LoadAsync(m_work.file(QStringLiteral("customers.fmb")));
    // Waits for the task and lets its final step run here; the tree may be used only after that.
    r.loader.TaskList()->WaitForFinish(true);
    EXPECT_EQ(r.log, QStringList{QStringLiteral("load starting")});
    // One entry with the current thread: the handler ran once, and not on the worker.
    EXPECT_EQ(threads, QList<QThread *>{QThread::currentThread()});
    EXPECT_EQ(r.loader.LoadStatus(), mlsSuccess);
    EXPECT_GT(r.loader.ModuleObject()->ObjectCount(), 1);
}

// ---------------------------------------------------------------- Reports modules

TEST_F(LoaderTest, AReportLoadsEditsSavesAndReloads)
{
    const QString file = sample12c(QStringLiteral("emp_report.rdf"));
    TOracleModuleLoader loader;
    loader.Load(file);
    EXPECT_EQ(loader.ModuleType(), mtOracleReports);
    EXPECT_EQ(loader.LoadStatus(), mlsSuccess);
    TOracleModuleFile *root = loader.ModuleObject();
    EXPECT_EQ(root->ObjectType(), ootD2RRO_REPORT_MODULE);
    EXPECT_GT(root->ObjectCount(), 5);
    for (TOracleModuleObject *object : loader.GetAllObjects()) {
        // The type number serves as index into the table. Body objects marked as not deletable
        // must refuse with the same message as the coordinate object of a form.
        if (object->ObjectType() == ootD2RRO_BODY && !ReportsObjectTypeTable[size_t(object->D2XXO())].Deletable) {
            EXPECT_EQ(raisedMessage([&] { object->DeleteObject(nullptr); }),
                      QStringLiteral("Object is read only, can't be deleted!"));
        }
    }

    TOracleModuleObject *parameter = firstObjectOfType(loader, ootD2RRO_USER_PARAM, QStringLiteral("P_DEPTNO"));
    ASSERT_NE(parameter, nullptr);
    EXPECT_TRUE(parameter->RenameObject(nullptr, QStringLiteral("P_DEPARTMENT")));
    // A reload would read the file again and lose the rename.
    loader.FreeModule();
    // FreeModule leaves a module with unsaved changes loaded and raises no error, so a caller has
    // to look at IsFreed.
    EXPECT_FALSE(loader.IsFreed());
    loader.Save();
    EXPECT_FALSE(loader.IsChanged());

    TOracleModuleLoader reread;
    reread.Load(file);
    EXPECT_NE(firstObjectOfType(reread, ootD2RRO_USER_PARAM, QStringLiteral("P_DEPARTMENT")), nullptr);
    // The rename changed a name and must not have cost or added an object in the saved file.
    EXPECT_EQ(reread.ModuleObject()->ObjectCount(), root->ObjectCount());
    reread.RemovePointlessProperties();
    for (TOracleModuleProperty *property : reread.GetAllProperties())
        EXPECT_TRUE(property->d2xp() != D2RP_OWNER && property->d2xp() != D2RP_NEXT);
}

TEST_F(LoaderTest, ThePaletteOfAFormAndTheSaveDialogTypes)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TOracleModuleLoader form;
    form.Load(m_work.file(QStringLiteral("orders.fmb")));
    const TOracleFormsColorAPI &colors = form.Colors();
    // Comparing addresses shows that the palette is built once and kept, so a reference to it
    // remains usable.
    EXPECT_EQ(&form.Colors(), &colors);
    // The search ignores case, while the name returned is spelled as the palette stores it.
    EXPECT_EQ(colors.GetColorName(colors.IndexOfColor(QStringLiteral("YELLOW"))), QStringLiteral("yellow"));
    using Types = QList<QPair<QString, QString>>;
    EXPECT_EQ(form.GetFileDialogTypes(), (Types{{QStringLiteral("Module Files(*.fmb)"), QStringLiteral("*.fmb")}}));

    // A module whose palette cannot be read gets an empty one.
    TOracleModuleLoader library;
    library.Load(m_work.file(QStringLiteral("orders_lib.pll")));
    EXPECT_EQ(library.Colors().Count(), 0);

    TOracleModuleLoader text;
    // The extension is given in capitals; the dialog masks come out in small letters, and a text
    // file gets a second entry.
    text.Load(m_work.write(QStringLiteral("notes.TXT"), "x"));
    EXPECT_EQ(text.GetFileDialogTypes(), (Types{{QStringLiteral("Module Files(*.txt)"), QStringLiteral("*.txt")},
                                                {QStringLiteral("Text Files(*.txt)"), QStringLiteral("*.txt")}}));
}

// The stand-in's own XML form lists every stored object once; the tree adds a form's
// coordinate object, the menu roles as objects, and below each object-group child a
// copy of the object it stands for. A menu module's main menu stays a reference.
// The XML form of a module file, written beside it by the home's conversion script.
QByteArray xmlFormOf(const QString &module)
{
    QString toXml;
    // The place of the script differs within a home, so it is searched for by name in the
    // subfolders.
    QDirIterator it(standinfixture::homeOf(QStringLiteral("12c")), {QStringLiteral("frmf2xml.sh")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        toXml = it.next();
    EXPECT_FALSE(toXml.isEmpty());
    // The test machine's PATH is empty; the script needs the basic tools.
    QProcess convert;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    convert.setProcessEnvironment(environment);
    convert.start(toXml, {module});
    // Waits at most 30 seconds. The exit code means something only once the script has ended.
    EXPECT_TRUE(convert.waitForFinished(30000));
    EXPECT_EQ(convert.exitCode(), 0) << module.toStdString();
    const QFileInfo info(module);
    QString xmlName = info.fileName();
    // The script names its output after the module with the dot replaced: orders.fmb becomes
    // orders_fmb.xml in the same folder.
    xmlName.replace(QLatin1Char('.'), QLatin1Char('_'));
    return testsupport::readAll(info.absolutePath() + QLatin1Char('/') + xmlName + QStringLiteral(".xml"));
}

TEST_F(LoaderTest, ObjectCountsMatchTheModulesXmlForm)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    for (const char *name : {"orders.fmb", "customers.fmb", "orders_menu.mmb", "standard.olb"}) {
        SCOPED_TRACE(name);
        const QString module = m_work.file(QLatin1String(name));
        const QByteArray xml = xmlFormOf(module);
        // Starts with the module itself and adds the stored objects and the menu roles, which the
        // XML form keeps as extra entries and not as objects.
        int expected = 1 + int(xml.count("<Object ")) + int(xml.count("<Extra key=\"ROLE\""));

        TOracleModuleLoader loader;
        loader.Load(module);
        // Only a form module has the coordinate object that the model adds.
        if (loader.ModuleObject()->ObjectType() == ootD2FFO_FORM_MODULE)
            ++expected;
        // ObjectCount of the copy covers its whole subtree, so a group child that stands for a
        // block adds the block's items too.
        for (TOracleModuleObject *object : loader.GetAllObjects())
            if (const TOracleModuleNode *real = object->NodeByType(ootD2FFOEX_OBG_CHILD_REALOBJ))
                expected += real->Objects().front()->ObjectCount();
        EXPECT_EQ(loader.ModuleObject()->ObjectCount(), expected);
    }
}

TEST_F(LoaderTest, ASavedModuleRecordsTheSavingVersion)
{
    // The conversion scripts need the basic tools.
    m_env.set("PATH", "/usr/bin:/bin");
    for (const char *home : {"9i", "10g", "11g", "12c"}) {
        SCOPED_TRACE(home);
        // Has to precede the creation of the API object, which takes its version from the active
        // home.
        activate(QLatin1String(home));
        copySamples(QLatin1String(home));
        TFormsAPI api;
        // The version of the active builder, the number that a saved module is expected to carry.
        const int builder = api.API_Version();
        ASSERT_GT(builder, 0);
        const QByteArray version = "<Module version=\"" + QByteArray::number(builder) + "\"";
        for (const char *name : {"orders.fmb", "orders_menu.mmb", "standard.olb"}) {
            SCOPED_TRACE(name);
            // Saved under a new name, so the sample keeps the version it came with.
            const QString saved = m_work.file(QStringLiteral("saved_") + QLatin1String(name));
            {
                TOracleModuleLoader loader;
                // The loader works through the same API object whose version was read, so the
                // saving version is known.
                loader.SetAPI(&api);
                loader.Load(m_work.file(QLatin1String(name)));
                loader.SaveAs(saved);
            }
            // Checks the number as the API reads it from the file; the XML form below must show
            // the same one in its module element.
            EXPECT_EQ(api.API_ModuleVersion(saved, false), builder);
            const QString xml = api.API_ConvertFileXML(saved);
            EXPECT_TRUE(testsupport::readAll(xml).contains(version)) << testsupport::readAll(xml).left(200).toStdString();
        }
    }
}

TEST_F(LoaderTest, ALoaderHoldsOneModuleInTheApiLayerAtATime)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    auto loadedModules = [] {
        // The list is shared by everything that uses the API layer, so it is read under the lock.
        // Entries whose base pointer is 0 hold no module and are not counted.
        FormsAPILocker lock(FormsAPILock());
        int count = 0;
        for (const tFormsAPIModuleList &entry : LoadedModuleList())
            count += entry.basepointer != 0 ? 1 : 0;
        return count;
    };
    // Modules left by others may already be in the list, so the checks are relative to this
    // number.
    const int before = loadedModules();
    TOracleModuleLoader loader;
    const QString file = m_work.file(QStringLiteral("customers.fmb"));
    loader.Load(file);
    loader.ReLoad();
    loader.Load(file);
    // Three loads in a row leave one entry: each has to release the module it replaces.
    EXPECT_EQ(loadedModules(), before + 1);
    loader.FreeModule();
    EXPECT_EQ(loadedModules(), before);
    loader.ReLoad();
    // Clear must release the module as FreeModule does, here after a reload brought it back.
    loader.Clear();
    EXPECT_EQ(loadedModules(), before);
}
