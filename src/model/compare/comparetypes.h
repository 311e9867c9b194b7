#pragma once

#include "core/system/quelvarexception.h"

#include "model/tree/propertytypes.h"

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <exception>
#include <functional>

class TOracleModuleBase;
class TOracleModuleComparerBase;
class TOracleModuleComparerBaseHandler;

// A side of a compare. Called a position in operation names.
enum TOracleModuleComparerObjectType { omotOld, omotNew, omotBase };

// What changed on a node (the own bits) or somewhere below it (the child bits).
enum TOracleModuleComparerChangeType : quint16 {
    mcAdded = 0x0001,
    mcDeleted = 0x0002,
    mcChanged = 0x0004,
    mcPositionChanged = 0x0008,
    mcError = 0x0010,
    mcChildAdded = 0x0020,
    mcChildDeleted = 0x0040,
    mcChildChanged = 0x0080,
    mcChildPositionChanged = 0x0100,
    mcChildError = 0x0200,
};
Q_DECLARE_FLAGS(TOracleModuleComparerChanges, TOracleModuleComparerChangeType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOracleModuleComparerChanges)

// One side's state, for display.
enum TOracleModuleComparerSimpleChangeType { mscNone, mscAdded, mscDeleted, mscChanged };

// What a change notification of the re-compare after an edit reports.
enum TOracleModuleComparerChange { omccAdded, omccDeleted, omccObjectAdded, omccObjectDeleted, omccObjectChanged };

// How the compare page runs a compare; the 3-way modes compare against a base.
enum TOracleModuleComparerMode { mcmFiles2Way, mcmFiles3Way, mcmDirectory2Way, mcmDirectory3Way };

// Which property nodes an object node lists: TOraclePropertyFilterMode, shared with
// the module tree's objects.

// Sender: the handler; cmp: the compare node; obj: the module-tree item concerned, or nullptr.
using TOnOracleModuleComparerChanged =
    std::function<void(TOracleModuleComparerBaseHandler *Sender, TOracleModuleComparerBase *cmp,
                       TOracleModuleBase *obj, TOracleModuleComparerChange changetype)>;

// A refused operation on a compare tree or a compare run.
class OracleModuleComparerException : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// The own bits that describe a side: both sets of a node, one per side.
inline constexpr TOracleModuleComparerChanges OwnChangeBits =
    TOracleModuleComparerChanges(mcAdded | mcDeleted | mcChanged | mcPositionChanged | mcError);
inline constexpr TOracleModuleComparerChanges ChildChangeBits =
    TOracleModuleComparerChanges(mcChildAdded | mcChildDeleted | mcChildChanged | mcChildPositionChanged | mcChildError);
