/*
 * Turns a text file into a module tree that compare tests can run on without a real Forms API.
 * Load walks the lines, while addObject and addProperty store each name and value twice under one
 * handle: in the tree and in the host's maps. The services create the loaders, and each loader
 * keeps a reference back to record its loads, so the services must outlive them. CancelLoad may
 * come from another thread while Load waits, which is why that state and the services' lists sit
 * behind mutexes.
 */
#pragma once

// A module loader stand-in for the compare tests: it "loads" small text files that
// describe a form, one object per line, into a module tree on the fake host of the
// tree tests, and relays the tree's edits like the real loader.
//
//   form EMP                     the module (first line)
//   block DEPT                   an object: kind and name; two blanks indent a child
//     item DEPTNO width=10 ~x=5  properties: name=value; "~" marks an inherited value,
//                                "!" a default one
//     trigger T text=a|b         "|" breaks a line, "+" stands for a blank
//
// A file whose first line is "DAMAGED" fails to load; one whose first line is "SLOW"
// waits until its load is cancelled.

#include "../tree/fakemodulehost.h"
#include "model/compare/compareloader.h"
#include "model/tree/moduleerror.h"
#include "oracleapi/api/formsapi.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"

#include <QFile>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace comparetest {

// The host of one loaded module: the fake of the tree tests, whose edits reach the
// compare handler as the real loader's do.
class CompareHost : public treetest::FakeModuleHost
{
public:
    // The base host handles the change first and the compare handler hears of it afterwards; with
    // no callback set, only the base runs.
    void DoModuleChanged(TOracleChangeSender s, TOracleModuleBase *item, TOracleModuleChangeType t) override
    {
        FakeModuleHost::DoModuleChanged(s, item, t);
        if (onModuleChanged)
            onModuleChanged(s, item, t);
    }
    TOnOracleModuleChanged onModuleChanged;
};

// Loader and services refer to each other: the loader keeps a reference, and CreateLoader needs
// the complete loader class. Hence this declaration, and the body of Load below both classes.
class FakeCompareServices;

class FakeCompareLoader : public TOracleModuleCompareLoader
{
public:
    explicit FakeCompareLoader(FakeCompareServices &services) : m_services(services) {}

    TOracleModuleHost *Host() override { return &host; }
    void SetAPI(TFormsAPI *) override {}
    void SetDBConnection(const QString &connection) override { dbConnection = connection; }
    void Load(const QString &filename) override;
    bool LoadFailed() const override { return failed; }
    QString Filename() const override { return host.filename; }
    TOracleModuleFile *ModuleRoot() const override { return root.get(); }
    void RemovePointlessProperties() override {}
    void Clear() override { root.reset(); }
    // The flag is set under the mutex and stays set, so a cancel that arrives before the wait
    // begins is not lost: the wait finds its condition met and ends at once. Only a SLOW load
    // looks at it.
    void CancelLoad() override
    {
        std::lock_guard lock(m_cancelMutex);
        m_cancelled = true;
        m_cancelChanged.notify_all();
    }
    // Only counts the calls, for tests to check; the tree stays until Clear or the next Load.
    void FreeModule() override { ++freed; }
    void SetOnModuleChanged(TOnOracleModuleChanged callback) override { host.onModuleChanged = std::move(callback); }

    // Must stay declared before root: members are destroyed in reverse order, so the tree, which
    // was built with a pointer to this host, goes first.
    CompareHost host;
    std::unique_ptr<TOracleModuleFile> root;
    QString dbConnection;
    bool failed = false;
    int freed = 0;

private:
    TOracleModuleObject *addObject(TOracleModuleObject *parent, const QString &kind, const QString &name);
    void addProperty(TOracleModuleObject *object, const QString &spec);

    FakeCompareServices &m_services;
    // Not reset by Load or Clear. The host's maps keep entries of an earlier load, and fresh
    // handles keep these from being taken for the new objects' values.
    qint64 m_nextHandle = 1;
    std::mutex m_cancelMutex;
    std::condition_variable m_cancelChanged;
    bool m_cancelled = false;
};

class FakeCompareServices : public TOracleModuleCompareServices
{
public:
    std::unique_ptr<TOracleModuleCompareLoader> CreateLoader() override
    {
        return std::make_unique<FakeCompareLoader>(*this);
    }
    // Hands out no API, which suits the fake loader since its SetAPI ignores the argument; only
    // the number of calls is kept.
    std::unique_ptr<TFormsAPI> CreateAPI() override
    {
        ++apisCreated;
        return nullptr;
    }
    void ConnectAPI(TFormsAPI *, const QString &connection) override
    {
        std::lock_guard lock(mutex);
        connections << connection;
    }

    // Returns a copy made under the lock, so a test can go through it while other loads still
    // append.
    QStringList loadedFiles() const
    {
        std::lock_guard lock(mutex);
        return loaded;
    }
    void recordLoad(const QString &filename)
    {
        std::lock_guard lock(mutex);
        loaded << filename;
    }

    std::atomic<int> apisCreated{0};
    // Raised just before a SLOW load starts to wait and not lowered again, so a test can watch it
    // to learn when a load is there to be cancelled.
    std::atomic<int> slowLoadsWaiting{0};
    mutable std::mutex mutex;
    QStringList loaded;
    QStringList connections;
};

// Load splits at line breaks and blanks, so a value can hold neither in the file.
// "begin|++null;|end;" becomes three lines, the middle one indented by two blanks.
inline QString decoded(QString value)
{
    return value.replace(QLatin1Char('|'), QLatin1Char('\n')).replace(QLatin1Char('+'), QLatin1Char(' '));
}

inline void FakeCompareLoader::Load(const QString &filename)
{
    // Dropping the old tree first means that a load that throws leaves ModuleRoot null, not the
    // previous module.
    root.reset();
    failed = false;
    host.filename = filename;
    // Recorded before the file is opened, so failed loads appear in the list too.
    m_services.recordLoad(filename);
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        failed = true;
        throw OracleModuleException(QStringLiteral("Cannot open ") + filename);
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.front() == QLatin1String("DAMAGED")) {
        failed = true;
        throw OracleModuleException(QStringLiteral("Not a Forms module: ") + filename);
    }
    if (!lines.isEmpty() && lines.front() == QLatin1String("SLOW")) {
        ++m_services.slowLoadsWaiting;
        std::unique_lock lock(m_cancelMutex);
        // The wait releases the mutex, which lets CancelLoad in. The time limit keeps a test that
        // never cancels from hanging; the load fails in either case.
        m_cancelChanged.wait_for(lock, std::chrono::seconds(20), [this] { return m_cancelled; });
        failed = true;
        throw OracleModuleException(QStringLiteral("Load cancelled"));
    }
    root = std::make_unique<TOracleModuleFile>(&host, m_nextHandle++);
    root->SetObjectType(ootD2FFO_FORM_MODULE);
    // levels[n] is the parent for a line indented by n steps, with the module at 0. The first line
    // is not parsed, so an empty file gives a module without objects.
    std::vector<TOracleModuleObject *> levels{root.get()};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype indent = line.size() - line.trimmed().size();
        const size_t level = size_t(indent / 2);
        const QStringList words = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Cuts off what the previous line left at this depth or below: after an item in a block,
        // levels holds module, block and item, and a new block line shrinks it to the module. A
        // line may go only one step deeper than the one before, as a skipped level would be filled
        // with null.
        levels.resize(level + 1);
        TOracleModuleObject *object = addObject(levels[level], words[0], words[1]);
        for (qsizetype w = 2; w < words.size(); ++w)
            addProperty(object, words[w]);
        levels.push_back(object);
    }
}

inline TOracleModuleObject *FakeCompareLoader::addObject(TOracleModuleObject *parent, const QString &kind,
                                                         const QString &name)
{
    // The table is built once but holds the addresses of the property numbers, so their current
    // values are read at each call. The kind must be one of these four.
    static const QHash<QString, std::pair<TOracleObjectType, qint32 *>> kinds = {
        {QStringLiteral("block"), {ootD2FFO_BLOCK, &D2FP_BLOCK}},
        {QStringLiteral("item"), {ootD2FFO_ITEM, &D2FP_ITEM}},
        {QStringLiteral("trigger"), {ootD2FFO_TRIGGER, &D2FP_TRIGGER}},
        {QStringLiteral("canvas"), {ootD2FFO_CANVAS, &D2FP_CANVAS}},
    };
    const auto [type, listProperty] = kinds.value(kind);
    TOracleModuleNode *node = nullptr;
    // Objects of one type share a node under their parent, so the second block joins the node made
    // for the first.
    for (const auto &existing : parent->Nodes())
        if (existing->ObjectType() == type)
            node = existing.get();
    if (!node)
        node = parent->AddNode(type, *listProperty);
    const qint64 handle = m_nextHandle++;
    TOracleModuleObject *object = node->AddObject(handle);
    object->SetObjectType(type);
    host.names[handle] = name;
    host.values[{handle, D2FP_NAME}] = name;
    host.statuses[{handle, D2FP_NAME}] = opctChanged;
    object->AddProperty(D2FP_NAME, name);
    return object;
}

inline void FakeCompareLoader::addProperty(TOracleModuleObject *object, const QString &spec)
{
    static const QHash<QString, qint32 *> numbers = {
        {QStringLiteral("width"), &D2FP_WIDTH}, {QStringLiteral("height"), &D2FP_HEIGHT},
        {QStringLiteral("x"), &D2FP_X_POS},     {QStringLiteral("prompt"), &D2FP_PRMPT},
        {QStringLiteral("text"), &D2FP_TRG_TXT},
    };
    const bool inherited = spec.startsWith(QLatin1Char('~'));
    const bool byDefault = spec.startsWith(QLatin1Char('!'));
    const qsizetype from = inherited || byDefault ? 1 : 0;
    // The first "=" ends the name, so a value may contain others. For "~width=40", from is 1 and
    // eq is 6, which gives the key "width" and the text "40".
    const qsizetype eq = spec.indexOf(QLatin1Char('='));
    const QString key = spec.mid(from, eq - from);
    const QString text = decoded(spec.mid(eq + 1));
    const qint32 d2xp = *numbers.value(key);
    bool numeric = false;
    const int number = text.toInt(&numeric);
    // Text that reads as a whole number is stored as an int, anything else as a string.
    const QVariant value = numeric ? QVariant(number) : QVariant(text);
    host.values[{object->OracleObject(), d2xp}] = value;
    host.statuses[{object->OracleObject(), d2xp}] = inherited ? opctInherited : byDefault ? opctDefault : opctChanged;
    object->AddProperty(d2xp, value);
}

} // namespace comparetest
