#pragma once

#include <QString>

// The key under which the metadata look-ups file a name or title: the text
// case-folded, so that look-ups ignore letter case. Constant names are ASCII and are
// folded without Qt's Unicode tables, many times faster; other texts are folded by Qt.
QString FoldedKey(const QString &text);

// The key of a constant name given in any case: as FoldedKey of the name in upper case
// (the names are filed in upper case), without the upper-case copy for ASCII names.
QString FoldedConstantKey(const QString &name);
