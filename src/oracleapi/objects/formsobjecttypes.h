#pragma once

#include "oracleapi/abi/d2f_abi.h"

#include <QList>
#include <QString>

// How a property of an object stands towards its default and its subclassing source.
enum TPropertyStatus {
    ppsDefault = 0,
    ppsChanged = 1,
    ppsInherited = 2,
    ppsChangeInherited = 3,
};

// The kinds of block items; the item-type numbers of each Forms version map onto them.
enum TOracleBlockItemType {
    ittyBeanArea,
    ittyCheckbox,
    ittyDisplayItem,
    ittyTree,
    ittyImage,
    ittyListItem,
    ittyButton,
    ittyRadioGroup,
    ittyTextItem,
    ittyUserArea,
    ittyOCXControl,
    ittyChartArea,
    ittyOLEContainer,
    ittySound,
    ittyVBXControl,
    ittyUnknown,
};

// One entry of an object walk: a path, a name or an empty text, and the object.
struct TFormsObjectEntry
{
    QString text;
    d2fob object = 0;

    bool operator==(const TFormsObjectEntry &) const = default;
};

// The objects a walk met, in the order it met them. The caller owns the list.
using TFormsObjectList = QList<TFormsObjectEntry>;
