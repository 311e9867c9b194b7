/*
 * Loads plain text files through the loader and checks the tree, the recorded events and the state
 * that follow from edits and saves. A test writes a file into the work folder, loads it, and then
 * reads its text back from the single property of the module object. Edits of that property mark
 * the loader as changed and enter it in the change list if it has one; a successful save takes
 * both back. The later tests cover who hears of these events, objects destroyed in either order,
 * and the read-only state.
 */
#include "loader_test_support.h"

#include "model/tree/moduleproperty.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>

using namespace loadertest;

// ---------------------------------------------------------------- text modules

TEST_F(LoaderTest, TextFilesLoadAsOneContentPropertyWithoutAnApiObject)
{
    struct Case
    {
        const char *name;
        TOracleModuleType type;
    } cases[] = {{"script.sql", mtSQL}, {"notes.txt", mtText}, {"data.xyz", mtText}};
    // The name's ending picks the type, and .xyz shows an ending without a type of its own falling
    // back to mtText. The content and the steps are the same for all three.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_work.write(QLatin1String(c.name), "select 1\nfrom dual;\n");
        RecordedLoader r;
        r.loader.Load(file);
        EXPECT_EQ(r.loader.ModuleType(), c.type);
        EXPECT_EQ(r.loader.LoadStatus(), mlsSuccess);
        EXPECT_EQ(r.loader.API(), nullptr);
        ASSERT_NE(r.loader.ModuleObject(), nullptr);
        const auto &properties = r.loader.ModuleObject()->Properties();
        ASSERT_EQ(properties.size(), 1u);
        EXPECT_EQ(properties[0]->d2xp(), 0);
        EXPECT_EQ(properties[0]->Value().toString(), QStringLiteral("select 1\nfrom dual;\n"));
        // Text that was just loaded already carries the mark opctChanged, so this mark does not
        // tell whether the user edited it; IsChanged() does.
        EXPECT_EQ(properties[0]->ChangeType(), opctChanged);
        // The second of the two steps is announced at 50 and no 100 follows. The end of a run
        // shows in the finished event, not in the progress.
        EXPECT_EQ(r.progress, (QStringList{QStringLiteral("0 Loading ") + QLatin1String(c.name),
                                           QStringLiteral("50 Extracting objects and properties ... ")}));
        EXPECT_EQ(r.log, (QStringList{QStringLiteral("load starting"), QStringLiteral("load finished")}));
    }
}

TEST_F(LoaderTest, ReloadingATextModuleRunsNoStep)
{
    RecordedLoader r;
    r.loader.Load(m_work.write(QStringLiteral("a.sql"), "x"));
    // Both records still hold the first load; without clearing them the reload's own entries could
    // not be told apart.
    r.log.clear();
    r.progress.clear();
    r.loader.ReLoad();
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("reload starting"), QStringLiteral("reload finished")}));
    EXPECT_TRUE(r.progress.isEmpty());
}

TEST_F(LoaderTest, ATextLoadTwiceKeepsOneContentProperty)
{
    TOracleModuleLoader loader;
    const QString file = m_work.write(QStringLiteral("a.sql"), "one");
    loader.Load(file);
    // The file changes between the loads, so the second one has to read it again and replace the
    // property's value, not add a second property.
    m_work.write(QStringLiteral("a.sql"), "two");
    loader.Load(file);
    ASSERT_EQ(loader.ModuleObject()->Properties().size(), 1u);
    EXPECT_EQ(loader.ModuleObject()->Properties()[0]->Value().toString(), QStringLiteral("two"));
}

TEST_F(LoaderTest, AMissingFileFailsTheRunAndKeepsTheStatus)
{
    RecordedLoader r;
    const QString gone = m_work.file(QStringLiteral("gone.sql"));
    const QString message = raisedMessage([&] { r.loader.Load(gone); });
    EXPECT_EQ(message, QStringLiteral("file not found: \"%1\" is missing").arg(gone));
    EXPECT_EQ(r.loader.LoadError(), message);
    // Nothing was loaded before, so the status stays at its starting value. The failure shows in
    // the exception and in LoadError(), and the error event takes the place of the finished one.
    EXPECT_EQ(r.loader.LoadStatus(), mlsUnknown);
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("load starting"), QStringLiteral("error")}));
    // The failed steps do not linger in the next run.
    r.loader.Load(m_work.write(QStringLiteral("here.sql"), "x"));
    EXPECT_EQ(r.loader.LoadStatus(), mlsSuccess);
}

TEST_F(LoaderTest, SaveWritesTextByTheKindOfTheNameAndClearsTheChanges)
{
    TOracleModuleLoader loader;
    TOracleModuleChangeList changes;
    loader.SetModuleChangeList(&changes);
    loader.Load(m_work.write(QStringLiteral("a.sql"), "old"));
    // This pointer is used again after SaveAs, which works because a save keeps the tree and its
    // properties. Code that rebuilt the tree on saving would leave it dangling.
    TOracleModuleProperty *content = loader.ModuleObject()->Properties()[0].get();
    content->SetValue(nullptr, QStringLiteral("new text"));
    EXPECT_TRUE(loader.IsChanged());
    EXPECT_EQ(changes.ModuleList(), QList<TOracleModuleLoader *>{&loader});

    loader.SaveAs(m_work.file(QStringLiteral("b.txt")));
    // Loaded from a.sql and saved as b.txt, the module changes its type from SQL to text along
    // with its name.
    EXPECT_EQ(loader.ModuleType(), mtText);
    EXPECT_EQ(testsupport::readAll(m_work.file(QStringLiteral("b.txt"))), QByteArray("new text"));
    EXPECT_FALSE(loader.IsChanged());
    EXPECT_FALSE(content->IsChanged());
    EXPECT_TRUE(changes.ModuleList().isEmpty());
}

TEST_F(LoaderTest, AFailedTextSaveKeepsTheChangedState)
{
    TOracleModuleLoader loader;
    loader.Load(m_work.write(QStringLiteral("a.sql"), "old"));
    loader.ModuleObject()->Properties()[0]->SetValue(nullptr, QStringLiteral("new"));
    // The folder does not exist, so the write fails and raises. The edit must still count as
    // unsaved, or the user's text could be lost unnoticed.
    EXPECT_FALSE(raisedMessage([&] { loader.SaveAs(m_work.file(QStringLiteral("no/such/dir/b.sql"))); }).isEmpty());
    EXPECT_TRUE(loader.IsChanged());
}

// A save under another name renames the module everywhere it is shown (the
// loader, its tree's root, whoever listens); a failed one renames nothing.
TEST_F(LoaderTest, SaveAsNamesTheModuleAfterTheFileItWroteOnly)
{
    struct Case
    {
        const char *target;
        bool written;
    };
    // The three targets are a new name, a name that cannot be written, and the module's own name.
    // The last one is written but renames nothing, so expected equals original and no signal may
    // come.
    for (const Case &c : {Case{"b.sql", true}, Case{"no/such/dir/b.sql", false}, Case{"a.sql", true}}) {
        SCOPED_TRACE(c.target);
        TOracleModuleLoader loader;
        const QString original = m_work.write(QStringLiteral("a.sql"), "old");
        loader.Load(original);
        loader.ModuleObject()->Properties()[0]->SetValue(nullptr, QStringLiteral("new"));
        QStringList told;
        // Connected after the load, so the list holds just what SaveAs announces.
        QObject::connect(&loader, &TOracleModuleLoader::FilenameChanged,
                         [&told](const QString &name) { told.append(name); });
        const QString target = m_work.file(QLatin1String(c.target));
        const QString message = raisedMessage([&] { loader.SaveAs(target); });
        const QString expected = c.written ? target : original;
        EXPECT_EQ(message.isEmpty(), c.written) << message.toStdString();
        EXPECT_EQ(loader.Filename(), expected);
        EXPECT_EQ(loader.ModuleObject()->Filename(), expected);
        EXPECT_EQ(loader.ModuleObject()->DisplayName(), QFileInfo(expected).fileName());
        EXPECT_EQ(told, expected == original ? QStringList() : QStringList{target});
    }
}

// ---------------------------------------------------------------- listeners and the change list

TEST_F(LoaderTest, ListenersRelayAfterTheLoaderAndStopWhenMoved)
{
    RecordedLoader first;
    TOracleModuleLoader second;
    TOracleModuleLoaderListener listener;
    QList<QObject *> senders;
    // The listener writes into the loader's own log, which puts both in one sequence and shows
    // that the loader's callback runs first.
    listener.OnLoadFinished = [&](QObject *s) {
        senders << s;
        first.log << QStringLiteral("listener finished");
    };
    listener.SetLoader(&first.loader);
    const QString file = m_work.write(QStringLiteral("a.sql"), "x");
    first.loader.Load(file);
    EXPECT_EQ(first.log, (QStringList{QStringLiteral("load starting"), QStringLiteral("load finished"),
                                      QStringLiteral("listener finished")}));
    // The sender handed on is the listener itself, not the loader it listens to.
    EXPECT_EQ(senders, QList<QObject *>{&listener});

    listener.SetLoader(&second);
    first.log.clear();
    first.loader.Load(file);
    EXPECT_FALSE(first.log.contains(QStringLiteral("listener finished")));
    second.Load(file);
    // One call came from the first loader before the move and one from the second after it; the
    // load of the first in between added none.
    EXPECT_EQ(senders.size(), 2);
}

TEST_F(LoaderTest, ADestroyedListenerOrChangeListIsForgotten)
{
    TOracleModuleLoader loader;
    loader.Load(m_work.write(QStringLiteral("a.sql"), "x"));
    {
        TOracleModuleLoaderListener listener;
        listener.SetLoader(&loader);
    }
    {
        TOracleModuleChangeList changes;
        loader.SetModuleChangeList(&changes);
        // The loader is in the list at the moment the list is destroyed, so the list has to detach
        // itself. The calls after this block would otherwise reach a dead object.
        loader.SetIsChanged(true);
    }
    EXPECT_EQ(loader.ModuleChangeList(), nullptr);
    loader.SetIsChanged(false);
    loader.Load(loader.Filename());
    // Now the opposite order: the list outlives a changed loader, which has to take itself out on
    // destruction.
    auto changes = std::make_unique<TOracleModuleChangeList>();
    {
        TOracleModuleLoader shortLived;
        shortLived.SetModuleChangeList(changes.get());
        shortLived.SetIsChanged(true);
        EXPECT_EQ(changes->ModuleList().size(), 1);
    }
    EXPECT_TRUE(changes->ModuleList().isEmpty());
}

TEST_F(LoaderTest, ReadOnlyLoadsAndObjectEditsOfTextModules)
{
    TOracleModuleLoader loader;
    const QString file = m_work.write(QStringLiteral("a.sql"), "x");
    loader.Load(file);
    TOracleModuleFile *root = loader.ModuleObject();
    EXPECT_EQ(root->CanEditObjectProps(), opcYes);
    EXPECT_EQ(root->CanDelete(), opcYes);
    // Being editable does not mean that a text module can take child objects: the call raises
    // although both checks above answer yes.
    EXPECT_EQ(raisedMessage([&] { root->CreateChildObject(nullptr, root); }),
              QStringLiteral("Internal Error : creating this object is not supported"));

    TOracleModuleLoader readOnly;
    readOnly.LoadReadOnly(file);
    EXPECT_TRUE(readOnly.IsReadOnly());
    EXPECT_EQ(readOnly.ModuleObject()->CanEditObjectProps(), opcNo);
    EXPECT_EQ(raisedMessage([&] { readOnly.ModuleObject()->DeleteObject(nullptr); }),
              QStringLiteral("Object is read only, can't be deleted!"));
    // The state stays for later loads.
    readOnly.Load(file);
    EXPECT_TRUE(readOnly.IsReadOnly());
}
