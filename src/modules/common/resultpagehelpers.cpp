/*
 * Gives result pages their question before edits are dropped, a docked find bar, row searches, a
 * filter subtitle and links to rows. The caller keeps the docked pointer and the TResultFindState:
 * DockResultFindBar fills the pointer and ResultFindBarClosed clears it, which holds a page to one
 * bar at a time. RowPathLink writes a row id as the link target, and RowIdOfPathLink reads it
 * back.
 */
#include "modules/common/resultpagehelpers.h"

#include "core/text/stringcollection.h"
#include "shell/framework/applicationframe.h"
#include "shell/pages/framebars.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLatin1Char>
#include <QLayout>
#include <QMessageBox>
#include <QWidget>

std::function<int(QWidget *owner, const QString &question)> &DiscardEditsQuestion()
{
    // The reference leads to one static function, so a replacement answers every later
    // ConfirmDiscardingEdits until it is put back.
    static std::function<int(QWidget *, const QString &)> question = [](QWidget *owner, const QString &text) {
        return int(QMessageBox::question(owner, QStringLiteral("Question"), text,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
    };
    return question;
}

bool ConfirmDiscardingEdits(QWidget *owner, const QString &action)
{
    // Any answer but Yes keeps the edits. The action starts a sentence: "Closing" gives "Closing
    // discards them."
    return DiscardEditsQuestion()(owner, QStringLiteral("There are unsaved changes. ") + action
                                             + QStringLiteral(" discards them.\n\nDiscard the unsaved changes?"))
           == QMessageBox::Yes;
}

void TResultFindState::take(const QString &findText, bool matchCase, bool objectNames)
{
    text = findText;
    caseSensitive = matchCase;
    objectNamesOnly = objectNames;
}

bool TResultFindState::foundIn(const QString &value) const
{
    // An empty text is contained in every value; FindAgainInRows returns before searching with
    // one.
    return value.contains(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool DockResultFindBar(TApplicationFrame *page, QPointer<TFrameFindDialog> &docked, TFrameFindDialog *bar,
                       const TResultFindState &state, TFindBarWholeWords wholeWords)
{
    // The bar already docked only gets the focus; false tells the caller that the new one was not
    // placed.
    if (docked) {
        docked->SetFocus();
        return false;
    }
    docked = bar;
    if (wholeWords == TFindBarWholeWords::fbwHidden) {
        bar->cbWholeWords->hide();
    } else {
        // The whole-words box is reused here, so its check mark stands for objectNamesOnly.
        bar->cbWholeWords->setText(QStringLiteral("Search only Object Names"));
        bar->cbWholeWords->setChecked(state.objectNamesOnly);
    }
    bar->cbCaseSensitive->setChecked(state.caseSensitive);
    bar->cbFind->setEditText(state.text);
    page->ClientWidget()->layout()->addWidget(bar);
    bar->show();
    bar->SetFocus();
    return true;
}

void ResultFindBarClosed(QPointer<TFrameFindDialog> &docked, TFrameFindDialog *bar, QWidget *rows)
{
    // Closing a bar that is not the docked one leaves the pointer alone.
    if (bar == docked)
        docked = nullptr;
    if (rows->isVisible())
        rows->setFocus();
}

bool FindAgainInRows(TApplicationFrame &page, TFrameFindDialog *bar, const TResultFindState &state, bool backwards,
                     const std::function<bool(bool fromEdge)> &search)
{
    if (state.text.isEmpty()) {
        OpenFrameFindDialog(&page);
        return false;
    }
    return BeepOnMiss(state, FindAgainWrapping(page, bar, state.text, backwards, search));
}

bool BeepOnMiss(const TResultFindState &state, bool found)
{
    if (!found && !state.text.isEmpty())
        QApplication::beep();
    return found;
}

qsizetype NextMatchingRow(qsizetype count, qsizetype start, bool forward, const std::function<bool(qsizetype)> &matches)
{
    const qsizetype step = forward ? 1 : -1;
    // The start row itself is not tested and the search does not wrap. With count 5, going forward
    // from -1 tests rows 0 to 4, and going back from 5 tests 4 down to 0.
    for (qsizetype i = start + step; i >= 0 && i < count; i += step)
        if (matches(i))
            return i;
    return -1;
}

QString StatusFilterSubtitle(const QString &items, const QStringList &statuses)
{
    QStringList quoted;
    for (const QString &status : statuses)
        quoted << QLatin1Char('"') + status + QLatin1Char('"');
    return QStringLiteral("Filter set to only show ") + items + QStringLiteral(" with a status of ")
           + quoted.join(QStringLiteral(" or "));
}

QString RowPathLink(quint64 rowId, int imageIndex, const QString &name)
{
    QString link = QStringLiteral("<a href=\"") + QString::number(rowId) + QStringLiteral("\">");
    if (imageIndex >= 0)
        link += QStringLiteral("<img src=\"frmicon://") + QString::number(imageIndex) + QStringLiteral("\">");
    // The name is the only free text in the link, so it alone goes through TextToHTML.
    return link + TextToHTML(name) + QStringLiteral("</a>");
}

std::optional<quint64> RowIdOfPathLink(const QString &link)
{
    // A failed conversion also returns 0, so ok is needed to tell row id 0 from text such as "7a".
    bool ok = false;
    const quint64 id = link.toULongLong(&ok);
    return ok ? std::optional<quint64>(id) : std::nullopt;
}
