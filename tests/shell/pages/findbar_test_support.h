#pragma once

// What every page with a find bar shares: a backward find from the first hit
// wraps once to the last hit, and the bar says so; F3 and Shift+F3 without
// the bar do the same and say so in a panel of the page.

#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationframemessage.h"
#include "shell/pages/framebars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace findbartest {

// Finds text from the start with a new find bar of page, then backwards from
// that first hit: the bar says "Continued from the end", the current row (as
// currentRow names it) has moved, and no hit follows it. objectNamesOnly sets
// the bar's whole-words box.
inline void expectBackwardFindWrapsToTheLastHit(TApplicationFrame *page, const QString &text, bool objectNamesOnly,
                                                const std::function<QString()> &currentRow)
{
    const QPointer<TFrameFindDialog> bar = OpenFrameFindDialog(page);
    ASSERT_FALSE(bar.isNull());
    bar->cbFind->setEditText(text);
    bar->cbCaseSensitive->setChecked(false);
    bar->cbWholeWords->setChecked(objectNamesOnly);
    bar->btnFindFromStart->click();
    ASSERT_FALSE(bar.isNull());
    ASSERT_FALSE(bar->NotFound()) << text.toStdString();
    const QString first = currentRow();
    bar->btnFindPrevious->click();
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(bar->lblStatus->text(), QStringLiteral("Continued from the end")) << first.toStdString();
    const QString last = currentRow();
    EXPECT_NE(last, first);
    // The wrap stopped on the last hit: nothing lies after it.
    auto *find = dynamic_cast<IApplicationFrameExtensionFind *>(page);
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->FindNextText(text, false, objectNamesOnly, bar)) << last.toStdString();
    EXPECT_EQ(currentRow(), last);
    bar->Close();
}

// F3 and Shift+F3 of page without a find bar, after a find of text from the
// start (which must have two hits at least): each step is one key from where
// the last left the current row (as currentRow names it), and the page's
// panels afterwards hold the one title of the step. A wrap goes on from the
// other end and says so; a miss keeps the row and says so.
inline void expectFindAgainWithoutTheBarWrapsAndTellsAMiss(TApplicationFrame *page, const QString &text,
                                                           bool objectNamesOnly,
                                                           const std::function<QString()> &currentRow)
{
    auto *find = dynamic_cast<IApplicationFrameExtensionFind *>(page);
    ASSERT_NE(find, nullptr);
    const auto panelTitles = [page] {
        QStringList titles;
        for (const TApplicationFrameMessage *panel : page->messagePanels())
            titles << panel->Title();
        return titles;
    };
    ASSERT_TRUE(find->FindFromStart(text, false, objectNamesOnly, nullptr)) << text.toStdString();
    const QString first = currentRow();
    enum class Row { first, moved, same };
    const struct
    {
        const char *name;
        const char *findBefore; // a find from the start of this text first, when given
        bool backwards;
        const char *title;
        Row row;
    } steps[] = {
        {"Shift+F3 on the first hit wraps to the last", nullptr, true, "Continued from the end", Row::moved},
        {"F3 on the last hit wraps to the first", nullptr, false, "Continued from the start", Row::first},
        {"F3 on a text found nowhere", "no such text anywhere", false, "Not found", Row::same},
        {"Shift+F3 on a text found nowhere", nullptr, true, "Not found", Row::same},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.findBefore)
            find->FindFromStart(QString::fromLatin1(step.findBefore), false, objectNamesOnly, nullptr);
        const QString before = currentRow();
        page->ClearMessages();
        if (step.backwards)
            find->FindPrevious();
        else
            find->FindNext();
        EXPECT_EQ(panelTitles(), QStringList{QString::fromLatin1(step.title)});
        switch (step.row) {
        case Row::first:
            EXPECT_EQ(currentRow(), first);
            break;
        case Row::moved:
            EXPECT_NE(currentRow(), before);
            break;
        case Row::same:
            EXPECT_EQ(currentRow(), before);
            break;
        }
    }
    page->ClearMessages();
}

} // namespace findbartest
