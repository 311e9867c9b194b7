#pragma once

#include <QStringList>

class TApplicationFrame;

// Shows a page's refused parameters in its one invalid-parameter panel:
// "One or more invalid parameters:" and a "▸ " line per problem.
void ShowInvalidParameters(TApplicationFrame *page, const QStringList &problems);
