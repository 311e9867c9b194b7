/*
 * Builds a tree page's buttons and actions, collects and selects its rows, and puts one page in
 * the place of another. An action made by AddPageAction has no work to run until ConnectPageAction
 * attaches it. No state is kept here between calls.
 */
#include "modules/common/pagehelpers.h"

#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/applicationframe.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <exception>

QToolButton *AddStripButton(QWidget *parent, QVBoxLayout *strip, const QString &hint, const QString &text, int glyph)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFixedSize(33, 28);
    const TImageList &glyphs = FormSharedComponents().ilApplicationGlyphs();
    // The default glyph of -1 fails the first test, so Image is not asked for a negative index.
    if (glyph >= 0 && !glyphs.Image(glyph).isNull())
        button->setIcon(QIcon(QPixmap::fromImage(glyphs.Image(glyph))));
    else
        button->setText(text);
    strip->addWidget(button);
    return button;
}

QAction *AddPageAction(TApplicationFrame *page, const QString &caption, const QKeySequence &key)
{
    auto *act = new QAction(caption, page);
    if (!key.isEmpty()) {
        act->setShortcut(key);
        // The key works only while the focus is within the page, so separate pages can use the
        // same one; Qt finds that context through the widget the action is added to.
        act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        page->addAction(act);
    }
    return act;
}

void ConnectPageAction(TApplicationFrame *page, QAction *act, const std::function<void()> &run)
{
    // With page as the context object, the connection ends when the page is destroyed.
    QObject::connect(act, &QAction::triggered, page, [page, run] {
        try {
            run();
        } catch (const std::exception &e) {
            page->ShowFrameMessage(fmtError, QStringLiteral("Error"), QString::fromUtf8(e.what()), 0);
        }
    });
}

QList<QTreeWidgetItem *> VisibleTreeRows(const QTreeWidget *tree, bool expandedOnly)
{
    QList<QTreeWidgetItem *> rows;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree), QTreeWidgetItemIterator::NotHidden); *it; ++it) {
        bool shown = true;
        // NotHidden looks at a row's own flag only, so the ancestors are checked up to the root.
        for (QTreeWidgetItem *parent = (*it)->parent(); parent && shown; parent = parent->parent())
            shown = !parent->isHidden() && (!expandedOnly || parent->isExpanded());
        if (shown)
            rows.append(*it);
    }
    return rows;
}

void SelectOnlyRow(QTreeWidget *tree, QTreeWidgetItem *row)
{
    tree->clearSelection();
    tree->setCurrentItem(row);
    row->setSelected(true);
    tree->scrollToItem(row);
    tree->setFocus();
}

void ShowPageInPlaceOf(TApplicationModule *module, TApplicationFrame *page, TApplicationFrame *oldFrame)
{
    try {
        if (oldFrame)
            oldFrame->ReplaceWith(page, true);
        else
            module->ShowFrame(page);
    } catch (...) {
        // After a throw the caller's page pointer must not be used again.
        page->free();
        throw;
    }
}
