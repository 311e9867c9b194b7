#pragma once

// What every page with a find bar shares: a backward find from the first hit
// wraps once to the last hit, and the bar says so.

#include "shell/framework/applicationframe.h"
#include "shell/pages/framebars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QString>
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

} // namespace findbartest
