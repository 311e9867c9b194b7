#pragma once

#include "core/system/quelvarexception.h"

#include <QByteArray>
#include <QString>

#include <exception>

// What a power search looks for.
enum TPowerSearchMode : int {
    psSimpleSearch = 0,   // literal text with the wildcards "*" and "?"
    psMultiSearch = 1,    // several such texts, one per line, any of which may match
    psAdvancedSearch = 2, // a regular expression as typed
    psSearchReplace = 3,  // literal text replaced by another text, changed modules saved
    psPropertySearch = 4, // property criteria
};

// The result filter of the search result page.
enum TPowerSearchFilterMode { psfAll, psfFound, psfNotFound, psfWarning, psfError };

// What happened to a searched file or to an element of its result tree.
enum TPowerSearchSignalEventType {
    pseChanged,
    pseCompleted,
    pseReseted,
    pseDeleted,
    pseItemChanged,
    pseItemAdded,
    pseItemDeleted,
    pseItemReset,
};

enum TPowerSearchItemState : int { pisNone, pisProcessing, pisWarning, pisSuccess, pisError };

// A refused operation of the power search: a bad criterion, a damaged criteria
// file, a replace target that would overwrite searched files.
class PowerSearchException : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};
