/*
 * Small builders and lookups that give the viewer pages the same actions, buttons and menus.
 * NewPageAction and NewSeparatorAction make actions parented to the page, and AddViewerMenuButton
 * takes such actions as a button's own action and its entries. Panel buttons and menus draw from
 * two separate shared image lists, so a glyph number counts in the first one only.
 */
#include "modules/viewers/viewerpageparts.h"

#include "model/tree/modulehost.h"
#include "model/tree/moduleproperty.h"
#include "shared_resources/formsharedcomponents.h"
#include "core/system/quelvarexception.h"
#include "shell/controls/applyeditorsettings.h"
#include "shell/controls/vistabutton.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationframe.h"

#include <QAction>
#include <QFont>

#include <Qsci/qscilexer.h>
#include <QWidget>

#include <memory>

QAction *NewPageAction(QWidget *page, const QString &caption, const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, page);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Qt matches a shortcut through the widgets an action was added to, so being a child of
        // the page is not enough: without this call the keys would do nothing.
        page->addAction(action);
    }
    return action;
}

QAction *NewSeparatorAction(QWidget *page)
{
    auto *action = new QAction(page);
    action->setSeparator(true);
    return action;
}

TVistaButton *NewPanelButton(QWidget *panel, const QString &caption, int glyph)
{
    auto *button = new TVistaButton(panel);
    button->setCaption(caption);
    button->setFlat(false);
    button->setTextAlign(taCenter);
    button->setImages(&FormSharedComponents().ilApplicationGlyphs());
    button->setImageIndex(glyph);
    return button;
}

bool IsFileModuleProperty(const TOracleModuleProperty *prop)
{
    const TOracleModuleType type = prop->ModuleType();
    return type == mtSQL || type == mtText || type == mtCode;
}

QString ModuleFileOf(const TOracleModuleBase *item)
{
    // A null item and an item without a loader both give a null QString, so callers need no check
    // first.
    return item && item->ModuleLoader() ? item->ModuleLoader()->Filename() : QString();
}

void ApplyViewerEditorSettings(TZEMUSynEdit &editor, THighlightMode mode)
{
    try {
        ApplyEditorSettings(editor, mode);
    } catch (const QuelvarException &) {
        // No settings loaded: the editor keeps its own.
    }
}

void AddViewerMenuButton(TApplicationFrame &page, QAction *action, TBandPicture picture, const QList<QAction *> &entries,
                         bool showCheckMark)
{
    auto item = std::make_unique<TMenuButtonItem>();
    item->Action = action;
    item->MenuItems = entries;
    item->ShowCheckMark = showCheckMark;
    item->MenuImages = &FormSharedComponents().ilApplicationMenuImages();
    item->Picture = picture;
    // The item is given up here, so it must be filled in completely before this call.
    page.AddMenuButton(std::move(item));
}
