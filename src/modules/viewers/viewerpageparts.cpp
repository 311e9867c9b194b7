#include "modules/viewers/viewerpageparts.h"

#include "model/tree/modulehost.h"
#include "model/tree/moduleproperty.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/vistabutton.h"

#include <QAction>
#include <QWidget>

QAction *NewPageAction(QWidget *page, const QString &caption, const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, page);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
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
    return item && item->ModuleLoader() ? item->ModuleLoader()->Filename() : QString();
}
