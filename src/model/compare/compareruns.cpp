// The two kinds of compare run: module files, and folder trees with one nested files
// compare per pair or triple of files.

#include "model/compare/comparehandler.h"

#include "core/system/runinterruption.h"
#include "core/tasks/tasklist.h"
#include "core/tasks/workahead.h"
#include "model/canvas/canvasinputs.h"
#include "model/canvas/canvaspicturecache.h"
#include "model/canvas/canvassource.h"
#include "model/canvas/modulecanvas.h"
#include "model/compare/comparetext.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduledirectory.h"
#include "model/tree/moduleobject.h"
#include "oracleapi/palette/oracleformscolorapi.h"
#include "oracleapi/palette/palettecache.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------- TOracleModuleComparerFiles

TOracleModuleComparerFiles::TOracleModuleComparerFiles(QObject *AOwner, TOracleModuleComparerDirectory *ParDir,
                                                       std::shared_ptr<TOracleModuleCompareServices> services)
    : TOracleModuleComparerBaseHandler(AOwner, ParDir, std::move(services))
{
    for (int p = omotOld; p <= omotBase; ++p)
        m_sideLoaders[size_t(p)] = AddLoader();
}

TOracleModuleComparerFiles::~TOracleModuleComparerFiles()
{
    // A run still under way uses this object: it ends first.
    TaskList()->Stop();
    // The tree refers to the loaders' modules: it goes first.
    FreeResultTree();
}

QString TOracleModuleComparerFiles::GetFailedFilename() const
{
    const int position = GetFailedPosition();
    return position < 0 ? QString() : m_sideLoaders[size_t(position)]->Filename();
}

int TOracleModuleComparerFiles::GetFailedPosition() const
{
    for (int p = omotOld; p <= omotBase; ++p)
        if (m_sideLoaders[size_t(p)]->LoadFailed())
            return p;
    return -1;
}

void TOracleModuleComparerFiles::SetFilename(int position, const QString &value)
{
    CheckComparerPosition(position);
    m_filenames[size_t(position)] = value;
}

void TOracleModuleComparerFiles::SetNestedRoot(TOracleModuleComparerFile *file)
{
    m_nestedRoot = file;
    SetRoot(file, false);
}

void TOracleModuleComparerFiles::releaseLoaded()
{
    // The canvas nodes and the index point into the trees.
    SetNestedRoot(m_nestedRoot);
    for (TOracleModuleCompareLoader *loader : m_sideLoaders)
        loader->Clear();
    // An item that went may have been looked up as it went, which makes the index: it
    // is emptied again.
    SetNestedRoot(m_nestedRoot);
}

void TOracleModuleComparerFiles::DoCancelLoad()
{
    for (TOracleModuleCompareLoader *loader : m_sideLoaders)
        loader->CancelLoad();
}

void TOracleModuleComparerFiles::ClearResults()
{
    FreeResultTree();
    for (TOracleModuleCompareLoader *loader : m_sideLoaders)
        loader->Clear();
    TOracleModuleComparerBaseHandler::ClearResults();
}

void TOracleModuleComparerFiles::PrepareCompareTasks()
{
    // A nested compare works with the API of its directory run.
    if (!m_nestedRoot)
        QueueAPITasks();
    for (int p = omotOld; p <= omotBase; ++p) {
        if (p == omotBase && !Is3WayCompare())
            break;
        // A nested compare loads the sides that its file node has.
        if (m_nestedRoot && !m_nestedRoot->GetModuleObjectByPos(p))
            continue;
        TaskList()->AddTask([this, p](TTaskItem *, const std::any &) { loadSide(p); },
                            QStringLiteral("Loading ") + m_filenames[size_t(p)], 100);
    }
    TaskList()->AddTask([this](TTaskItem *, const std::any &) { compareLoaded(); },
                        QStringLiteral("Comparing Objects and Properties ... "), 50);
}

void TOracleModuleComparerFiles::loadSide(int position)
{
    TOracleModuleCompareLoader *loader = m_sideLoaders[size_t(position)];
    loader->SetAPI(API());
    loader->SetDBConnection(ConnectionString());
    loader->SetPaletteCache(PaletteCache());
    // A loader its maker set to render keeps rendering. Without the equal canvases,
    // the canvases are drawn once the compare knows which can differ.
    if (ShowCanvases() && CanvasDrawing() == TComparerCanvasDrawing::Every)
        loader->SetExtractCanvases(true);
    loader->Load(m_filenames[size_t(position)]);
    loader->RemovePointlessProperties();
}

void TOracleModuleComparerFiles::compareLoaded()
{
    std::array<TOracleModuleFile *, 3> roots{};
    TOracleModuleType type = mtUnknown;
    for (int p = omotOld; p <= omotBase; ++p) {
        roots[size_t(p)] = m_sideLoaders[size_t(p)]->ModuleRoot();
        if (roots[size_t(p)] && type == mtUnknown)
            type = roots[size_t(p)]->ModuleType();
    }
    bool anyRoot = false;
    for (const TOracleModuleFile *root : roots)
        anyRoot = anyRoot || root;
    if (!anyRoot)
        return;
    SetModuleType(type);
    TOracleModuleComparerFile *file = m_nestedRoot;
    if (!file) {
        file = new TOracleModuleComparerFile(this, ParentDirectory(), roots[0], roots[1], roots[2]);
        SetRoot(file, true);
    } else {
        // The folder entries give way to the loaded modules at their sides.
        TOracleModuleComparerBaseHandler *directories = file->Comparer();
        file->SetComparer(this);
        for (int p = omotOld; p <= omotBase; ++p) {
            auto *entry = dynamic_cast<TOracleModuleFile *>(file->GetModuleObjectByPos(p));
            if (!entry)
                continue;
            if (directories)
                directories->UnindexItem(entry, file);
            file->SetModuleObjectByPos(roots[size_t(p)], p);
            if (TOracleModuleDirectory *folder = entry->ParentDirectory())
                folder->RemoveFile(entry).reset();
        }
    }
    BuildCompareTree(file);
    const bool some = ShowCanvases() && CanvasDrawing() != TComparerCanvasDrawing::Every;
    if (some)
        drawCanvasesThatCanDiffer(file);
    CollectCanvases(file, m_sideLoaders);
    if (some && CanvasDrawing() == TComparerCanvasDrawing::MarksOnly) {
        for (const auto &canvas : Canvases())
            canvas->ReleasePicture();
        for (TOracleModuleCompareLoader *loader : m_sideLoaders)
            loader->ReleasePictures();
    }
}

void TOracleModuleComparerFiles::drawCanvasesThatCanDiffer(const TOracleModuleComparerFile *file)
{
    if (file->ObjectType() != ootD2FFO_FORM_MODULE)
        return;
    const TOracleModuleComparerNode *canvasList = file->NodeByType(ootD2FFO_CANVAS);
    if (!canvasList)
        return;
    // The pictures of image graphics are read for the inputs and again for drawing:
    // exported once, while the run holds the modules.
    struct KeptImages
    {
        const std::array<TOracleModuleCompareLoader *, 3> &loaders;
        explicit KeptImages(const std::array<TOracleModuleCompareLoader *, 3> &sides) : loaders(sides)
        {
            for (TOracleModuleCompareLoader *loader : loaders)
                loader->SetKeepGraphicImages(true);
        }
        ~KeptImages()
        {
            for (TOracleModuleCompareLoader *loader : loaders)
                loader->SetKeepGraphicImages(false);
        }
        KeptImages(const KeptImages &) = delete;
        KeptImages &operator=(const KeptImages &) = delete;
    } keptImages(m_sideLoaders);
    std::array<std::unordered_map<const TOracleModuleObject *, QByteArray>, 3> inputs;
    int loadedSides = 0;
    for (int p = omotOld; p <= omotBase; ++p)
        if (const TOracleModuleFile *root = m_sideLoaders[size_t(p)]->ModuleRoot()) {
            // The pictures of image graphics as drawing reads them are inputs too.
            if (TOracleCanvasSource *source = m_sideLoaders[size_t(p)]->CanvasSource())
                inputs[size_t(p)] = CanvasDrawingInputs(*root, [source](const TOracleModuleObject &graphic) {
                    return source->GetGraphicImage(graphic.OracleObject());
                });
            else
                inputs[size_t(p)] = CanvasDrawingInputs(*root);
            ++loadedSides;
        }
    std::array<std::unordered_set<const TOracleModuleObject *>, 3> drawn;
    std::optional<bool> palettesEqual;
    for (const auto &canvas : canvasList->Objects()) {
        std::array<const TOracleModuleObject *, 3> sides{};
        int present = 0;
        for (int p = omotOld; p <= omotBase; ++p)
            if (inputs[size_t(p)].count(sides[size_t(p)] = dynamic_cast<const TOracleModuleObject *>(
                                             canvas->GetModuleObjectByPos(p))))
                ++present;
        // A canvas of some sides only is shown as added or deleted: it is drawn.
        bool canDiffer = present < loadedSides;
        const QByteArray *first = nullptr;
        for (int p = omotOld; p <= omotBase && !canDiffer; ++p) {
            if (!sides[size_t(p)])
                continue;
            const QByteArray &side = inputs[size_t(p)].at(sides[size_t(p)]);
            canDiffer = side.isEmpty() || (first && side != *first);
            first = &side;
        }
        if (!canDiffer) {
            if (!palettesEqual)
                palettesEqual = samePalettes();
            canDiffer = !*palettesEqual;
        }
        if (canDiffer)
            for (int p = omotOld; p <= omotBase; ++p)
                if (sides[size_t(p)])
                    drawn[size_t(p)].insert(sides[size_t(p)]);
    }
    for (int p = omotOld; p <= omotBase; ++p) {
        TOracleModuleCompareLoader *loader = m_sideLoaders[size_t(p)];
        if (!loader->ModuleRoot())
            continue;
        // A picture is found again by its inputs read with the side's palette: equal
        // ones draw equal pictures, in this module or any other of the run.
        std::optional<QByteArray> palette;
        loader->DrawCanvases(
            [&taken = drawn[size_t(p)]](const TOracleModuleObject &canvas) { return taken.count(&canvas) > 0; },
            PictureCache().get(),
            [this, loader, &palette, &side = inputs[size_t(p)]](const TOracleModuleObject &canvas) {
                const auto found = side.find(&canvas);
                if (found == side.end() || found->second.isEmpty())
                    return QByteArray();
                if (!palette)
                    palette = paletteKey(*loader);
                return palette->isEmpty() ? QByteArray() : *palette + '\n' + found->second;
            });
    }
}

QByteArray TOracleModuleComparerFiles::paletteKey(const TOracleModuleCompareLoader &loader)
{
    if (!API() || !PaletteCache() || !PictureCache())
        return QByteArray();
    return QByteArrayLiteral("palette ")
           + PaletteCellsKey(*PaletteCache()->palette(*API(), loader.Filename()));
}

bool TOracleModuleComparerFiles::samePalettes()
{
    if (!API() || !PaletteCache())
        return false;
    std::shared_ptr<const TOracleFormsColorAPI> first;
    for (TOracleModuleCompareLoader *loader : m_sideLoaders) {
        if (!loader->ModuleRoot())
            continue;
        std::shared_ptr<const TOracleFormsColorAPI> palette = PaletteCache()->palette(*API(), loader->Filename());
        if (first && first != palette && !first->SameColors(*palette))
            return false;
        first = palette;
    }
    return true;
}

qint64 TOracleModuleComparerFiles::PictureBytes() const
{
    qint64 bytes = 0;
    for (const auto &canvas : Canvases())
        bytes += canvas->Image().sizeInBytes();
    for (const TOracleModuleCompareLoader *loader : m_sideLoaders)
        for (const TOracleModuleCanvas *canvas : loader->Canvases())
            bytes += canvas->Image().sizeInBytes();
    return bytes;
}

// ---------------------------------------------------------------- TOracleModuleComparerFile: its content


void TOracleModuleComparerFile::ReleaseContent()
{
    auto *nested = dynamic_cast<TOracleModuleComparerFiles *>(Comparer());
    if (m_contentReleased || m_hasLoadError || !nested || nested->m_nestedRoot != this || IsChanged())
        return;
    m_releasedObjectCount = ObjectCount();
    m_releasedPropertyCount = PropertyCount();
    m_releasedType = ModuleType();
    // Nothing may point into the trees once they go: first the canvases, then the nodes.
    nested->SetNestedRoot(this);
    freeChildren();
    // Entries of the same files stand on the sides, as before the compare.
    for (int p = omotOld; p <= omotBase; ++p) {
        const TOracleModuleFile *root = FileByPos(p);
        if (!root)
            continue;
        // A side saved since the run keeps the stamp of its save.
        m_comparedStamps[size_t(p)] = sideStamp(p);
        m_standIns[size_t(p)] = std::make_unique<TOracleModuleFile>(root->Filename());
        SetModuleObjectByPos(m_standIns[size_t(p)].get(), p);
    }
    nested->releaseLoaded();
    m_contentReleased = true;
}

const FileStamp &TOracleModuleComparerFile::sideStamp(int position) const
{
    // A loaded side's module stamps its file when it reads it (with the run) and
    // again when it saves it: a merge saved on this page is no change on disk.
    const TOracleModuleFile *side = FileByPos(position);
    const auto *loader = side ? dynamic_cast<const TOracleModuleLoader *>(side->ModuleLoader()) : nullptr;
    if (loader && !loader->DiskStamp().isNull())
        return loader->DiskStamp();
    return m_comparedStamps[size_t(position)];
}

int TOracleModuleComparerFile::SideChangedOnDisk() const
{
    for (int p = omotOld; p <= omotBase; ++p) {
        const TOracleModuleFile *side = FileByPos(p);
        if (side && sideStamp(p).changedOnDisk(side->Filename()))
            return p;
    }
    return -1;
}

bool TOracleModuleComparerFile::MarkIfChangedOnDisk()
{
    if (m_changedOnDiskSide >= 0)
        return true;
    m_changedOnDiskSide = SideChangedOnDisk();
    return m_changedOnDiskSide >= 0;
}

QString TOracleModuleComparerFile::ChangedOnDiskFile() const
{
    const TOracleModuleFile *side = m_changedOnDiskSide >= 0 ? FileByPos(m_changedOnDiskSide) : nullptr;
    return side ? side->Filename() : QString();
}

QString TOracleModuleComparerFile::sideLoadError(int position) const
{
    if (hasLoadErrorOn(position))
        return m_loadError;
    if (m_changedOnDiskSide == position)
        return QStringLiteral("Changed on disk since it was compared: ") + ChangedOnDiskFile();
    return {};
}

void TOracleModuleComparerFile::DrawEveryCanvas()
{
    auto *nested = dynamic_cast<TOracleModuleComparerFiles *>(Comparer());
    if (!nested || nested->m_nestedRoot != this)
        return;
    // The rows the run kept show what it compared; reading a file changed since would
    // trade them for content the run never compared.
    if (!m_contentReleased && !m_hasLoadError && MarkIfChangedOnDisk())
        return;
    if (!nested->ShowCanvases()
        || nested->CanvasDrawing() == TComparerCanvasDrawing::Every || ModuleType() != mtOracleForms)
        return;
    // The nodes go and come back from the files as they are: nothing may show them yet.
    ReleaseContent();
    if (!m_contentReleased)
        return;
    nested->SetCanvasDrawing(TComparerCanvasDrawing::Every);
    reloadContent();
}

void TOracleModuleComparerFile::reloadContent()
{
    m_contentReleased = false;
    auto *nested = dynamic_cast<TOracleModuleComparerFiles *>(Comparer());
    if (!nested)
        return;
    for (int p = omotOld; p <= omotBase; ++p) {
        const TOracleModuleFile *side = FileByPos(p);
        if (!side || !sideStamp(p).changedOnDisk(side->Filename()))
            continue;
        // Reading it now would show content the run never compared under the run's marks.
        m_hasLoadError = true;
        m_loadError = QStringLiteral("The file changed on disk after it was compared: ") + side->Filename();
        m_loadErrorFile = side->Filename();
        m_loadErrorSide = p;
        m_changedOnDiskSide = p;
        markLoadErrorSide();
        if (RecalcChildBits())
            UpdateParentChanges(true);
        return;
    }
    try {
        nested->Compare();
        freeComparedModules();
    } catch (const RunInterruptedException &) {
        // A stop ends the run (and its report); it is no fault of this file.
        throw;
    } catch (const std::exception &e) {
        keepLoadError(e, nested);
    }
    // The loaded roots took the entries' places; an entry stays where a load failed.
    for (int p = omotOld; p <= omotBase; ++p)
        if (m_standIns[size_t(p)] && GetModuleObjectByPos(p) != m_standIns[size_t(p)].get())
            m_standIns[size_t(p)].reset();
    // The same files give the same marks; a file changed since gives its own.
    if (RecalcChildBits())
        UpdateParentChanges(true);
}

void TOracleModuleComparerFile::keepLoadError(const std::exception &e, const TOracleModuleComparerFiles *nested)
{
    m_hasLoadError = true;
    m_loadError = QString::fromUtf8(e.what());
    m_loadErrorFile = nested ? nested->GetFailedFilename() : QString();
    const int failedSide = nested ? nested->GetFailedPosition() : -1;
    m_loadErrorSide = failedSide < 0 ? int(omotOld) : failedSide;
    markLoadErrorSide();
}

void TOracleModuleComparerFile::markLoadErrorSide()
{
    // A 3-way compare marks #1 and #2 against the base in columns of their own: the
    // error stands in the column of the side that failed, in both when the base did.
    const TOracleModuleComparerChanges error(mcError);
    if (!Is3Way()) {
        SetChanges(error);
        return;
    }
    SetChanges(m_loadErrorSide == omotNew ? TOracleModuleComparerChanges() : error);
    SetChanges2(m_loadErrorSide == omotOld ? TOracleModuleComparerChanges() : error);
}

// ---------------------------------------------------------------- TOracleModuleComparerDirectories

TOracleModuleComparerDirectories::TOracleModuleComparerDirectories(
    QObject *AOwner, TOracleModuleComparerDirectory *ParDir, std::shared_ptr<TOracleModuleCompareServices> services)
    : TOracleModuleComparerBaseHandler(AOwner, ParDir, std::move(services))
{
}

TOracleModuleComparerDirectories::~TOracleModuleComparerDirectories()
{
    // A run still under way uses this object: it ends first.
    TaskList()->Stop();
    m_sameAhead.reset();
    // The file nodes hold the nested compares' modules: the tree goes first.
    freeResultTrees();
    m_fileCompares.clear();
}

void TOracleModuleComparerDirectories::freeResultTrees()
{
    // The nested compares' nodes lie in this run's tree. Their indexes are emptied
    // first, so that no node takes its items out of one as the tree is destroyed.
    for (const auto &compare : m_fileCompares)
        compare->FreeResultTree();
    FreeResultTree();
}

TOracleModuleDirectory *TOracleModuleComparerDirectories::ModuleDirectory(int position) const
{
    CheckComparerPosition(position);
    return m_scanned[size_t(position)].get();
}

void TOracleModuleComparerDirectories::ClearResults()
{
    m_sameAhead.reset();
    m_fileSides.clear();
    m_keptBytes = 0;
    freeResultTrees();
    m_fileCompares.clear();
    for (auto &scanned : m_scanned)
        scanned.reset();
    TOracleModuleComparerBaseHandler::ClearResults();
}

void TOracleModuleComparerDirectories::DoCancelLoad()
{
    std::lock_guard lock(m_currentMutex);
    if (m_current)
        m_current->DoCancelLoad();
}

void TOracleModuleComparerDirectories::PrepareCompareTasks()
{
    QueueAPITasks();
    if (Is3WayCompare())
        TaskList()->AddTask([this](TTaskItem *, const std::any &) { scan(omotBase); },
                            QStringLiteral("Scanning base directory ... "), 20);
    TaskList()->AddTask([this](TTaskItem *, const std::any &) { scan(omotOld); },
                        QStringLiteral("Scanning directory #1 ... "), 20);
    TaskList()->AddTask([this](TTaskItem *, const std::any &) { scan(omotNew); },
                        QStringLiteral("Scanning directory #2 ... "), 20);
    TaskList()->AddTask([this](TTaskItem *, const std::any &) { checkFiles(); },
                        QStringLiteral("Check files that need to be compared ... "), 300);
}

void TOracleModuleComparerDirectories::scan(int position)
{
    const QString &folder = m_directories[size_t(position)];
    if (!QFileInfo(folder).isDir())
        throw OracleModuleComparerException(QStringLiteral("Directory not found: ") + folder);
    auto directory = std::make_unique<TOracleModuleDirectory>(nullptr, folder);
    directory->Extract(this);
    m_scanned[size_t(position)] = std::move(directory);
}

namespace compareruns {

// The file nodes depth-first: each folder's sub-folders first, then its own files.
void collectFiles(const TOracleModuleComparerDirectory *dir, std::vector<TOracleModuleComparerFile *> &files)
{
    for (const auto &sub : dir->Directories())
        collectFiles(sub.get(), files);
    for (const auto &file : dir->Files())
        files.push_back(file.get());
}

int compareWeight(const TOracleModuleComparerFile *file)
{
    if (file->ModuleObjectCount() == 3)
        return 350;
    switch (file->ModuleType()) {
    case mtOracleForms: return 400;
    case mtOracleReports: return 2000;
    default: return 200;
    }
}

QString firstSideFileName(const TOracleModuleComparerFile *file)
{
    for (int p = omotOld; p <= omotBase; ++p)
        if (const TOracleModuleFile *side = file->FileByPos(p))
            return QFileInfo(side->Filename()).fileName();
    return {};
}

} // namespace compareruns

void TOracleModuleComparerDirectories::checkFiles()
{
    auto *root = new TOracleModuleComparerDirectory(this, ParentDirectory(), m_scanned[omotOld].get(),
                                                    m_scanned[omotNew].get(), m_scanned[omotBase].get());
    SetRoot(root, true);
    m_keptBytes = 0;
    BuildCompareTree(root);
    std::vector<TOracleModuleComparerFile *> files;
    compareruns::collectFiles(root, files);
    m_sameAhead.reset();
    m_fileSides.clear();
    for (TOracleModuleComparerFile *file : files) {
        if (file->ModuleObjectCount() < 2)
            continue;
        const int index = int(m_fileSides.size());
        m_fileSides.push_back(file->SideFilenames());
        TaskList()->AddTask([this, file, index](TTaskItem *, const std::any &) { compareFile(file, index); },
                            QStringLiteral("Comparing ") + compareruns::firstSideFileName(file)
                                + QStringLiteral(" ... "),
                            compareruns::compareWeight(file));
    }
}

void TOracleModuleComparerDirectories::compareFile(TOracleModuleComparerFile *file, int index)
{
    if (CancelRequested())
        return;
    // Files with equal bytes need no loading.
    if (!sameBytes(file, index))
        file->Compare();
}

bool TOracleModuleComparerDirectories::sameBytes(TOracleModuleComparerFile *file, int index)
{
    const int threads = workAheadThreads(m_scanThreads);
    if (threads == 0)
        return file->QuickCompareAllSame();
    if (!m_sameAhead)
        m_sameAhead = std::make_unique<WorkAhead<bool>>(
            int(m_fileSides.size()), threads,
            [sides = m_fileSides](int at) { return comparetext::AllSameFileContents(sides[size_t(at)]); },
            // A file whose bytes cannot be compared is loaded: the load says what is wrong.
            false);
    return m_sameAhead->take(index);
}

void TOracleModuleComparerDirectories::runNestedCompare(TOracleModuleComparerFile *file)
{
    auto nested = std::make_unique<TOracleModuleComparerFiles>(nullptr, file->ParentDirectory(), Services());
    // Created on the run's thread, read and freed on the handler's; so are its loaders,
    // which tell the viewers of their pictures there when they free them.
    nested->moveToThread(thread());
    for (const auto &loader : nested->ModuleLoaders())
        loader->MoveToThread(thread());
    TOracleModuleComparerFiles *compare = nested.get();
    m_fileCompares.push_back(std::move(nested));
    for (int p = omotOld; p <= omotBase; ++p)
        if (const TOracleModuleFile *side = file->FileByPos(p))
            compare->SetFilename(p, side->Filename());
    compare->CopyOptionsFrom(*this);
    // Edited modules of every file join the run's one list of unsaved modules.
    compare->SetModuleChangeList(ModuleChangeList());
    compare->SetParentHandler(this);
    compare->SetNestedRoot(file);
    {
        std::lock_guard lock(m_currentMutex);
        m_current = compare;
    }
    struct ClearCurrent
    {
        TOracleModuleComparerDirectories *handler;
        ~ClearCurrent()
        {
            std::lock_guard lock(handler->m_currentMutex);
            handler->m_current = nullptr;
        }
    } clearCurrent{this};
    compare->Compare();
}

void TOracleModuleComparerDirectories::keepOrRelease(TOracleModuleComparerFile *file)
{
    if (m_keptByteBudget < 0 || file->HasLoadError())
        return;
    qint64 bytes = file->PropertyCount() * KeptBytesPerProperty;
    if (const auto *nested = dynamic_cast<const TOracleModuleComparerFiles *>(file->Comparer()))
        bytes += nested->PictureBytes();
    if (m_keptBytes + bytes <= m_keptByteBudget) {
        m_keptBytes += bytes;
        return;
    }
    if (OnReleasingContent)
        OnReleasingContent(file);
    file->ReleaseContent();
}

// ---------------------------------------------------------------- TOracleModuleComparerFile::Compare

void TOracleModuleComparerFile::freeComparedModules()
{
    // The result holds the trees; the library need not keep each file's modules until
    // the run's result is freed: a folder of a thousand files would keep two thousand.
    // An edit reloads a freed module first, and a module with unsaved edits stays.
    try {
        FreeModules();
    } catch (const std::exception &) {
        // A module the library refuses to free stays loaded, as it was; the result
        // is whole either way.
    }
}

void TOracleModuleComparerFile::Compare()
{
    auto *directories = dynamic_cast<TOracleModuleComparerDirectories *>(Comparer());
    if (!directories)
        throw OracleModuleComparerException(QStringLiteral("A file node is compared within a directory compare"));
    m_compared = true;
    for (int p = omotOld; p <= omotBase; ++p)
        if (const TOracleModuleFile *side = FileByPos(p))
            m_comparedStamps[size_t(p)] = FileStamp::ofFile(side->Filename());
    try {
        directories->runNestedCompare(this);
        freeComparedModules();
        directories->keepOrRelease(this);
    } catch (const std::exception &e) {
        // A cancelled compare leaves the file as the folder scan found it.
        if (!directories->CancelRequested()) {
            const auto &compares = directories->FileCompares();
            keepLoadError(e, compares.empty() ? nullptr : compares.back().get());
        }
    }
    // A file with any change marks every folder above it.
    UpdateParentChanges(false);
}
