#pragma once

// Compares of the sample form that render their canvases, and changed copies of it.

#include "model/compare/comparehandler.h"
#include "model/compare/compareloaderadapter.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsconstants.h"

#include <gtest/gtest.h>

#include <memory>

namespace canvaspagestest {

class RenderingCompareLoader : public TOracleModuleCompareLoaderAdapter
{
public:
    RenderingCompareLoader() { Loader().SetExtractCanvases(true); }
};

class RenderingServices : public TOracleModuleCompareServices
{
public:
    std::unique_ptr<TOracleModuleCompareLoader> CreateLoader() override
    {
        return std::make_unique<RenderingCompareLoader>();
    }
};

// A copy of the sample form whose customer name item has the width.
inline void saveWiderCopy(const QString &from, const QString &to, int width)
{
    TFormsAPI api;
    const d2fob form = api.API_LoadModule(from, false, true);
    d2fob item = api.Generic_FindObj(form, QStringLiteral("ORDERS"), D2FFO_BLOCK);
    item = api.Generic_FindObj(item, QStringLiteral("CUSTOMER_NAME"), D2FFO_ITEM);
    ASSERT_NE(item, d2fob(0));
    api.Generic_SetNumProp(item, D2FP_WIDTH, width);
    api.API_SaveModule(form, to, false);
    api.API_DestroyModule(form);
}

} // namespace canvaspagestest
