#pragma once

#include "../api/standin_fixture.h"

#include "oracleapi/reports/reportsapi.h"

#include <QString>

namespace reportsfixture {

// The sample report's REX text as the converter writes it (CR LF line ends).
QString sampleRex();
// A REX text of the given blocks behind a report block whose item counter is
// nextItemId; blocks are given with LF line ends and joined as the converter does.
QString rexOf(const QStringList &blocks, int nextItemId = 100);

// The simulated 12c home active, with its Reports metadata.
class ReportsTest : public standinfixture::StandinTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A report read from a REX text (no converter run); the test owns it.
    std::unique_ptr<TReportsAPI> open(const QString &rex, const QString &name = QStringLiteral("/x/emp_report.rdf"));
    // The handle of an object by kind constant and name, searched in the whole report.
    TReportsHandle objectNamed(TReportsAPI &report, const char *kind, const QString &name);
};

} // namespace reportsfixture
