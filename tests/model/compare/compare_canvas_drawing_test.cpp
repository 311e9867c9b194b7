// Which canvases of the sample order form a compare draws when it draws only those
// that can differ, where it reads the forms' palettes, and what the pictures it keeps
// cost a directory run's budget.

#include "../loader/loader_test_support.h"

#include "model/canvas/modulecanvas.h"
#include "model/compare/comparecanvas.h"
#include "model/compare/compareloaderadapter.h"
#include "model/compare/comparehandler.h"
#include "model/tree/moduledirectory.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/palette/palettecache.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace comparecanvasdrawingtest {

using loadertest::objectNamed;

// An edit of the new side's form file.
using FormEdit = std::function<void(const QString &file)>;

// Widens an item by the given number of points, through a module loader.
FormEdit widen(const QString &item, int by)
{
    return [item, by](const QString &file) {
        TOracleModuleLoader form;
        form.Load(file);
        TOracleModuleObject *object = objectNamed(form, ootD2FFO_ITEM, item);
        ASSERT_NE(object, nullptr) << item.toStdString();
        TOracleModuleProperty *width = object->GetProperty(D2FP_WIDTH);
        width->SetValue(nullptr, width->Value().toInt() + by);
        form.Save();
    };
}

// Gives a trigger another text, which no canvas shows.
void changeTriggerText(const QString &file)
{
    TOracleModuleLoader form;
    form.Load(file);
    TOracleModuleObject *trigger = objectNamed(form, ootD2FFO_TRIGGER, QStringLiteral("POST-QUERY"));
    ASSERT_NE(trigger, nullptr);
    trigger->GetProperty(D2FP_TRG_TXT)->SetValue(nullptr, QStringLiteral("null;"));
    form.Save();
}

// Changes the red of every palette cell through the form's text form: no object or
// property changes.
void changePalette(const QString &file)
{
    TFormsAPI api;
    const QString text = api.API_ConvertFileInt(file);
    QFile in(text);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    in.close();
    static const QRegularExpression red(QStringLiteral("   RED = \\d+"));
    const QString changed = QString::fromLatin1(bytes).replace(red, QStringLiteral("   RED = 4096"));
    ASSERT_NE(changed.toLatin1(), bytes);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
    in.write(changed.toLatin1());
    in.close();
    api.API_ConvertFileInt(text);
    QFile::remove(text);
}

// Gives the main canvas's image graphic another picture: no property changes.
void replaceLogo(const QString &file)
{
    TOracleModuleLoader form;
    form.Load(file);
    TOracleModuleObject *logo = objectNamed(form, ootD2FFO_GRAPHIC, QStringLiteral("LOGO"));
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(form.API(), nullptr);
    const QImage before = form.API()->Graphic_GetImage(logo->OracleObject());
    QImage picture(before.size(), QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString bmp = file + QStringLiteral(".logo.bmp");
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    form.API()->Graphic_ImportImage(logo->OracleObject(), bmp, D2FC_IMFM_BMP);
    QFile::remove(bmp);
    ASSERT_NE(form.API()->Graphic_GetImage(logo->OracleObject()), before);
    form.Save();
}

// "CANVAS" or "CANVAS/PAGE", of module tree or compare tree nodes.
template <typename Node>
QString canvasName(const Node *canvas, const Node *page)
{
    return canvas->DisplayName() + (page ? QLatin1Char('/') + page->DisplayName() : QString());
}

class CompareCanvasDrawing : public loadertest::LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        activate(QStringLiteral("12c"));
    }

    // A copy of the order form (with its library) at old/<folder> and one at new/<folder>
    // changed by the edit.
    void formPair(const QString &folder, const FormEdit &edit)
    {
        for (const QString &side : {QStringLiteral("old/"), QStringLiteral("new/")}) {
            QDir().mkpath(m_work.file(side + folder));
            copySample(QStringLiteral("12c"), QStringLiteral("orders_lib.pll"), side + folder + QStringLiteral("/orders_lib.pll"));
            copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"), side + folder + QStringLiteral("/orders.fmb"));
        }
        edit(m_work.file(QStringLiteral("new/") + folder + QStringLiteral("/orders.fmb")));
    }

    std::unique_ptr<TOracleModuleComparerDirectories> compare(TComparerCanvasDrawing drawing, qint64 budget = -1)
    {
        auto handler = std::make_unique<TOracleModuleComparerDirectories>(nullptr, nullptr);
        handler->SetDirectoryOld(m_work.file(QStringLiteral("old")));
        handler->SetDirectoryNew(m_work.file(QStringLiteral("new")));
        handler->SetShowCanvases(true);
        handler->SetCanvasDrawing(drawing);
        handler->setKeptByteBudget(budget);
        handler->Compare();
        EXPECT_FALSE(handler->HasLoadErrors());
        return handler;
    }

    // The canvases (and tab pages) the side's loader drew.
    static QStringList drawn(TOracleModuleCompareLoader *side)
    {
        QStringList names;
        for (const auto &canvas : static_cast<TOracleModuleCompareLoaderAdapter &>(*side).Loader().Canvases())
            names << canvasName(canvas->CanvasObject(), canvas->TabObject());
        return names;
    }

    // The order form's node of a directory run over formPair's folders.
    static const TOracleModuleComparerFile *orderForm(const TOracleModuleComparerDirectories &run)
    {
        const auto *root = static_cast<const TOracleModuleComparerDirectory *>(run.ModuleObject());
        for (const auto &folder : root->Directories())
            for (const auto &file : folder->Files())
                if (file->DisplayName() == QStringLiteral("orders.fmb"))
                    return file.get();
        return nullptr;
    }

    // The compared pictures that differ between the sides.
    static QStringList changed(const TOracleModuleComparerFiles &compare)
    {
        QStringList names;
        for (const auto &canvas : compare.Canvases())
            if ((canvas->Changes() | canvas->Changes2()) & (mcAdded | mcDeleted | mcChanged))
                names << canvasName(canvas->CanvasObject(), canvas->TabObject());
        return names;
    }
};

} // namespace comparecanvasdrawingtest

using namespace comparecanvasdrawingtest;

// A canvas is drawn only when something it shows changed (the picture of the main
// canvas's image graphic among them), or the palette; the pictures that differ are the
// same as when every canvas is drawn.
TEST_F(CompareCanvasDrawing, OnlyTheCanvasesThatCanDifferAreDrawn)
{
    const QString main = QStringLiteral("MAIN_CANVAS");
    const QStringList tabs{QStringLiteral("DETAIL_TABS/PAGE_LINES"), QStringLiteral("DETAIL_TABS/PAGE_NOTES")};
    struct Case
    {
        const char *what;
        FormEdit edit;
        QStringList drawn;
        // Unset: whatever drawing every canvas finds.
        std::optional<QStringList> changed;
    };
    const Case cases[] = {
        {"an item on the main canvas", widen(QStringLiteral("TOTAL"), 20), {main}, QStringList{main}},
        {"an item on a tab page", widen(QStringLiteral("PRICE"), 20), tabs, QStringList{tabs.front()}},
        {"a trigger's text", changeTriggerText, {}, QStringList{}},
        {"the palette", changePalette, QStringList{main} + tabs, std::nullopt},
        {"the picture of the image graphic", replaceLogo, {main}, QStringList{main}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_work.file(QStringLiteral("old"))).removeRecursively();
        QDir(m_work.file(QStringLiteral("new"))).removeRecursively();
        formPair(QStringLiteral("app"), c.edit);

        const auto every = compare(TComparerCanvasDrawing::Every);
        ASSERT_EQ(every->FileCompares().size(), 1u);
        const TOracleModuleComparerFiles &drawnAll = *every->FileCompares().front();
        EXPECT_EQ(drawn(drawnAll.ModuleLoaderOld()), QStringList{main} + tabs);
        const QStringList expected = c.changed.value_or(changed(drawnAll));
        EXPECT_EQ(changed(drawnAll), expected);

        const auto some = compare(TComparerCanvasDrawing::CanDiffer);
        const TOracleModuleComparerFiles &drawnSome = *some->FileCompares().front();
        EXPECT_EQ(drawn(drawnSome.ModuleLoaderOld()), c.drawn);
        EXPECT_EQ(drawn(drawnSome.ModuleLoaderNew()), c.drawn);
        EXPECT_EQ(changed(drawnSome), expected);
        EXPECT_EQ(drawnSome.PictureBytes() > 0, !c.drawn.isEmpty());
        // Every other mark of the run is the same too.
        EXPECT_EQ(some->ModuleObject()->Changes(), every->ModuleObject()->Changes());

        // A report's run keeps the marks and no picture.
        const auto marks = compare(TComparerCanvasDrawing::MarksOnly);
        const TOracleModuleComparerFiles &marked = *marks->FileCompares().front();
        EXPECT_EQ(drawn(marked.ModuleLoaderOld()), c.drawn);
        EXPECT_EQ(changed(marked), expected);
        EXPECT_EQ(marked.PictureBytes(), 0);
    }
}

// Drawing reads each palette through the library in this process, never through the
// converter's process, and once for each file content the run meets.
TEST_F(CompareCanvasDrawing, PalettesAreReadInTheProcessOncePerFileContent)
{
    formPair(QStringLiteral("one"), widen(QStringLiteral("PRICE"), 20));
    formPair(QStringLiteral("two"), widen(QStringLiteral("PRICE"), 30));
    const auto handler = compare(TComparerCanvasDrawing::MarksOnly);
    ASSERT_EQ(handler->FileCompares().size(), 2u);
    for (const auto &nested : handler->FileCompares())
        EXPECT_EQ(changed(*nested), QStringList{QStringLiteral("DETAIL_TABS/PAGE_LINES")});
    // The two old copies have the same bytes; the new ones differ.
    ASSERT_NE(handler->PaletteCache(), nullptr);
    EXPECT_EQ(handler->PaletteCache()->readCount(), 3);
    EXPECT_FALSE(FormsAPILog().contains(QStringLiteral("in a process of its own"))) << FormsAPILog().toStdString();
}

// The budget counts a file's pictures with its properties: a file whose properties fit
// but whose pictures do not is let go of, and read (and drawn) again when its nodes are.
TEST_F(CompareCanvasDrawing, TheBudgetCountsThePicturesAFileKeeps)
{
    formPair(QStringLiteral("app"), widen(QStringLiteral("PRICE"), 20));
    const auto all = compare(TComparerCanvasDrawing::CanDiffer);
    ASSERT_EQ(all->FileCompares().size(), 1u);
    const qint64 pictures = all->FileCompares().front()->PictureBytes();
    const TOracleModuleComparerFile *kept = orderForm(*all);
    ASSERT_NE(kept, nullptr);
    const qint64 properties = kept->PropertyCount() * TOracleModuleComparerDirectories::KeptBytesPerProperty;
    // At least the three pictures of the main canvas: the old, the new and the compared.
    EXPECT_GE(pictures, 3 * 640 * 480 * 4);

    const auto fits = compare(TComparerCanvasDrawing::CanDiffer, properties + pictures);
    EXPECT_FALSE(orderForm(*fits)->IsContentReleased());
    EXPECT_EQ(fits->keptBytes(), properties + pictures);

    const auto over = compare(TComparerCanvasDrawing::CanDiffer, properties + pictures - 1);
    const TOracleModuleComparerFile *released = orderForm(*over);
    EXPECT_TRUE(released->IsContentReleased());
    EXPECT_EQ(over->keptBytes(), 0);
    EXPECT_EQ(over->FileCompares().front()->PictureBytes(), 0);
    // Reading the file's nodes loads and draws it again, with the same marks.
    EXPECT_EQ(released->GetAllChildObjects().size(), kept->GetAllChildObjects().size());
    EXPECT_EQ(changed(*over->FileCompares().front()), QStringList{QStringLiteral("DETAIL_TABS/PAGE_LINES")});
}

// A run draws a picture once for all the files it meets it in: copies of one form
// changed in the same way draw their pictures from equal inputs, and the pictures they
// share are those each would draw alone.
TEST_F(CompareCanvasDrawing, EqualInputsInOtherFilesReuseTheirPictures)
{
    for (const char *folder : {"one", "two", "three"})
        formPair(QString::fromLatin1(folder), widen(QStringLiteral("TOTAL"), 20));
    formPair(QStringLiteral("four"), widen(QStringLiteral("TOTAL"), 40));
    const auto handler = compare(TComparerCanvasDrawing::CanDiffer);
    ASSERT_EQ(handler->FileCompares().size(), 4u);
    std::vector<QImage> oldPictures;
    std::vector<QImage> newPictures;
    for (const auto &nested : handler->FileCompares()) {
        EXPECT_EQ(changed(*nested), QStringList{QStringLiteral("MAIN_CANVAS")});
        const auto pictureOf = [](TOracleModuleCompareLoader *side) {
            const auto &canvases = static_cast<TOracleModuleCompareLoaderAdapter &>(*side).Loader().Canvases();
            return canvases.size() == 1 ? canvases.front()->Image() : QImage();
        };
        oldPictures.push_back(pictureOf(nested->ModuleLoaderOld()));
        newPictures.push_back(pictureOf(nested->ModuleLoaderNew()));
    }
    // The old copies are equal: one picture for all of them.
    for (const QImage &picture : oldPictures) {
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.constBits(), oldPictures.front().constBits());
    }
    // The new copies changed the same way share theirs; the fourth has its own.
    std::set<const uchar *> newMemory;
    for (const QImage &picture : newPictures)
        newMemory.insert(picture.constBits());
    EXPECT_EQ(newMemory.size(), 2u);
    EXPECT_NE(newPictures.front(), oldPictures.front());

    // Each is the picture the file draws without the run's other files.
    for (const char *folder : {"two", "three"}) {
        TOracleModuleLoader alone;
        alone.Load(m_work.file(QStringLiteral("new/") + QLatin1String(folder) + QStringLiteral("/orders.fmb")));
        alone.ExtractAndGetCanvases();
        ASSERT_FALSE(alone.Canvases().empty());
        const QImage own = alone.Canvases().front()->Image();
        bool found = false;
        for (const QImage &picture : newPictures)
            found = found || picture == own;
        EXPECT_TRUE(found) << folder;
    }
}
