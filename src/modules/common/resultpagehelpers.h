#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;
class TApplicationFrame;
class TFrameFindDialog;

// What the result pages (batch, explorer, search, compare) share in finding
// rows with their find bar, naming their filters and linking their path bars.

// What the find bar last asked for. The bar's whole-words box stands for
// "only object names" on the result pages.
struct TResultFindState
{
    QString text;
    bool caseSensitive = false;
    bool objectNamesOnly = true;

    // Keeps the values of a find the bar started.
    void take(const QString &findText, bool matchCase, bool objectNames);
    // Whether value contains the find text, with the stored case rule.
    bool foundIn(const QString &value) const;
};

// How a page shows the bar's whole-words box.
enum class TFindBarWholeWords {
    fbwObjectNames, // captioned "Search only Object Names", checked as stored
    fbwHidden,      // the page has no such choice
};

// Docks bar at the bottom of page's client area as its find bar, with the last
// find text and case rule, and gives it the focus. While another bar is docked
// that one takes the focus instead and the answer is false (the caller frees bar).
bool DockResultFindBar(TApplicationFrame *page, QPointer<TFrameFindDialog> &docked, TFrameFindDialog *bar,
                       const TResultFindState &state, TFindBarWholeWords wholeWords);
// The bar was closed: a docked bar is forgotten and rows takes the focus when it is shown.
void ResultFindBarClosed(QPointer<TFrameFindDialog> &docked, TFrameFindDialog *bar, QWidget *rows);
// F3 and Shift+F3 of a result page: the find kept in state again, from the
// current row on; search(false) searches from the current row, search(true)
// from the first row (the last one when backwards). A search that misses goes
// on once from that edge; the wrap or a miss shows in the docked bar when one
// is open, else in a panel of the page, and a miss beeps. Without a find text
// the page's find bar opens instead. Whether a row was found.
bool FindAgainInRows(TApplicationFrame &page, TFrameFindDialog *bar, const TResultFindState &state, bool backwards,
                     const std::function<bool(bool fromEdge)> &search);
// Beeps when a find for the text in state found nothing (an empty text is no
// miss: the page asks for one instead); found.
bool BeepOnMiss(const TResultFindState &state, bool found);

// Asks before an action of a result page throws away unsaved edits (a refresh, a
// removal, a reload); true to go on. "No" and closing the box keep the edits.
// action names what would discard them, e.g. "Refreshing the selected files".
bool ConfirmDiscardingEdits(QWidget *owner, const QString &action);
// The box ConfirmDiscardingEdits shows: the answer as a QMessageBox::StandardButton
// value. Tests put their own answer in its place.
std::function<int(QWidget *owner, const QString &question)> &DiscardEditsQuestion();

// The first of count rows after start (before it, backwards) for which matches
// holds; -1 when none does. start may lie one outside the rows, so that the
// first (or last) row is tested too.
qsizetype NextMatchingRow(qsizetype count, qsizetype start, bool forward, const std::function<bool(qsizetype)> &matches);

// The subtitle of a status filter: "Filter set to only show " items " with a
// status of " and the statuses, each in double quotes, joined by " or ".
QString StatusFilterSubtitle(const QString &items, const QStringList &statuses);

// One link of a path bar to the row with a stable id: the picture of imageIndex
// (none below 0), then the name as HTML text. A row's id stays its own while
// rows come and go, so a link drawn earlier never names another row.
QString RowPathLink(quint64 rowId, int imageIndex, const QString &name);
// The row id a path-bar link names; nothing for a link of another form.
std::optional<quint64> RowIdOfPathLink(const QString &link);
