#pragma once

#include "shell/framework/applicationframe.h"
#include "shell/settings/qvarsettings.h"

#include <QKeySequence>
#include <QString>

#include <QList>

class QAction;
class QWidget;
class TOracleModuleBase;
class TOracleModuleProperty;
class TVistaButton;
class TZEMUSynEdit;

// Pieces the viewer pages build alike.

// A menu-band action of the page; with a shortcut it works anywhere in the page.
QAction *NewPageAction(QWidget *page, const QString &caption, const QKeySequence &shortcut = {});
QAction *NewSeparatorAction(QWidget *page);
// Puts a menu-band button for the action with the entries (a separator action between
// groups) and its picture on the page.
void AddViewerMenuButton(TApplicationFrame &page, QAction *action, TBandPicture picture, const QList<QAction *> &entries,
                         bool showCheckMark = false);
// A raised button with centred text and a glyph of the shared application glyphs.
TVistaButton *NewPanelButton(QWidget *panel, const QString &caption, int glyph);
// The item belongs to an SQL, text or code file, which is saved as a whole.
bool IsFileModuleProperty(const TOracleModuleProperty *prop);
// The module file of an item, empty without one.
QString ModuleFileOf(const TOracleModuleBase *item);
// The user's editor settings with the highlighter of the mode; nothing without settings.
// The highlighter's fonts are handed to the editor in points, so sizes set in pixels are
// turned into points first.
void ApplyViewerEditorSettings(TZEMUSynEdit &editor, THighlightMode mode);
// The captions of the change panels.
inline const QString C_CHANGED_CAPTION = QStringLiteral(" *Changed");
