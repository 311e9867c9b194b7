#pragma once

// A property's state against its inherited or default value.
enum TOraclePropertyChangeType { opctDefault, opctChanged, opctInherited, opctChangeInherited };

// Whether an object's properties may be edited now, after a reload, or not at all.
enum TOraclePropertyCanEdit { opcYes, opcNeedsReload, opcNo };

// Which properties an object's filtered list holds.
enum TOraclePropertyFilterMode { efmAll, efmChangedPropsOnly, efmObjectsOnly };

enum TOracleModulePropertyDataType { odtUnknown, odtObject, odtBoolean, odtNumber, odtText, odtDate };

// The objects a link property may name.
enum TOraclePropertyValueListType {
    opvBlocks,
    opvCanvases,
    opvLOVs,
    opvRecordGroups,
    opvBlockItems,
    opvMenues,
    opvTabPages,
    opvVisualAttributes,
    opvEditors,
    opvWindows,
};
