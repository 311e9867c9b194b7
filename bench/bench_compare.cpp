// Directory compares over generated folder trees of 1,000 modules three levels deep:
// 95 % identical, 4 % with a few edits, 1 % on one side only (2-way and 3-way).
//
// Until the module loader is wired in, the modules are text forms read by a small
// loader of this program (one object a line, as below); the run, the byte compare of
// identical files, the matching and the change detection are the product's own.
//
//   form EMP
//   block B3
//     item I7 width=10 x=3
//
//   bench_compare [benchmark options]        2-way and 3-way runs under Google Benchmark
//   bench_compare --write DIR                writes DIR/old, DIR/new and DIR/base
//   bench_compare --run OLD NEW [BASE] [N]   compares the folders N times (3 by default)
//                                            and prints the best time in ms
#include "core/startup/startuporder.h"
#include "model/compare/comparehandler.h"
#include "model/tree/modulehost.h"
#include "model/tree/modulelinkproperty.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "core/plsql/plsqlparser.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>

namespace benchcompare {

// The host of one text-form module: values live in the tree, nothing is written back.
class TextFormHost : public TOracleModuleHost
{
public:
    TOracleModuleType ModuleType() const override { return mtOracleForms; }
    QString Filename() const override { return filename; }
    bool IsReadOnly() const override { return true; }
    bool IsFreed() const override { return false; }
    void ReLoad() override {}
    bool HasAPI() const override { return false; }
    bool ExtractMultiLineProperties() const override { return false; }
    bool IsRunning() const override { return true; }
    int FormsVersionCode() const override { return -1; }
    TPLSQLParser &Tokenizer() override { return tokenizer; }
    const std::vector<TOracleModuleLinkProperty> &LinkProperties() const override { return links; }
    void SetIsChanged(bool) override {}
    void DoModuleChanged(TOracleChangeSender, TOracleModuleBase *, TOracleModuleChangeType) override {}
    void NotifyModuleChanged(TOracleChangeSender, TOracleModuleBase *, TOracleModuleChangeType) override {}
    QString GetObjectName(qint64 obj) override { return names.value(obj); }
    QVariant GetValue(qint64, qint32) override { return {}; }
    qint32 GetNumProp(qint64, qint32) override { return 0; }
    TOraclePropertyChangeType GetPropertyStatus(qint64, qint32) override { return opctChanged; }
    bool GetFormsValueName(qint32, qint32, QString &) override { return false; }
    TOracleObjectList GetSubObjects(qint64, qint32) override { return {}; }
    qint64 FindObj(qint64, const QString &, qint32) override { return 0; }
    void SetObjProp(qint64, qint32, qint64) override {}
    void SetBoolProp(qint64, qint32, bool) override {}
    void SetNumProp(qint64, qint32, qint32) override {}
    void SetTextProp(qint64, qint32, const QString &) override {}
    void SetDateProp(qint64, qint32, const QDateTime &) override {}
    void SetRecordGroupQueryNoParse(qint64, const QString &) override {}
    void InheritProp(qint64, qint32) override {}

    QString filename;
    QHash<qint64, QString> names;
    TPLSQLParser tokenizer{psPLSQL};
    std::vector<TOracleModuleLinkProperty> links;
};

class TextFormLoader : public TOracleModuleCompareLoader
{
public:
    TOracleModuleHost *Host() override { return &m_host; }
    void SetAPI(TFormsAPI *) override {}
    void SetDBConnection(const QString &) override {}
    void Load(const QString &filename) override;
    bool LoadFailed() const override { return m_failed; }
    QString Filename() const override { return m_host.filename; }
    TOracleModuleFile *ModuleRoot() const override { return m_root.get(); }
    void RemovePointlessProperties() override {}
    void Clear() override { m_root.reset(); }
    void CancelLoad() override {}
    void FreeModule() override {}
    void SetOnModuleChanged(TOnOracleModuleChanged) override {}

private:
    TextFormHost m_host;
    std::unique_ptr<TOracleModuleFile> m_root;
    bool m_failed = false;
};

void TextFormLoader::Load(const QString &filename)
{
    m_root.reset();
    m_failed = true;
    m_host.filename = filename;
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        throw OracleModuleComparerException(QStringLiteral("Cannot open ") + filename);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    qint64 handle = 1;
    m_root = std::make_unique<TOracleModuleFile>(&m_host, handle++);
    m_root->SetObjectType(ootD2FFO_FORM_MODULE);
    TOracleModuleNode *blocks = nullptr;
    TOracleModuleNode *items = nullptr;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList words = lines[i].trimmed().split(QLatin1Char(' '));
        const bool isBlock = words[0] == QLatin1String("block");
        if (isBlock && !blocks)
            blocks = m_root->AddNode(ootD2FFO_BLOCK, D2FP_BLOCK);
        TOracleModuleObject *object = nullptr;
        if (isBlock) {
            object = blocks->AddObject(handle);
            object->SetObjectType(ootD2FFO_BLOCK);
            items = object->AddNode(ootD2FFO_ITEM, D2FP_ITEM);
        } else {
            object = items->AddObject(handle);
            object->SetObjectType(ootD2FFO_ITEM);
        }
        m_host.names[handle++] = words[1];
        object->AddProperty(D2FP_NAME, words[1]);
        for (qsizetype w = 2; w < words.size(); ++w) {
            const QStringList pair = words[w].split(QLatin1Char('='));
            object->AddProperty(pair[0] == QLatin1String("width") ? D2FP_WIDTH : D2FP_X_POS, pair[1].toInt());
        }
    }
    m_failed = false;
}

class TextFormServices : public TOracleModuleCompareServices
{
public:
    std::unique_ptr<TOracleModuleCompareLoader> CreateLoader() override { return std::make_unique<TextFormLoader>(); }
    std::unique_ptr<TFormsAPI> CreateAPI() override { return nullptr; }
};

// A module of 8 blocks with 12 items each.
QString moduleText(int module, std::mt19937 &rng, bool edited)
{
    QString text = QStringLiteral("form M%1\n").arg(module);
    std::uniform_int_distribution<int> pick(0, 95);
    const int edit1 = edited ? pick(rng) : -1;
    const int edit2 = edited ? pick(rng) : -1;
    for (int b = 0; b < 8; ++b) {
        text += QStringLiteral("block B%1\n").arg(b);
        for (int i = 0; i < 12; ++i) {
            const int n = b * 12 + i;
            const int width = 10 + (module + n) % 40 + (n == edit1 || n == edit2 ? 1 : 0);
            text += QStringLiteral("  item I%1 width=%2 x=%3\n").arg(i).arg(width).arg(n % 7);
        }
    }
    return text;
}

void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(text.toUtf8());
}

// Folders d0..d9/e0..e9 with ten modules each. The base holds the original; old and
// new each edit 2 % of the modules (4 % differ between them), and 1 % of the modules
// exist on one side only.
void writeTrees(const QString &root)
{
    std::mt19937 rng(17);
    for (int m = 0; m < 1000; ++m) {
        const QString rel = QStringLiteral("/d%1/e%2/m%3.fmb").arg(m / 100).arg((m / 10) % 10).arg(m);
        const QString original = moduleText(m, rng, false);
        const int kind = m % 100;
        writeFile(root + QStringLiteral("/base") + rel, original);
        if (kind == 99) { // on one side only
            writeFile(root + ((m / 100) % 2 ? QStringLiteral("/old") : QStringLiteral("/new")) + rel, original);
            continue;
        }
        writeFile(root + QStringLiteral("/old") + rel, kind < 2 ? moduleText(m, rng, true) : original);
        writeFile(root + QStringLiteral("/new") + rel, kind >= 2 && kind < 4 ? moduleText(m, rng, true) : original);
    }
}

// One directory compare; answers the number of file nodes.
int runCompare(const QString &oldDir, const QString &newDir, const QString &baseDir)
{
    TOracleModuleComparerDirectories handler(nullptr, nullptr, std::make_shared<TextFormServices>());
    handler.SetDirectoryOld(oldDir);
    handler.SetDirectoryNew(newDir);
    if (!baseDir.isEmpty()) {
        handler.SetDirectoryBase(baseDir);
        handler.SetIs3WayCompare(true);
    }
    handler.Compare();
    return static_cast<TOracleModuleComparerDirectory *>(handler.ModuleObject())->FileCount();
}

void loadMetadata(const char *argv0)
{
    const QString beside = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath() + QStringLiteral("/../bin/");
    MetadataLanguage = QStringLiteral("AMERICAN");
    LoadFormsMetadataFile(beside + QStringLiteral("forms11g.xml"));
}

QString g_trees;

void BM_DirectoryCompare2Way(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runCompare(g_trees + QStringLiteral("/old"), g_trees + QStringLiteral("/new"), {}));
}
BENCHMARK(BM_DirectoryCompare2Way)->Unit(benchmark::kMillisecond);

void BM_DirectoryCompare3Way(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runCompare(g_trees + QStringLiteral("/old"), g_trees + QStringLiteral("/new"),
                                            g_trees + QStringLiteral("/base")));
}
BENCHMARK(BM_DirectoryCompare3Way)->Unit(benchmark::kMillisecond);

} // namespace benchcompare

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StartupOrder startup;
    benchcompare::loadMetadata(argv[0]);
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
        benchcompare::writeTrees(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--run") == 0) {
        const QString base = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString();
        const int runs = argc >= 6 ? std::max(1, std::atoi(argv[5])) : 3;
        qint64 best = -1;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            benchcompare::runCompare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), base);
            const qint64 ns = timer.nsecsElapsed();
            best = best < 0 ? ns : std::min(best, ns);
        }
        std::printf("%.3f\n", double(best) / 1e6);
        return 0;
    }
    QTemporaryDir trees;
    benchcompare::g_trees = trees.path();
    benchcompare::writeTrees(trees.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
