#pragma once

#include "script/runtime/scriptfunctionsunit.h"

#include <QVariant>

// The sixteenth library, "Variants": the variant type codes, Null and
// Unassigned, variant arrays and conversions. A variant array is a list of
// variants indexed from 0; a nested list makes a further dimension.
class TScriptFunctions_Variants : public TScriptFunctionsUnit
{
public:
    using TScriptFunctionsUnit::TScriptFunctionsUnit;
    void Init() override;
};

// Source converted to the variant type code; raises EVariantTypeCastError
// when it cannot be.
QVariant VariantCast(const QVariant &source, qint64 varType);
