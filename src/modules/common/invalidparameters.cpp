/*
 * Joins all problems into one CR LF separated text, so the page shows a single message however
 * many there are.
 */
#include "modules/common/invalidparameters.h"

#include "shell/framework/applicationframe.h"

void ShowInvalidParameters(TApplicationFrame *page, const QStringList &problems)
{
    QStringList lines;
    for (const QString &problem : problems)
        lines << QStringLiteral("\u25B8 ") + problem;
    page->ShowFrameMessage(fmtInvParam, QStringLiteral("One or more invalid parameters:"),
                           lines.join(QStringLiteral("\r\n")), 0);
}
