#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class TApplicationFrame;
class TApplicationModule;

// What the task modules' tree pages share: their side strip, their actions and
// how they walk and select tree rows.

// A button of a page's tool strip with its hint: the application glyph when
// glyph names one, else the short text ("+", "++", "-" and "--" expand and
// collapse). Pages enable their buttons as rows get focused.
QToolButton *AddStripButton(QWidget *parent, QVBoxLayout *strip, const QString &hint, const QString &text,
                            int glyph = -1);
// An action of the page; with a key it is the page's shortcut.
QAction *AddPageAction(TApplicationFrame *page, const QString &caption, const QKeySequence &key = QKeySequence());
// Runs run on each trigger; a failure becomes the page's error panel.
void ConnectPageAction(TApplicationFrame *page, QAction *act, const std::function<void()> &run);
// The rows a user sees, in display order: not hidden, nor below a hidden or
// (with expandedOnly) a collapsed row.
QList<QTreeWidgetItem *> VisibleTreeRows(const QTreeWidget *tree, bool expandedOnly);
// Makes the row the only selected and the focused one, scrolls it into view
// and focuses the tree.
void SelectOnlyRow(QTreeWidget *tree, QTreeWidgetItem *row);
// Shows a module's new page in the place of oldFrame (released), or in a new
// tab without one. A page that cannot be shown is freed before the failure
// passes on, so that it keeps no run alive.
void ShowPageInPlaceOf(TApplicationModule *module, TApplicationFrame *page, TApplicationFrame *oldFrame);
