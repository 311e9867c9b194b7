// Power-search runs over the sample modules of the simulated 12c home, loaded by the
// module loader: literal hit counts against ripgrep over the modules' text forms,
// replace mode on module files, and property criteria on a form.

#include "../loader/loader_test_support.h"
#include "model/search/powersearch.h"
#include "model/search/powersearchmodule.h"
#include "model/search/powersearchmoduleloader.h"
#include "model/search/powersearchproperties.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/api/formsapi.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace modulesearchtest {

// Every object of a tree, the root first.
std::vector<TOracleModuleObject *> objectsOf(TOracleModuleObject *root)
{
    std::vector<TOracleModuleObject *> objects;
    std::function<void(TOracleModuleObject *)> walk = [&](TOracleModuleObject *object) {
        objects.push_back(object);
        for (const auto &node : object->Nodes())
            for (const auto &child : node->Objects())
                walk(child.get());
    };
    if (root)
        walk(root);
    return objects;
}

// A criterion: source code that contains the text.
std::unique_ptr<TOraclePowerSearchProperty> sourceContains(const QString &text)
{
    auto code = std::make_unique<TOraclePowerSearchProperty>();
    code->SetPropertyName(QStringLiteral("*SourceCode"));
    code->SetConditionText(QStringLiteral("contains"));
    code->SetValue(text);
    return code;
}

// The sample modules that load without a database connection.
const char *const kModules[] = {"orders.fmb", "customers.fmb", "orders_menu.mmb", "standard.olb", "orders_lib.pll"};

class SampleModuleSearch : public loadertest::LoaderTest
{
protected:
    void SetUp() override
    {
        // Found before the clean machine empties PATH.
        m_rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
        LoaderTest::SetUp();
        activate(QStringLiteral("12c"));
        copySamples(QStringLiteral("12c"));
    }

    QStringList modules() const
    {
        QStringList files;
        for (const char *name : kModules)
            files << m_work.file(QLatin1String(name));
        return files;
    }

    // Writes the text form of every module into a folder of its own; the folder.
    QString textForms()
    {
        const QString folder = m_work.file(QStringLiteral("text"));
        QDir().mkpath(folder);
        TFormsAPI api;
        for (const QString &module : modules()) {
            const QString text = api.API_ConvertFileInt(module);
            EXPECT_TRUE(QFile::rename(text, folder + QLatin1Char('/') + QFileInfo(text).fileName())) << text.toStdString();
        }
        return folder;
    }

    // Runs a search over the files; the engine for reading.
    std::unique_ptr<TOraclePowerSearch> search(TPowerSearchMode mode, const QString &text, const QStringList &files)
    {
        auto engine = std::make_unique<TOraclePowerSearch>();
        engine->SearchMode = mode;
        engine->SearchText = text;
        engine->SetFilesToProcess(files.join(QLatin1Char('\n')));
        engine->Run();
        return engine;
    }

    QString m_rg;
};

// The number of matches "rg -o -i -F" prints for the word over the folder.
int ripgrepCount(const QString &rg, const QString &word, const QString &folder)
{
    QProcess process;
    process.start(rg, {QStringLiteral("--no-config"), QStringLiteral("-o"), QStringLiteral("-i"), QStringLiteral("-F"),
                       QStringLiteral("-e"), word, folder});
    EXPECT_TRUE(process.waitForFinished(30000));
    return int(process.readAllStandardOutput().count('\n'));
}

TEST_F(SampleModuleSearch, ModuleFilesAreHeldByTheModuleLoader)
{
    TOraclePowerSearch engine;
    for (const QString &file : modules()) {
        auto loader = engine.CreateLoader(file);
        EXPECT_NE(dynamic_cast<TPowerSearchModuleLoader *>(loader.get()), nullptr) << file.toStdString();
    }
    auto text = engine.CreateLoader(m_work.file(QStringLiteral("notes.sql")));
    EXPECT_EQ(dynamic_cast<TPowerSearchModuleLoader *>(text.get()), nullptr);
}

TEST_F(SampleModuleSearch, LiteralHitCountsEqualRipgrepOverTheTextForms)
{
    if (m_rg.isEmpty())
        GTEST_SKIP() << "ripgrep (rg) is not installed";
    const QString text = textForms();
    // Words of code, labels and titles, and words of the objects an object group lists:
    // the tree shows those objects under the group again, but each hit counts once.
    for (const char *word : {"refresh_total", "order_lines", "FORM_TRIGGER_FAILURE", "Delete", "p_order_id",
                             "EXIT_FORM", "open_form", "Shipped", "zzz_not_there", "customer", "RG_CUSTOMERS",
                             "LOV_CUSTOMERS"}) {
        SCOPED_TRACE(word);
        const auto engine = search(psSimpleSearch, QLatin1String(word), modules());
        for (const TOraclePowerSearchModule *item : engine->Modules())
            EXPECT_NE(item->ItemState(), pisError) << item->Filename().toStdString() << " "
                                                   << item->DisplayGrayText().toStdString();
        EXPECT_EQ(engine->GetFindHits(), ripgrepCount(m_rg, QLatin1String(word), text));
    }
}

TEST_F(SampleModuleSearch, AsynchronousRunLoadsModulesOnTheWorker)
{
    const int expected = search(psSimpleSearch, QStringLiteral("form_trigger_failure"), modules())->GetFindHits();
    ASSERT_GT(expected, 0);
    auto engine = std::make_unique<TOraclePowerSearch>();
    TOraclePowerSearchListener listener(nullptr, engine.get());
    bool ended = false;
    listener.OnSearchEnded = [&](QObject *) { ended = true; };
    engine->SearchText = QStringLiteral("form_trigger_failure");
    engine->SetFilesToProcess(modules().join(QLatin1Char('\n')));
    engine->RunAsync();
    QElapsedTimer timer;
    timer.start();
    while (!ended && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ended);
    EXPECT_EQ(engine->GetFindHits(), expected);
    // The loaders made on the worker go with the engine on this thread.
    engine.reset();
}

// The library is renewed before the 127th Forms file once it has loaded 126 modules;
// files the byte scan passes over do not count. Eight copies of a form hold the word
// (four before the 127th file, four after), the other files do not.
TEST_F(SampleModuleSearch, ApiContextIsRenewedAfterLoadsNotAfterScannedFiles)
{
    const QByteArray form = testsupport::readAll(m_work.file(QStringLiteral("orders.fmb")));
    QStringList files;
    for (int i = 0; i < 130; ++i) {
        const bool holdsWord = i < 4 || i >= 126;
        files << m_work.write(QStringLiteral("many/f%1.fmb").arg(i, 3, 10, QLatin1Char('0')),
                              holdsWord ? form : QByteArray("\x01\x02 no word here"));
    }
    auto scanned = search(psSimpleSearch, QStringLiteral("refresh_total"), files);
    ASSERT_TRUE(scanned->OwnsAPI());
    EXPECT_EQ(scanned->API()->modulesLoaded(), 8);
    const int hits = scanned->GetFindHits();
    EXPECT_GT(hits, 0);
    scanned.reset(); // the library is renewed only while no other object uses it

    // Without the scan every file is loaded: renewed before the 127th, the new context
    // loads the last four.
    auto loaded = std::make_unique<TOraclePowerSearch>();
    loaded->SearchText = QStringLiteral("refresh_total");
    loaded->BinaryScanEnabled = false;
    loaded->SetFilesToProcess(files.join(QLatin1Char('\n')));
    loaded->Run();
    EXPECT_EQ(loaded->API()->modulesLoaded(), 4);
    EXPECT_EQ(loaded->GetFindHits(), hits);
}

TEST_F(SampleModuleSearch, ReplaceSavesChangedCopiesAndLeavesTheModulesAlone)
{
    const QStringList files = modules();
    QStringList before;
    for (const QString &file : files)
        before << loadertest::md5Of(file);
    const QString target = m_work.file(QStringLiteral("replaced"));

    TOraclePowerSearch engine;
    engine.SearchMode = psSearchReplace;
    engine.SearchText = QStringLiteral("order_total");
    engine.ReplaceWith = QStringLiteral("order_sum_total");
    engine.TargetDirectory = target;
    engine.SetFilesToProcess(files.join(QLatin1Char('\n')));
    engine.Run();
    ASSERT_GT(engine.GetFindHits(), 0);

    QStringList after;
    for (const QString &file : files)
        after << loadertest::md5Of(file);
    EXPECT_EQ(after, before);

    // Only the modules with hits were saved, and each copy holds the new text in place
    // of every hit.
    QStringList copies;
    for (const TOraclePowerSearchModule *item : engine.Modules()) {
        EXPECT_NE(item->ItemState(), pisError) << item->DisplayGrayText().toStdString();
        if (item->FindHits() == 0)
            continue;
        EXPECT_EQ(QFileInfo(item->Filename()).absolutePath(), QFileInfo(target).absoluteFilePath());
        const auto copy = search(psSimpleSearch, QStringLiteral("order_sum_total"), {item->Filename()});
        EXPECT_EQ(copy->GetFindHits(), item->FindHits()) << item->Filename().toStdString();
        copies << QFileInfo(item->Filename()).fileName();
    }
    EXPECT_EQ(QDir(target).entryList(QDir::Files, QDir::Name), (copies.sort(), copies));
    QStringList savedFiles;
    for (const QString &name : copies)
        savedFiles << target + QLatin1Char('/') + name;
    EXPECT_EQ(search(psSimpleSearch, QStringLiteral("order_total"), savedFiles)->GetFindHits(), 0);
}

// A replace in a report leaves the properties the library keeps to itself as they are,
// names them in the file's state, and saves everything else it replaced.
TEST_F(SampleModuleSearch, AReportReplaceNamesTheReadOnlyPropertiesItLeaves)
{
    TOraclePowerSearch engine;
    engine.SearchMode = psSearchReplace;
    engine.SearchText = QStringLiteral("emp");
    engine.ReplaceWith = QStringLiteral("worker");
    engine.TargetDirectory = m_work.file(QStringLiteral("replaced"));
    engine.SetFilesToProcess(m_work.file(QStringLiteral("emp_report.rdf")));
    engine.Run();
    const TOraclePowerSearchModule *item = engine.Modules().front();
    EXPECT_EQ(item->ItemState(), pisWarning) << item->DisplayGrayText().toStdString();
    EXPECT_EQ(item->DisplayGrayText(),
              QStringLiteral("(2 read-only properties not replaced: MAIN.B_TITLE.Text, Q_EMP.Comment)"));
    EXPECT_GT(item->FindHits(), 0);
    ASSERT_TRUE(QFileInfo::exists(item->Filename())) << item->Filename().toStdString();
    EXPECT_GT(search(psSimpleSearch, QStringLiteral("worker"), {item->Filename()})->GetFindHits(), 0);
}

TEST_F(SampleModuleSearch, PropertyCriteriaFindObjectsOfAForm)
{
    TOraclePowerSearch engine;
    engine.SearchMode = psPropertySearch;
    engine.SearchProperties().Add(sourceContains(QStringLiteral("form_trigger_failure")));
    engine.SetFilesToProcess(m_work.file(QStringLiteral("orders.fmb")));
    engine.Run();
    const TOraclePowerSearchModule *item = engine.Modules().front();
    EXPECT_EQ(item->ItemState(), pisSuccess) << item->DisplayGrayText().toStdString();
    // The procedure CHECK_ORDER and the validation triggers of CUSTOMER_ID and QUANTITY.
    EXPECT_EQ(engine.GetFindHits(), 3);
    EXPECT_GT(engine.GetObjectsSearched(), engine.GetFindHits());

    // A second criterion on the parent leaves the trigger alone.
    TOraclePowerSearch narrowed;
    narrowed.SearchMode = psPropertySearch;
    narrowed.SearchProperties().Assign(engine.SearchProperties());
    auto parent = std::make_unique<TOraclePowerSearchProperty>();
    parent->SetPropertyName(QStringLiteral("*ObjectName"));
    parent->SetRelationText(QStringLiteral("Parent"));
    parent->SetValue(QStringLiteral("CUSTOMER_ID"));
    narrowed.SearchProperties().Add(std::move(parent));
    narrowed.SetFilesToProcess(m_work.file(QStringLiteral("orders.fmb")));
    narrowed.Run();
    EXPECT_EQ(narrowed.GetFindHits(), 1);
}

// The tree of a report holds every object of its REX text, so a search finds every
// occurrence that the text holds (words that no reference between objects shows
// again in the tree).
TEST_F(SampleModuleSearch, AReportSearchFindsEveryHitOfItsRexText)
{
    const QString report = m_work.file(QStringLiteral("emp_report.rdf"));
    const QString rex = QString::fromLatin1(
        testsupport::readAll(QStringLiteral(QUELVAR_SOURCE_DIR "/standin/samples/emp_report.rex")));
    for (const char *word : {"empno", "job", "Starting", "department", "Listing", "Report Parameters", "999G990",
                             "R_G_EMP", "F_ENAME", "B_TITLE", "PF_P", "HEADER"}) {
        SCOPED_TRACE(word);
        const auto engine = search(psSimpleSearch, QLatin1String(word), {report});
        const TOraclePowerSearchModule *item = engine->Modules().front();
        EXPECT_EQ(item->ItemState(), pisSuccess) << item->DisplayGrayText().toStdString();
        EXPECT_EQ(engine->GetFindHits(), int(rex.count(QLatin1String(word), Qt::CaseInsensitive)));
    }
}

// In every mode the result tree shows the objects by their names, and a hit edited in
// the result tree reaches the module (reloaded and re-bound by those names), is
// searched again, and is saved.
TEST_F(SampleModuleSearch, ResultTreesKeepNamesAndTakeEdits)
{
    const QString orders = m_work.file(QStringLiteral("orders.fmb"));
    std::set<QString> names;
    {
        TOracleModuleLoader full;
        full.Load(orders);
        for (const TOracleModuleObject *object : objectsOf(full.ModuleObject()))
            names.insert(object->GetDisplayName());
    }
    const QString word = QStringLiteral("FORM_TRIGGER_FAILURE");
    const QString edited = QStringLiteral("FORM_TRIGGER_FAILURE_AND_MORE");
    struct Case
    {
        TPowerSearchMode mode;
        QString text;
    };
    const Case cases[] = {
        {psSimpleSearch, word},
        {psMultiSearch, word + QStringLiteral("\nexit_form")},
        {psAdvancedSearch, QStringLiteral("form_trigger_fail[a-z]+")},
        {psPropertySearch, QString()},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto engine = std::make_unique<TOraclePowerSearch>();
        engine->SearchMode = c.mode;
        engine->SearchText = c.text;
        if (c.mode == psPropertySearch)
            engine->SearchProperties().Add(sourceContains(word));
        engine->SetFilesToProcess(orders);
        engine->Run();
        TOraclePowerSearchModule *item = engine->Modules().front();
        ASSERT_EQ(item->ItemState(), pisSuccess) << item->DisplayGrayText().toStdString();
        ASSERT_GT(item->FindHits(), 0);

        TOracleModuleProperty *hit = nullptr;
        for (TOracleModuleObject *object : objectsOf(item->ModuleLoader()->ModuleObject())) {
            if (object->IsDummyObject() || object == item->ModuleLoader()->ModuleObject())
                continue;
            EXPECT_TRUE(names.count(object->GetDisplayName())) << object->GetDisplayName().toStdString();
            for (const auto &prop : object->Properties())
                if (!hit && prop->Value().toString().contains(word, Qt::CaseInsensitive))
                    hit = prop.get();
        }
        ASSERT_NE(hit, nullptr);

        TOraclePowerSearchListener listener(nullptr, engine.get());
        std::vector<TOracleModuleBase *> reset;
        listener.OnModuleChanged = [&](QObject *, TOraclePowerSearch *, TPowerSearchSignalEventType sigevnt,
                                       TOraclePowerSearchModule *, TOracleModuleBase *element) {
            if (sigevnt == pseItemReset)
                reset.push_back(element);
        };
        const int hitsBefore = item->FindHits();
        QString value = hit->Value().toString();
        value.replace(word, edited, Qt::CaseInsensitive);
        EXPECT_EQ(loadertest::raisedMessage([&] { hit->SetValue(nullptr, value); }), QString());
        EXPECT_EQ(reset, std::vector<TOracleModuleBase *>{hit});
        const bool recounted = c.mode != psPropertySearch && hit->IsMultiline();
        // The edited value holds as many hits as before: they replace the old ones in the count.
        EXPECT_EQ(item->FindHits(), hitsBefore);
        if (recounted) {
            // A second edit that takes every hit out of the property takes them off the count.
            const int inProperty = int(hit->Value().toString().count(word, Qt::CaseInsensitive));
            ASSERT_GT(inProperty, 0);
            const QString withHits = hit->Value().toString();
            QString without = withHits;
            without.replace(edited, QStringLiteral("edited_away"), Qt::CaseInsensitive);
            EXPECT_EQ(loadertest::raisedMessage([&] { hit->SetValue(nullptr, without); }), QString());
            EXPECT_EQ(item->FindHits(), hitsBefore - inProperty);
            EXPECT_EQ(loadertest::raisedMessage([&] { hit->SetValue(nullptr, withHits); }), QString());
            EXPECT_EQ(item->FindHits(), hitsBefore);
        }

        const QString saved = m_work.file(QStringLiteral("edited%1.fmb").arg(++run));
        item->ModuleLoader()->SaveAs(saved);
        EXPECT_GT(search(psSimpleSearch, edited, {saved})->GetFindHits(), 0);
        EXPECT_EQ(search(psSimpleSearch, edited, {orders})->GetFindHits(), 0);
    }
}

} // namespace modulesearchtest
