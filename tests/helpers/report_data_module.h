#pragma once

// A reportable module whose report data and kind are given: the report tests
// and the report_export helper export through it.

#include "shell/framework/applicationmodulereportable.h"

#include <utility>

class TReportDataModule : public TApplicationModuleReportable
{
public:
    TReportDataModule(TApplicationManager *owner, TJson data, TTemplateType kind)
        : TApplicationModuleReportable(owner), m_data(std::move(data)), m_kind(kind)
    {
    }

    TJson GetReportData() override { return m_data; }
    TTemplateType GetTemplateType() const override { return m_kind; }

private:
    TJson m_data;
    TTemplateType m_kind;
};
