// The compare result page on the sample order form and an edited copy, read by
// module loaders on the simulated 12c home: edits of both modules, saving them
// and closing the page with unsaved changes.

#include "comparepages_test_support.h"

#include "../../../oracleapi/api/standin_fixture.h"

#include "model/canvas/modulecanvas.h"
#include "model/compare/comparecanvas.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleproperty.h"
#include "modules/common/resultpagehelpers.h"
#include "modules/compare/pages/devcomparesavedialog.h"
#include "modules/compare/pages/devcomparetreedelegate.h"
#include "modules/viewers/canvasshow.h"
#include "modules/viewers/canvasviewer.h"
#include "modules/viewers/viewerroutes.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsconstants.h"
#include "shell/controls/vistabutton.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/framework/htmlpanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <utility>

namespace comparepagestest {
namespace {

TOracleModuleObject *objectNamed(const TOracleModuleLoader &loader, TOracleObjectType type, const QString &name)
{
    for (TOracleModuleObject *object : loader.GetAllObjects())
        if (object->ObjectType() == type && object->GetDisplayName() == name)
            return object;
    return nullptr;
}

// The question about discarding edits answered by the test while it lives.
class AnsweredDiscardQuestion
{
public:
    explicit AnsweredDiscardQuestion(std::function<int(QWidget *, const QString &)> answer)
        : m_saved(DiscardEditsQuestion())
    {
        DiscardEditsQuestion() = std::move(answer);
    }
    ~AnsweredDiscardQuestion() { DiscardEditsQuestion() = m_saved; }
    AnsweredDiscardQuestion(const AnsweredDiscardQuestion &) = delete;
    AnsweredDiscardQuestion &operator=(const AnsweredDiscardQuestion &) = delete;

private:
    std::function<int(QWidget *, const QString &)> m_saved;
};

class ResultPageSamples : public ComparePageTestOn<standinfixture::StandinTest>
{
protected:
    void SetUp() override
    {
        useFakeLoader = false;
        ComparePageTestOn::SetUp();
        activate(QStringLiteral("12c"));
    }

    QString orderForm(const QString &folder)
    {
        QDir().mkpath(m_work.file(folder));
        copySample(QStringLiteral("12c"), QStringLiteral("orders_lib.pll"), folder + QStringLiteral("/orders_lib.pll"));
        return copySample(QStringLiteral("12c"), QStringLiteral("orders.fmb"), folder + QStringLiteral("/orders.fmb"));
    }

    // A two-way compare of the files, run to its end; null when no page came.
    TFrameDevCompare *compareFiles(const QString &oldFile, const QString &newFile)
    {
        module->setFilenameOld(oldFile);
        module->setFilenameNew(newFile);
        module->setCompareMode(mcmFiles2Way);
        auto *page = dynamic_cast<TFrameDevCompare *>(module->RunCompare(nullptr));
        if (page)
            waitForRun(page);
        return page;
    }

    // The order form against a copy whose TOTAL is wider and whose SCANNER is gone.
    TFrameDevCompare *compareWithEditedCopy()
    {
        const auto [oldFile, newFile] = writeEditedCopy();
        return compareFiles(oldFile, newFile);
    }

    // The order form in old/ and its copy in new/, the copy's TOTAL wider and its SCANNER gone.
    std::pair<QString, QString> writeEditedCopy()
    {
        const QString oldFile = orderForm(QStringLiteral("old"));
        const QString newFile = orderForm(QStringLiteral("new"));
        {
            TOracleModuleLoader form;
            form.Load(newFile);
            objectNamed(form, ootD2FFO_ITEM, QStringLiteral("TOTAL"))->GetProperty(D2FP_WIDTH)->SetValue(nullptr, 120);
            TOracleModuleObject *scanner = objectNamed(form, ootD2FFO_ITEM, QStringLiteral("SCANNER"));
            scanner->DeleteObject(nullptr);
            scanner->Free();
            form.Save();
        }
        return {oldFile, newFile};
    }

    static QModelIndex rowWhere(const TFrameDevCompare &page,
                                const std::function<bool(const TOracleModuleComparerBase *)> &pred)
    {
        for (const QModelIndex &index : page.treeModel()->allRows())
            if (pred(page.treeModel()->nodeAt(index)))
                return index;
        return {};
    }

    // The row of the compared picture of the canvas or tab page.
    static QModelIndex pictureRow(const TFrameDevCompare &page, const QString &name)
    {
        return rowWhere(page, [&](const TOracleModuleComparerBase *n) {
            return dynamic_cast<const TOracleModuleComparerCanvas *>(n) && n->DisplayName() == name;
        });
    }

    // The row of the main canvas's compared picture.
    static QModelIndex mainCanvasPictureRow(const TFrameDevCompare &page)
    {
        return pictureRow(page, QStringLiteral("MAIN_CANVAS"));
    }

    // The compared picture a row shows.
    static TOracleModuleComparerCanvas *pictureAt(const TFrameDevCompare &page, const QModelIndex &row)
    {
        return static_cast<TOracleModuleComparerCanvas *>(page.treeModel()->nodeAt(row));
    }

    // The difference canvas viewer the module shows; nullptr when none.
    TFrameDiffCanvasShow *diffCanvasViewer() const
    {
        TFrameDiffCanvasShow *viewer = nullptr;
        for (TApplicationFrame *frame : module->Frames())
            if (auto *diff = dynamic_cast<TFrameDiffCanvasShow *>(frame))
                viewer = diff;
        return viewer;
    }

    static QModelIndex objectRow(const TFrameDevCompare &page, const QString &name)
    {
        return rowWhere(page, [&](const TOracleModuleComparerBase *n) {
            return dynamic_cast<const TOracleModuleComparerObject *>(n) && n->DisplayName() == name;
        });
    }

    static QModelIndex propertyRow(const TFrameDevCompare &page, const QString &object, const QString &property)
    {
        return rowWhere(page, [&](const TOracleModuleComparerBase *n) {
            return dynamic_cast<const TOracleModuleComparerProperty *>(n) && n->DisplayName() == property
                   && n->Parent() && n->Parent()->DisplayName() == object;
        });
    }

    void focus(TFrameDevCompare &page, const QModelIndex &index)
    {
        ASSERT_TRUE(index.isValid());
        page.vt()->setCurrentIndex(index);
        pagestest::processPending();
    }

    // Types a value into a side's edit of the merge editor and applies it with Enter.
    static void typeValue(TFrameDevCompareEditor &editor, TOracleModuleComparerObjectType side, const QString &text)
    {
        QLineEdit *edit = editor.row2(side).edit;
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    TOracleModuleChangeList &changes() const { return *module->ModuleComparer()->ModuleChangeList(); }
};

TEST_F(ResultPageSamples, ClosingWithTwoEditedModulesAsksAndAbortKeepsThePage)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->acSave->isEnabled());
    focus(*page, propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width")));
    ASSERT_NE(page->dcEditor()->CompareObject(), nullptr);
    typeValue(*page->dcEditor(), omotOld, QStringLiteral("90"));
    typeValue(*page->dcEditor(), omotNew, QStringLiteral("95"));
    ASSERT_EQ(changes().ModuleList().size(), 2);
    EXPECT_TRUE(page->acSave->isEnabled());
    // The file row offers the save button of both sides.
    const QModelIndex file = page->treeModel()->index(0, 0);
    EXPECT_NE(TFrameDevCompare::ChangedLoaderOf(page->treeModel()->nodeAt(file), dccValueOld), nullptr);
    EXPECT_NE(TFrameDevCompare::ChangedLoaderOf(page->treeModel()->nodeAt(file), dccValueNew), nullptr);

    bool abortOffered = false;
    ModalAnswers answers;
    answers.modal<TFormDevCompareSaveDialog>([&](TFormDevCompareSaveDialog &d) {
        abortOffered = d.abortButton() && d.ignoreButton();
        d.abortButton()->Click();
    });
    EXPECT_FALSE(page->CloseIfCan());
    EXPECT_TRUE(abortOffered);
    pagestest::processPending();
    EXPECT_FALSE(page->Closing());
    EXPECT_EQ(changes().ModuleList().size(), 2);
}

TEST_F(ResultPageSamples, ClosingWithAnEditAsksBeforeTheViewerOfItsModuleCloses)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    const QModelIndex width = propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width"));
    focus(*page, width);
    typeValue(*page->dcEditor(), omotNew, QStringLiteral("95"));
    ASSERT_EQ(changes().ModuleList().size(), 1);
    page->OpenRowViewer(width);
    pagestest::processPending();
    QList<TApplicationFrame *> others;
    for (TApplicationFrame *frame : module->Frames())
        if (frame != page)
            others << frame;
    ASSERT_FALSE(others.isEmpty()) << "no viewer page opened";

    // Cancelled: the viewer stays open with the page.
    int asked = 0;
    bool othersOpenWhenAsked = false;
    ModalAnswers answers;
    answers.modal<QMessageBox>([&](QMessageBox &box) {
        ++asked;
        othersOpenWhenAsked = std::none_of(others.begin(), others.end(), [](TApplicationFrame *f) { return f->Closing(); });
        box.button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(page->CloseIfCan());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(othersOpenWhenAsked);
    EXPECT_FALSE(page->Closing());
    for (TApplicationFrame *frame : others)
        EXPECT_FALSE(frame->Closing());
    EXPECT_EQ(changes().ModuleList().size(), 1);
}

TEST_F(ResultPageSamples, DeletingAnObjectOfOneSideTakesItsRowAndTheTreeStillPaints)
{
    struct Case
    {
        const char *name;
        const char *object;
        TOracleModuleComparerObjectType side;
        const char *renameTo; // renamed on that side first, then deleted under its new name
        const char *owner;    // the object that holds it, or null for any
    };
    const Case cases[] = {
        {"removed item", "SCANNER", omotOld, nullptr, nullptr},
        {"renamed item", "TOTAL", omotNew, "TOTAL_SUM", nullptr},
        {"renamed trigger", "WHEN-BUTTON-PRESSED", omotNew, "WHEN-MOUSE-CLICK", "BTN_SAVE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TApplicationFrame *> earlier = module->Frames();
        for (TApplicationFrame *frame : earlier)
            frame->CloseForced();
        pagestest::processPending();
        TFrameDevCompare *page = compareWithEditedCopy();
        ASSERT_NE(page, nullptr);
        QString name = QString::fromUtf8(c.object);
        const QString owner = c.owner ? QString::fromUtf8(c.owner) : QString();
        const auto objectRow = [&owner](const TFrameDevCompare &p, const QString &n) {
            return rowWhere(p, [&](const TOracleModuleComparerBase *node) {
                const TOracleModuleComparerBase *holder = node->Parent() ? node->Parent()->Parent() : nullptr;
                return dynamic_cast<const TOracleModuleComparerObject *>(node) && node->DisplayName() == n
                       && (owner.isEmpty() || (holder && holder->DisplayName() == owner));
            });
        };
        ASSERT_TRUE(objectRow(*page, name).isValid());
        if (c.renameTo) {
            focus(*page, objectRow(*page, name));
            const TDevCompareEditorRow &row = page->dcEditor()->row2(c.side);
            row.edit->setText(QString::fromUtf8(c.renameTo));
            page->dcEditor()->ApplyEdit(row.edit);
            pagestest::processPending();
            name = QString::fromUtf8(c.renameTo);
            ASSERT_TRUE(objectRow(*page, name).isValid());
        }
        focus(*page, objectRow(*page, name));
        ASSERT_NE(page->dcEditor()->CompareObject(), nullptr);
        ASSERT_TRUE(page->dcEditor()->row2(c.side).btDelete->isEnabled());
        page->dcEditor()->row2(c.side).btDelete->click();
        pagestest::processPending();
        EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(objectRow(*page, name).isValid());
        // Every row left stands for an object of at least one side, and paints.
        for (const QModelIndex &index : page->treeModel()->allRows())
            EXPECT_GT(page->treeModel()->nodeAt(index)->ModuleObjectCount(), 0)
                << page->treeModel()->nodeAt(index)->GetPath(true, false, QStringLiteral("/")).toStdString();
        page->vt()->viewport()->grab();
        EXPECT_FALSE(changes().ModuleList().isEmpty());
        messages->errors.clear();
    }
}

TEST_F(ResultPageSamples, CtrlSSavesTheOneChangedModule)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    focus(*page, propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width")));
    typeValue(*page->dcEditor(), omotNew, QStringLiteral("77"));
    ASSERT_EQ(changes().ModuleList().size(), 1);
    const QString target = m_work.file(QStringLiteral("saved.fmb"));
    ModalAnswers answers;
    answers.modal<QFileDialog>([&](QFileDialog &fd) {
        EXPECT_EQ(fd.windowTitle(), QStringLiteral("Save file as .. "));
        fd.selectFile(target);
        if (auto *edit = fd.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(target);
        static_cast<QDialog &>(fd).accept();
    });
    page->vt()->setFocus();
    QTest::keyClick(page->vt(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(answers.answered(), 1);
    EXPECT_TRUE(changes().ModuleList().isEmpty());
    TOracleModuleLoader saved;
    saved.Load(target);
    EXPECT_EQ(objectNamed(saved, ootD2FFO_ITEM, QStringLiteral("TOTAL"))->GetProperty(D2FP_WIDTH)->DisplayValue(),
              QStringLiteral("77"));
}

// After a save under another name the header names the saved file, and a reload
// compares that file, not the one the compare started with.
TEST_F(ResultPageSamples, AReloadAfterSaveAsComparesTheSavedFile)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    focus(*page, propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width")));
    typeValue(*page->dcEditor(), omotNew, QStringLiteral("77"));
    const QString target = m_work.file(QStringLiteral("saved.fmb"));
    ModalAnswers answers;
    answers.modal<QFileDialog>([&](QFileDialog &fd) {
        fd.selectFile(target);
        if (auto *edit = fd.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(target);
        static_cast<QDialog &>(fd).accept();
    });
    page->vt()->setFocus();
    QTest::keyClick(page->vt(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(answers.answered(), 1);
    ASSERT_EQ(module->FilenameNew(), target);

    page->Reload();
    waitForRun(page);
    const QModelIndex width = propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width"));
    ASSERT_TRUE(width.isValid());
    EXPECT_EQ(page->treeModel()->nodeAt(width)->ValueNew(), QStringLiteral("77"));
    auto *files = dynamic_cast<TOracleModuleComparerFiles *>(module->ModuleComparer());
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->FilenameNew(), target);
}

// After a save under another name the path bar and the file's row name the saved
// file, in a files compare and for a file of a folder compare.
TEST_F(ResultPageSamples, AfterSaveAsThePathBarNamesTheSavedFile)
{
    const struct
    {
        TOracleModuleComparerMode mode;
        const char *target;
    } cases[] = {{mcmFiles2Way, "saved_files.fmb"}, {mcmDirectory2Way, "saved_folder.fmb"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const auto [oldFile, newFile] = writeEditedCopy();
        module->setFilenameOld(oldFile);
        module->setFilenameNew(newFile);
        module->setDirectoryOld(m_work.file(QStringLiteral("old")));
        module->setDirectoryNew(m_work.file(QStringLiteral("new")));
        module->setCompareMode(c.mode);
        auto *page = dynamic_cast<TFrameDevCompare *>(module->RunCompare(nullptr));
        ASSERT_NE(page, nullptr);
        waitForRun(page);
        const auto fileRow = [&] {
            return rowWhere(*page, [](const TOracleModuleComparerBase *n) {
                return dynamic_cast<const TOracleModuleComparerFile *>(n) != nullptr;
            });
        };
        if (page->treeModel()->canFetchMore(fileRow())) {
            page->treeModel()->fetchMore(fileRow());
            pagestest::processPending();
        }
        focus(*page, propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width")));
        typeValue(*page->dcEditor(), omotNew, QStringLiteral("77"));
        EXPECT_TRUE(page->lbPath()->toPlainText().contains(QStringLiteral("orders.fmb > ")))
            << page->lbPath()->toPlainText().toStdString();

        const QString target = m_work.file(QLatin1String(c.target));
        ModalAnswers answers;
        answers.modal<QFileDialog>([&](QFileDialog &fd) {
            fd.selectFile(target);
            if (auto *edit = fd.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(target);
            static_cast<QDialog &>(fd).accept();
        });
        ASSERT_TRUE(page->acSave->isEnabled());
        page->acSave->trigger();
        ASSERT_EQ(answers.answered(), 1);

        const QString joined = QStringLiteral("orders.fmb<>") + QLatin1String(c.target);
        const QString path = page->lbPath()->toPlainText();
        EXPECT_TRUE(path.contains(joined + QStringLiteral(" > "))) << path.toStdString();
        EXPECT_TRUE(path.endsWith(QStringLiteral("Width"))) << path.toStdString();
        EXPECT_EQ(page->treeModel()->data(fileRow().siblingAtColumn(0), Qt::DisplayRole).toString(), joined);
    }
}

TEST_F(ResultPageSamples, CopyingAnObjectIntoTheOtherModuleAddsItsRowsWithoutARebuild)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    const QPersistentModelIndex total = objectRow(*page, QStringLiteral("TOTAL"));
    const QModelIndex scannerProperty = rowWhere(*page, [](const TOracleModuleComparerBase *n) {
        return dynamic_cast<const TOracleModuleComparerProperty *>(n) && n->Parent()
               && n->Parent()->DisplayName() == QLatin1String("SCANNER");
    });
    focus(*page, scannerProperty);
    ASSERT_TRUE(page->dcEditor()->bt2OldNew->isEnabled());
    EXPECT_FALSE(page->dcEditor()->bt2NewOld->isEnabled());
    page->dcEditor()->bt2OldNew->click();
    pagestest::processPending();
    EXPECT_TRUE(page->messagePanels().isEmpty() || page->messagePanels().last()->Title() != QLatin1String("Error!"))
        << page->messagePanels().last()->Description().toStdString();
    EXPECT_TRUE(total.isValid());
    const TOracleModuleComparerBase *scanner = page->treeModel()->nodeAt(objectRow(*page, QStringLiteral("SCANNER")));
    ASSERT_NE(scanner, nullptr);
    EXPECT_NE(scanner->ModuleObjectNew(), nullptr);
    EXPECT_EQ(changes().ModuleList().size(), 1);
}

TEST_F(ResultPageSamples, CopyingAChildListFromNewToOld)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    const QModelIndex scanner = objectRow(*page, QStringLiteral("SCANNER"));
    ASSERT_TRUE(scanner.isValid());
    // The list that holds the items, SCANNER among them.
    focus(*page, scanner.parent());
    ASSERT_TRUE(dynamic_cast<TOracleModuleComparerNode *>(page->dcEditor()->CompareObject()));
    page->dcEditor()->bt2NewOld->click();
    pagestest::processPending();
    EXPECT_TRUE(page->messagePanels().isEmpty() || page->messagePanels().last()->Title() != QLatin1String("Error!"))
        << page->messagePanels().last()->Description().toStdString();
    // The old-only item is gone from the old module, the common ones took over the new values.
    EXPECT_FALSE(objectRow(*page, QStringLiteral("SCANNER")).isValid());
    const QModelIndex width = propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width"));
    ASSERT_TRUE(width.isValid());
    const TOracleModuleComparerBase *node = page->treeModel()->nodeAt(width);
    EXPECT_EQ(node->ValueOld(), node->ValueNew());
    EXPECT_EQ(node->ValueOld(), QStringLiteral("120"));
}

TEST_F(ResultPageSamples, DeletingAnObjectOfOneSide)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    focus(*page, objectRow(*page, QStringLiteral("TOTAL")));
    const TDevCompareEditorRow &row = page->dcEditor()->row2(omotNew);
    ASSERT_TRUE(row.btDelete->isEnabled());
    row.btDelete->click();
    pagestest::processPending();
    const TOracleModuleComparerBase *total = page->treeModel()->nodeAt(objectRow(*page, QStringLiteral("TOTAL")));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->ModuleObjectNew(), nullptr);
    EXPECT_NE(total->ModuleObjectOld(), nullptr);
    EXPECT_EQ(changes().ModuleList().size(), 1);
}

// The order form against a copy whose property class PC_TEXT_ITEM sets a back
// colour. The class's property row merges as any property does: copied over it
// is added to the other side's class, deleted it leaves its class; saved, the
// module's class has or lacks it.
TEST_F(ResultPageSamples, APropertyOfAPropertyClassIsMergedOrDeletedAndSaved)
{
    const struct
    {
        const char *name;
        bool merge;                           // copy new to old, else delete on the new side
        TOracleModuleComparerObjectType side; // the side changed and saved
        bool has;
    } cases[] = {
        {"added by a merge", true, omotOld, true},
        {"deleted", false, omotNew, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TApplicationFrame *> earlier = module->Frames();
        for (TApplicationFrame *frame : earlier)
            frame->CloseForced();
        pagestest::processPending();
        const QString oldFile = orderForm(QStringLiteral("old"));
        const QString newFile = orderForm(QStringLiteral("new"));
        {
            TFormsAPI api;
            const d2fob form = api.API_LoadModule(newFile, false, true);
            const d2fob propertyClass = api.Generic_FindObj(form, QStringLiteral("PC_TEXT_ITEM"), D2FFO_PROP_CLASS);
            ASSERT_NE(propertyClass, 0u);
            api.Generic_SetTextProp(propertyClass, D2FP_BACK_COLOR, QStringLiteral("gray"));
            api.API_SaveModule(form, newFile, false);
            api.API_DestroyModule(form);
        }
        TFrameDevCompare *page = compareFiles(oldFile, newFile);
        ASSERT_NE(page, nullptr);

        const QModelIndex row = propertyRow(*page, QStringLiteral("PC_TEXT_ITEM"), QStringLiteral("Back Color"));
        focus(*page, row);
        const TOracleModuleComparerBase *node = page->dcEditor()->CompareObject();
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->ModuleObjectOld(), nullptr);
        ASSERT_NE(node->ModuleObjectNew(), nullptr);
        if (c.merge) {
            ASSERT_TRUE(page->dcEditor()->bt2NewOld->isEnabled());
            page->dcEditor()->bt2NewOld->click();
        } else {
            ASSERT_TRUE(page->dcEditor()->row2(omotNew).btDelete->isEnabled());
            page->dcEditor()->row2(omotNew).btDelete->click();
        }
        pagestest::processPending();
        EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(changes().ModuleList().size(), 1);

        const QString target = m_work.file(QStringLiteral("saved.fmb"));
        QFile::remove(target);
        ModalAnswers answers;
        answers.modal<QFileDialog>([&](QFileDialog &fd) {
            fd.selectFile(target);
            if (auto *edit = fd.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(target);
            static_cast<QDialog &>(fd).accept();
        });
        ASSERT_TRUE(page->acSave->isEnabled());
        page->acSave->trigger();
        ASSERT_EQ(answers.answered(), 1);
        EXPECT_EQ(c.side == omotOld ? module->FilenameOld() : module->FilenameNew(), target);

        TFormsAPI api;
        const d2fob saved = api.API_LoadModule(target, false, true);
        const d2fob propertyClass = api.Generic_FindObj(saved, QStringLiteral("PC_TEXT_ITEM"), D2FFO_PROP_CLASS);
        ASSERT_NE(propertyClass, 0u);
        EXPECT_EQ(api.Generic_HasProp(propertyClass, D2FP_BACK_COLOR), c.has);
        if (c.has) {
            EXPECT_EQ(api.Generic_GetTextProp(propertyClass, D2FP_BACK_COLOR), QStringLiteral("gray"));
        }
        api.API_DestroyModule(saved);
        messages->errors.clear();
    }
}

// The order form against a copy with a trigger added beside an unchanged one and
// an item renamed: after a delete or a rename, the editor offers the object of a
// shown row, never a hidden one or a neighbour.
TEST_F(ResultPageSamples, AfterADeleteOrARenameTheEditorOffersTheShownRowsObject)
{
    const QString oldFile = orderForm(QStringLiteral("old"));
    const QString newFile = orderForm(QStringLiteral("new"));
    {
        TOracleModuleLoader form;
        form.Load(newFile);
        TOracleModuleObject *customer = objectNamed(form, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_ID"));
        TOracleModuleObject *pressed = objectNamed(form, ootD2FFO_TRIGGER, QStringLiteral("WHEN-BUTTON-PRESSED"));
        ASSERT_TRUE(customer && pressed);
        ASSERT_NE(customer->CreateChildObject(nullptr, pressed), nullptr);
        ASSERT_TRUE(objectNamed(form, ootD2FFO_ITEM, QStringLiteral("CUSTOMER_NAME"))
                        ->RenameObject(nullptr, QStringLiteral("CUST_NAME")));
        form.Save();
    }
    TFrameDevCompare *page = compareFiles(oldFile, newFile);
    ASSERT_NE(page, nullptr);

    const auto objectUnder = [page](const QString &name, const QString &holder) {
        return rowWhere(*page, [&](const TOracleModuleComparerBase *n) {
            const TOracleModuleComparerBase *list = n->Parent();
            return dynamic_cast<const TOracleModuleComparerObject *>(n) && n->DisplayName() == name && list
                   && list->Parent() && list->Parent()->DisplayName() == holder;
        });
    };
    // The current row is shown and is what the editor offers.
    const auto expectEditorOnShownCurrentRow = [page] {
        pagestest::processPending();
        const QModelIndex current = page->vt()->currentIndex().siblingAtColumn(0);
        ASSERT_TRUE(current.isValid());
        for (QModelIndex i = current; i.isValid(); i = i.parent())
            EXPECT_FALSE(page->vt()->isRowHidden(i.row(), i.parent()))
                << page->treeModel()->nodeAt(i)->DisplayName().toStdString() << " is hidden";
        EXPECT_EQ(page->dcEditor()->CompareObject(), page->treeModel()->nodeAt(current));
    };

    // The added trigger, deleted: its unchanged sibling is hidden and must not take the focus.
    const QModelIndex added = objectUnder(QStringLiteral("WHEN-BUTTON-PRESSED"), QStringLiteral("CUSTOMER_ID"));
    focus(*page, added);
    ASSERT_EQ(page->dcEditor()->CompareObject()->ModuleObjectOld(), nullptr);
    ASSERT_TRUE(page->dcEditor()->row2(omotNew).btDelete->isEnabled());
    page->dcEditor()->row2(omotNew).btDelete->click();
    expectEditorOnShownCurrentRow();
    EXPECT_FALSE(objectUnder(QStringLiteral("WHEN-BUTTON-PRESSED"), QStringLiteral("CUSTOMER_ID")).isValid());
    EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(QLatin1Char('\n')).toStdString();

    // The old item renamed as the new one: both pair in one row, which keeps the focus.
    focus(*page, objectRow(*page, QStringLiteral("CUSTOMER_NAME")));
    typeValue(*page->dcEditor(), omotOld, QStringLiteral("CUST_NAME"));
    expectEditorOnShownCurrentRow();
    const TOracleModuleComparerBase *paired = page->dcEditor()->CompareObject();
    ASSERT_NE(paired, nullptr);
    EXPECT_EQ(paired->DisplayName(), QStringLiteral("CUST_NAME"));
    EXPECT_NE(paired->ModuleObjectOld(), nullptr);
    EXPECT_NE(paired->ModuleObjectNew(), nullptr);
    EXPECT_TRUE(page->lbPath()->toPlainText().endsWith(QStringLiteral("CUST_NAME")))
        << page->lbPath()->toPlainText().toStdString();

    // Renamed apart, the object takes the focus to its own row; renamed again
    // there, its row and the path show the new name at once.
    typeValue(*page->dcEditor(), omotOld, QStringLiteral("CUST_GONE"));
    expectEditorOnShownCurrentRow();
    EXPECT_TRUE(page->lbPath()->toPlainText().endsWith(QStringLiteral("CUST_GONE")))
        << page->lbPath()->toPlainText().toStdString();
    typeValue(*page->dcEditor(), omotOld, QStringLiteral("CUST_ELSE"));
    expectEditorOnShownCurrentRow();
    EXPECT_TRUE(page->lbPath()->toPlainText().endsWith(QStringLiteral("CUST_ELSE")))
        << page->lbPath()->toPlainText().toStdString();
    typeValue(*page->dcEditor(), omotOld, QStringLiteral("CUST_NAME"));
    pagestest::processPending();

    // Deleting it on one side leaves the other side's object in the row.
    page->dcEditor()->row2(omotNew).btDelete->click();
    expectEditorOnShownCurrentRow();
    const TOracleModuleComparerBase *left = page->dcEditor()->CompareObject();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->DisplayName(), QStringLiteral("CUST_NAME"));
    EXPECT_EQ(left->ModuleObjectNew(), nullptr);
    EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(changes().ModuleList().size(), 2);
}

TEST(CanvasPictureSize, NarrowsToTheRoomAndDisappearsWithoutRoom)
{
    const struct
    {
        QSize picture;
        int room;
        QSize drawn;
    } cases[] = {
        {{200, 100}, 300, {200, 100}}, {{200, 100}, 200, {200, 100}}, {{200, 100}, 100, {100, 50}},
        {{200, 101}, 100, {100, 51}},  {{200, 100}, 0, {}},           {{200, 100}, -40, {}},
        {{}, 300, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DevCompareCanvasPictureSize(c.picture, c.room), c.drawn) << c.room;
}

// Every cell of a canvas row draws its texts and icons on the first line and the
// picture below it, within the row.
void expectPictureBelowTheTexts(TFrameDevCompare &page, const QModelIndex &row)
{
    const auto *delegate = qobject_cast<const TDevCompareTreeDelegate *>(page.vt()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    for (int column = 0; column < page.treeModel()->columnCount(row.parent()); ++column) {
        if (page.vt()->isColumnHidden(column))
            continue;
        const QModelIndex cell = row.siblingAtColumn(column);
        const QRect rect = page.vt()->visualRect(cell);
        const QRect line = delegate->TextLineRect(cell, rect);
        const QRect picture = delegate->CanvasPictureRect(cell, rect);
        ASSERT_FALSE(picture.isEmpty()) << column;
        EXPECT_GT(picture.top(), line.bottom()) << column;
        EXPECT_LE(picture.bottom(), rect.bottom()) << column;
        EXPECT_GE(line.height(), QFontMetrics(page.vt()->font()).height()) << column;
    }
}

TEST_F(ResultPageSamples, AChangedCanvasShowsItsPictureAndOpensTheDifferenceViewer)
{
    // TOTAL grew and SCANNER went: the main canvas's picture changed, the tab
    // pages' pictures did not.
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    const QModelIndex main = pictureRow(*page, QStringLiteral("MAIN_CANVAS"));
    ASSERT_TRUE(main.isValid()) << "no picture row for the main canvas";
    TOracleModuleComparerCanvas *canvas = pictureAt(*page, main);
    EXPECT_TRUE(canvas->Changes() & mcChanged);
    ASSERT_NE(canvas->CanvasOld(), nullptr);
    ASSERT_NE(canvas->CanvasNew(), nullptr);
    // The picture hangs below the canvas it shows, which now tells of a change below it.
    const TOracleModuleComparerBase *shown = page->treeModel()->nodeAt(main.parent());
    ASSERT_EQ(shown, canvas->CanvasObject());
    EXPECT_TRUE(shown->Changes() & mcChildChanged);
    const QModelIndex lines = pictureRow(*page, QStringLiteral("DETAIL_TABS_PAGE_LINES"));
    ASSERT_TRUE(lines.isValid());
    EXPECT_FALSE(page->treeModel()->nodeAt(lines)->Changes() & mcChanged);
    // The row is as high as its picture below one line.
    EXPECT_GT(page->vt()->visualRect(main).height(), 100);
    expectPictureBelowTheTexts(*page, main);

    page->OpenRowViewer(main);
    pagestest::processPending();
    TFrameDiffCanvasShow *viewer = diffCanvasViewer();
    ASSERT_NE(viewer, nullptr) << "no difference canvas viewer opened";
    EXPECT_EQ(viewer->ModuleCanvas(), canvas);
    EXPECT_EQ(viewer->ViewerOld()->Picture().size(), canvas->CanvasOld()->Image().size());
    EXPECT_EQ(viewer->ViewerNew()->Picture().size(), canvas->CanvasNew()->Image().size());
    EXPECT_EQ(viewer->ViewerOld()->DiffMapCount(), 1);
    EXPECT_EQ(viewer->ViewerNew()->DiffMapCount(), 1);
    QStringList captions;
    for (int i = 0; i < viewer->Tabs()->count(); ++i)
        if (viewer->Tabs()->isTabVisible(i))
            captions << viewer->Tabs()->tabText(i);
    EXPECT_EQ(captions, QStringList({QStringLiteral("Old Module"), QStringLiteral("New Module")}));

    // The flat display lists the changed picture among the changed objects.
    page->acOptionShowFlat->trigger();
    pagestest::processPending();
    ASSERT_TRUE(pictureRow(*page, QStringLiteral("MAIN_CANVAS")).isValid());
    expectPictureBelowTheTexts(*page, pictureRow(*page, QStringLiteral("MAIN_CANVAS")));
    EXPECT_FALSE(pictureRow(*page, QStringLiteral("DETAIL_TABS_PAGE_LINES")).isValid());
}

// Comparing again frees the pictures of the run before: the difference viewer and a
// side's canvas viewer let go of them before they go, and close; brought to the front
// and painted after the reload, they read nothing freed.
TEST_F(ResultPageSamples, ComparingAgainClosesThePictureViewersOfTheRunBefore)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    const QModelIndex main = mainCanvasPictureRow(*page);
    ASSERT_TRUE(main.isValid());
    TOracleModuleComparerCanvas *canvas = pictureAt(*page, main);
    ASSERT_NE(canvas->CanvasNew(), nullptr);
    page->OpenRowViewer(main);
    pagestest::processPending();
    const QPointer<TFrameDiffCanvasShow> diff = diffCanvasViewer();
    ASSERT_TRUE(diff);
    const QPointer<TFrameCanvasShow> side = dynamic_cast<TFrameCanvasShow *>(ShowCanvasViewer(module, canvas->CanvasNew()));
    ASSERT_TRUE(side);

    page->Reload();
    EXPECT_TRUE(diff.isNull() || diff->ModuleCanvas() == nullptr) << "the difference viewer kept a freed picture";
    EXPECT_TRUE(side.isNull() || side->ModuleCanvas() == nullptr) << "the canvas viewer kept a freed picture";
    for (TCanvasPageBase *viewer : {static_cast<TCanvasPageBase *>(diff.data()), static_cast<TCanvasPageBase *>(side.data())})
        if (viewer) {
            viewer->TriggerDoShow();
            viewer->ActiveViewer()->grab();
        }
    waitForRun(page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return diff.isNull() && side.isNull(); }, 5000));
    EXPECT_TRUE(mainCanvasPictureRow(*page).isValid());
}

// A folder compare draws only the pictures that can differ, as the command does, also
// for a file opened on its page or by Expand All; the picture of an unchanged tab page
// is drawn once the person opens the page's row, and the rows that were open stay open.
TEST_F(ResultPageSamples, AFileOfAFolderCompareDrawsAnUnchangedPictureWhenItsRowIsOpened)
{
    writeEditedCopy();
    module->setDirectoryOld(m_work.file(QStringLiteral("old")));
    module->setDirectoryNew(m_work.file(QStringLiteral("new")));
    module->setCompareMode(mcmDirectory2Way);
    auto *page = dynamic_cast<TFrameDevCompare *>(module->RunCompare(nullptr));
    ASSERT_NE(page, nullptr);
    waitForRun(page);
    const auto fileRow = [&] {
        return rowWhere(*page, [](const TOracleModuleComparerBase *n) {
            return dynamic_cast<const TOracleModuleComparerFile *>(n) && n->DisplayName() == QLatin1String("orders.fmb");
        });
    };
    ASSERT_TRUE(fileRow().isValid());
    page->ExpandAll(fileRow());
    for (int round = 0; round < 500 && page->ExpandingAll(); ++round)
        pagestest::processPending();
    ASSERT_FALSE(page->ExpandingAll());

    const auto pictureOf = [&](const QString &name) -> const TOracleModuleComparerCanvas * {
        const QModelIndex row = pictureRow(*page, name);
        return row.isValid() ? static_cast<const TOracleModuleComparerCanvas *>(page->treeModel()->nodeAt(row)) : nullptr;
    };
    const auto tabPageRow = [&] {
        return rowWhere(*page, [](const TOracleModuleComparerBase *n) {
            const auto *object = dynamic_cast<const TOracleModuleComparerObject *>(n);
            return object && !dynamic_cast<const TOracleModuleComparerCanvas *>(n)
                   && object->ObjectType() == ootD2FFO_TAB_PAGE && n->DisplayName().endsWith(QLatin1String("PAGE_LINES"));
        });
    };
    const TOracleModuleComparerCanvas *main = pictureOf(QStringLiteral("MAIN_CANVAS"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->Changes() & mcChanged);
    EXPECT_EQ(pictureOf(QStringLiteral("DETAIL_TABS_PAGE_LINES")), nullptr) << "Expand All drew an unchanged picture";
    ASSERT_TRUE(tabPageRow().isValid());
    EXPECT_TRUE(page->treeModel()->picturesToDraw(tabPageRow()));
    EXPECT_FALSE(page->treeModel()->picturesToDraw(page->treeModel()->indexOfNode(main)));
    const QModelIndex mainCanvasRow = page->treeModel()->index(0, 0, pictureRow(*page, QStringLiteral("MAIN_CANVAS")).parent());
    ASSERT_TRUE(page->vt()->isExpanded(mainCanvasRow.parent()));

    // The person closes the tab page's row, puts the focus on it and opens it again.
    page->vt()->collapse(tabPageRow());
    page->vt()->setCurrentIndex(tabPageRow());
    pagestest::processPending();
    page->vt()->expand(tabPageRow());
    pagestest::processPending();

    const TOracleModuleComparerCanvas *lines = pictureOf(QStringLiteral("DETAIL_TABS_PAGE_LINES"));
    ASSERT_NE(lines, nullptr) << "no picture row for an unchanged tab page once its row is opened";
    EXPECT_FALSE(lines->Changes() & mcChanged);
    ASSERT_NE(lines->CanvasOld(), nullptr);
    ASSERT_NE(lines->CanvasNew(), nullptr);
    EXPECT_FALSE(lines->CanvasOld()->Image().isNull());
    EXPECT_FALSE(lines->CanvasNew()->Image().isNull());
    ASSERT_TRUE(tabPageRow().isValid());
    EXPECT_FALSE(page->treeModel()->picturesToDraw(tabPageRow()));
    EXPECT_TRUE(page->vt()->isExpanded(tabPageRow()));
    EXPECT_EQ(page->vt()->currentIndex().siblingAtColumn(0), tabPageRow());
    EXPECT_EQ(page->currentNode(), page->treeModel()->nodeAt(tabPageRow()));
    // The rows Expand All had opened are open again.
    const QModelIndex mainAgain = pictureRow(*page, QStringLiteral("MAIN_CANVAS"));
    ASSERT_TRUE(mainAgain.isValid());
    EXPECT_TRUE(page->vt()->isExpanded(mainAgain.parent()));
    EXPECT_TRUE(page->vt()->isExpanded(fileRow()));
}

// A picture row is a view of its canvas, made on the canvas's own handle: no
// button of the merge editor applies to it, and the operations refuse it, so
// the canvas and its graphics stay in both modules.
TEST_F(ResultPageSamples, APictureRowOffersNoEditAndItsOperationsLeaveTheCanvas)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    const QModelIndex main = rowWhere(*page, [](const TOracleModuleComparerBase *n) {
        return dynamic_cast<const TOracleModuleComparerCanvas *>(n) && n->DisplayName() == QLatin1String("MAIN_CANVAS");
    });
    focus(*page, main);
    TFrameDevCompareEditor &editor = *page->dcEditor();
    ASSERT_TRUE(dynamic_cast<TOracleModuleComparerCanvas *>(editor.CompareObject()));
    for (const TOracleModuleComparerObjectType side : {omotOld, omotNew}) {
        EXPECT_FALSE(editor.row2(side).btDelete->isEnabled()) << side;
        EXPECT_TRUE(editor.row2(side).edit->isReadOnly()) << side;
    }
    EXPECT_FALSE(editor.bt2OldNew->isEnabled());
    EXPECT_FALSE(editor.bt2NewOld->isEnabled());

    EXPECT_THROW(editor.DeleteModuleObject(omotNew), std::exception);
    EXPECT_THROW(editor.MergeValues(omotOld, omotNew), std::exception);
    pagestest::processPending();
    EXPECT_TRUE(changes().ModuleList().isEmpty());
    const QModelIndex canvas = main.parent();
    ASSERT_TRUE(canvas.isValid());
    ASSERT_EQ(page->treeModel()->nodeAt(canvas)->DisplayName(), QStringLiteral("MAIN_CANVAS"));
    EXPECT_NE(page->treeModel()->nodeAt(canvas)->ModuleObjectNew(), nullptr);
    EXPECT_NE(page->treeModel()->nodeAt(canvas)->ModuleObjectOld(), nullptr);
}

// A merge redraws the pictures of the module it edits once the edit is done: the
// compared picture in the tree and an open difference viewer, when it comes to the
// front again, show the module as it now stands.
TEST_F(ResultPageSamples, AMergeRedrawsTheCanvasPicturesOfTheTreeAndTheViewer)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    const QModelIndex main = mainCanvasPictureRow(*page);
    ASSERT_TRUE(main.isValid());
    TOracleModuleComparerCanvas *canvas = pictureAt(*page, main);
    page->OpenRowViewer(main);
    pagestest::processPending();
    TFrameDiffCanvasShow *viewer = diffCanvasViewer();
    ASSERT_NE(viewer, nullptr);
    const QImage newBefore = canvas->CanvasNew()->Image().copy();
    const QImage differenceBefore = canvas->Image().copy();
    page->Show();
    pagestest::processPending();

    // TOTAL takes the old width back in the new module; SCANNER stays gone.
    focus(*page, propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width")));
    page->dcEditor()->MergeValues(omotOld, omotNew);
    pagestest::processPending();
    EXPECT_NE(canvas->CanvasNew()->Image(), newBefore) << "the new module's picture was not drawn again";
    EXPECT_NE(canvas->Image(), differenceBefore) << "the tree's difference picture stayed";
    EXPECT_FALSE(canvas->IsOutOfDate());
    EXPECT_TRUE(canvas->Changes() & mcChanged) << "SCANNER is still missing in the new module";
    EXPECT_EQ(canvas->DisplayName(), QStringLiteral("MAIN_CANVAS"));

    viewer->Show();
    pagestest::processPending();
    EXPECT_EQ(viewer->ViewerNew()->Picture(), canvas->CanvasNew()->Image());
    EXPECT_EQ(viewer->ViewerOld()->Picture(), canvas->CanvasOld()->Image());
    EXPECT_EQ(viewer->ViewerNew()->DiffMapCount(), 1);
    EXPECT_EQ(viewer->ViewerOld()->DiffMapCount(), 1);
}

// Merging the only difference of a picture back makes the picture unchanged, and
// the canvas above it loses its mark of a change below.
TEST_F(ResultPageSamples, AMergeThatMakesThePicturesEqualTakesTheCanvasMark)
{
    const QString oldFile = orderForm(QStringLiteral("old"));
    const QString newFile = orderForm(QStringLiteral("new"));
    {
        TOracleModuleLoader form;
        form.Load(newFile);
        objectNamed(form, ootD2FFO_ITEM, QStringLiteral("TOTAL"))->GetProperty(D2FP_WIDTH)->SetValue(nullptr, 120);
        form.Save();
    }
    TFrameDevCompare *page = compareFiles(oldFile, newFile);
    ASSERT_NE(page, nullptr);
    const QModelIndex main = mainCanvasPictureRow(*page);
    ASSERT_TRUE(main.isValid());
    TOracleModuleComparerCanvas *canvas = pictureAt(*page, main);
    const TOracleModuleComparerBase *shown = page->treeModel()->nodeAt(main.parent());
    ASSERT_TRUE(shown->Changes() & mcChildChanged);

    focus(*page, propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width")));
    page->dcEditor()->MergeValues(omotOld, omotNew);
    pagestest::processPending();
    EXPECT_FALSE(canvas->Changes() & mcChanged);
    EXPECT_EQ(canvas->CanvasNew()->Image(), canvas->CanvasOld()->Image());
    EXPECT_FALSE(shown->Changes() & mcChildChanged);
}

// A canvas deleted from one module keeps its last picture on that side: the redraw
// after the edit leaves it, and the other side's picture is still compared.
TEST_F(ResultPageSamples, ADeletedCanvasKeepsItsLastPicture)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    const QModelIndex main = mainCanvasPictureRow(*page);
    ASSERT_TRUE(main.isValid());
    TOracleModuleComparerCanvas *canvas = pictureAt(*page, main);
    TOracleModuleCanvas *newPicture = canvas->CanvasNew();
    const QImage drawn = newPicture->Image().copy();

    focus(*page, main.parent());
    ASSERT_EQ(page->dcEditor()->CompareObject(), canvas->CanvasObject());
    page->dcEditor()->DeleteModuleObject(omotNew);
    pagestest::processPending();
    EXPECT_TRUE(newPicture->IsDetached());
    EXPECT_EQ(newPicture->DisplayName(), QStringLiteral("MAIN_CANVAS"));
    EXPECT_EQ(newPicture->Image(), drawn);
    EXPECT_EQ(changes().ModuleList().size(), 1);
}

// A canvas of the new module only, taken over into the old one, gets its picture
// there: the picture row compares the two sides, stays after a save, and its viewer
// shows the old module's own canvas.
TEST_F(ResultPageSamples, ACanvasAddedByAMergeGetsItsPictureOnThatSide)
{
    const QString oldFile = orderForm(QStringLiteral("old"));
    const QString newFile = orderForm(QStringLiteral("new"));
    {
        // The main canvas, with its frame, image and text, copied under a new name.
        TOracleModuleLoader source;
        source.Load(orderForm(QStringLiteral("source")));
        TOracleModuleObject *copied = objectNamed(source, ootD2FFO_CANVAS, QStringLiteral("MAIN_CANVAS"));
        ASSERT_NE(copied, nullptr);
        ASSERT_TRUE(copied->RenameObject(nullptr, QStringLiteral("NEW_STACK")));
        TOracleModuleLoader form;
        form.Load(newFile);
        ASSERT_NE(form.ModuleObject()->CreateChildObject(nullptr, copied), nullptr);
        form.Save();
    }
    TFrameDevCompare *page = compareFiles(oldFile, newFile);
    ASSERT_NE(page, nullptr);
    const QModelIndex row = pictureRow(*page, QStringLiteral("NEW_STACK"));
    ASSERT_TRUE(row.isValid());
    TOracleModuleComparerCanvas *canvas = pictureAt(*page, row);
    ASSERT_EQ(canvas->CanvasOld(), nullptr);
    ASSERT_TRUE(canvas->Changes() & mcAdded);

    focus(*page, row.parent());
    ASSERT_EQ(page->dcEditor()->CompareObject(), canvas->CanvasObject());
    page->dcEditor()->MergeValues(omotNew, omotOld);
    pagestest::processPending();
    const TOracleModuleBase *oldCanvasObject = canvas->CanvasObject()->ModuleObjectOld();
    ASSERT_NE(oldCanvasObject, nullptr) << "the merge did not copy the canvas";
    const auto expectPictureOnBothSides = [&](const char *when) {
        ASSERT_NE(canvas->CanvasOld(), nullptr) << when;
        EXPECT_EQ(canvas->CanvasOld()->CanvasObject(), oldCanvasObject) << when;
        EXPECT_EQ(canvas->CanvasOld()->ModuleLoader(), oldCanvasObject->ModuleLoader()) << when;
        EXPECT_FALSE(canvas->CanvasOld()->Image().isNull()) << when;
        EXPECT_EQ(canvas->Changes() & (mcAdded | mcDeleted | mcChanged), TOracleModuleComparerChanges()) << when;
        EXPECT_EQ(canvas->CanvasOld()->Image(), canvas->CanvasNew()->Image()) << when;
        EXPECT_EQ(pictureRow(*page, QStringLiteral("NEW_STACK")), row) << when;
    };
    expectPictureOnBothSides("after the merge");

    const QString target = m_work.file(QStringLiteral("saved.fmb"));
    ModalAnswers answers;
    answers.modal<QFileDialog>([&](QFileDialog &fd) {
        fd.selectFile(target);
        if (auto *edit = fd.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(target);
        static_cast<QDialog &>(fd).accept();
    });
    ASSERT_TRUE(page->acSave->isEnabled());
    page->acSave->trigger();
    pagestest::processPending();
    EXPECT_TRUE(changes().ModuleList().isEmpty()) << "the merge was not saved";
    expectPictureOnBothSides("after the save");

    page->OpenRowViewer(row);
    pagestest::processPending();
    TFrameDiffCanvasShow *viewer = diffCanvasViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ModuleCanvas(), canvas);
    EXPECT_EQ(viewer->ViewerOld()->ModuleCanvas(), canvas->CanvasOld());
    EXPECT_EQ(viewer->ViewerOld()->Picture(), canvas->CanvasOld()->Image());
    EXPECT_EQ(viewer->VisibleTabCaptions(), QStringList({QStringLiteral("Old Module"), QStringLiteral("New Module")}));
}

// F5 with an unsaved merge asks the one question about discarding edits: "No" keeps
// the edit and the rows, "Yes" compares the files again without it.
TEST_F(ResultPageSamples, AReloadWithAnUnsavedEditAsksAndNoKeepsTheEdit)
{
    TFrameDevCompare *page = compareWithEditedCopy();
    ASSERT_NE(page, nullptr);
    focus(*page, propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width")));
    typeValue(*page->dcEditor(), omotNew, QStringLiteral("77"));
    ASSERT_EQ(changes().ModuleList().size(), 1);

    QStringList asked;
    int answer = QMessageBox::No;
    const AnsweredDiscardQuestion question([&](QWidget *, const QString &text) {
        asked << text;
        return answer;
    });
    // Nothing else may be asked: the close question would show a box of its own.
    ModalAnswers answers;
    answers.modal<QMessageBox>([](QMessageBox &box) { box.reject(); });
    page->vt()->setFocus();
    page->acReload->trigger();
    pagestest::processPending();
    EXPECT_EQ(answers.answered(), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(QStringLiteral("Reloading the compare"))) << asked.front().toStdString();
    EXPECT_FALSE(module->ModuleComparer()->IsRunning());
    EXPECT_EQ(changes().ModuleList().size(), 1);
    const QModelIndex width = propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width"));
    ASSERT_TRUE(width.isValid());
    EXPECT_EQ(page->treeModel()->nodeAt(width)->ValueNew(), QStringLiteral("77"));

    answer = QMessageBox::Yes;
    page->acReload->trigger();
    waitForRun(page);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(answers.answered(), 0);
    EXPECT_TRUE(changes().ModuleList().isEmpty());
    const QModelIndex reloaded = propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width"));
    ASSERT_TRUE(reloaded.isValid());
    EXPECT_EQ(page->treeModel()->nodeAt(reloaded)->ValueNew(), QStringLiteral("120"));
}

// The buttons of "Compare detected no changes!" ask about an edit made since:
// "Return to start screen" puts another page in this one's place and asks the one
// question about discarding edits, "Close" asks as closing does.
TEST_F(ResultPageSamples, TheNoChangesButtonsAskBeforeTheyDropAnEdit)
{
    TFrameDevCompare *page = compareFiles(orderForm(QStringLiteral("old")), orderForm(QStringLiteral("new")));
    ASSERT_NE(page, nullptr);
    TApplicationFrameMessage *panel = messagePanel(*page, QStringLiteral("Compare detected no changes!"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->buttons().size(), 2);
    page->acOptionShowUnchanged->trigger();
    pagestest::processPending();
    focus(*page, propertyRow(*page, QStringLiteral("TOTAL"), QStringLiteral("Width")));
    typeValue(*page->dcEditor(), omotNew, QStringLiteral("77"));
    ASSERT_EQ(changes().ModuleList().size(), 1);

    QStringList asked;
    const AnsweredDiscardQuestion question([&](QWidget *, const QString &text) {
        asked << text;
        return int(QMessageBox::No);
    });
    panel->buttons()[1]->Click();
    pagestest::processPending();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(QStringLiteral("Returning to the start screen"))) << asked.front().toStdString();
    EXPECT_EQ(frontEnd->currentPage(), page);
    EXPECT_FALSE(page->Closing());

    ModalAnswers answers;
    answers.modal<QMessageBox>([](QMessageBox &box) { box.done(QMessageBox::Cancel); });
    panel->buttons()[0]->Click();
    pagestest::processPending();
    EXPECT_EQ(answers.answered(), 1) << "closing asked nothing";
    EXPECT_FALSE(page->Closing());
    EXPECT_EQ(changes().ModuleList().size(), 1);
}

} // namespace
} // namespace comparepagestest
