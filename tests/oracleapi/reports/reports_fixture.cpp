/*
 * Gives the report tests their REX texts and a fixture that opens reports straight from such a
 * text. Both text builders pass through toCrLf, so the reader meets CR LF line ends whatever the
 * source used. Open reports are held process-wide, so TearDown frees them before the base class
 * tears down.
 */
#include "reports_fixture.h"

#include "oracleapi/metadata/reportsmetadata.h"

#include <QFile>

namespace reportsfixture {

QString toCrLf(QString text)
{
    // Folding CR LF to LF first keeps an existing CR LF from becoming CR CR LF in the next step.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

QString sampleRex()
{
    QFile file(QStringLiteral(QUELVAR_SOURCE_DIR "/standin/samples/emp_report.rex"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = toCrLf(QString::fromUtf8(file.readAll()));
    while (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text + QStringLiteral("\r\n\r\n");
}

QString rexOf(const QStringList &blocks, int nextItemId)
{
    QString text = QStringLiteral("DEFINE  SRW2_REPORT\n   ITEMID = 0\n   NAME = 1\n     <<\"R\">>\n"
                                  "   NEXT_ITEMID = %1\nEND\n\n")
                       .arg(nextItemId);
    for (const QString &block : blocks)
        text += block.trimmed() + QStringLiteral("\n\n");
    return toCrLf(text);
}

void ReportsTest::SetUp()
{
    StandinTest::SetUp();
    activate(QStringLiteral("12c"));
}

void ReportsTest::TearDown()
{
    FreeAllReports();
    StandinTest::TearDown();
}

std::unique_ptr<TReportsAPI> ReportsTest::open(const QString &rex, const QString &name)
{
    auto report = std::make_unique<TReportsAPI>(nullptr);
    report->LoadRexText(rex, name);
    return report;
}

TReportsHandle ReportsTest::objectNamed(TReportsAPI &report, const char *kind, const QString &name)
{
    const qint32 type = ReportsObjectTypeNumber(QString::fromLatin1(kind));
    for (const auto &entry : ReportsAllObjects(report.IndexBase(), false)) {
        const TReportsHandle handle = TReportsHandle(entry.second);
        if (report.ObjectType(handle) != type)
            continue;
        // Some kinds have no readable name and throw here; the search has to go on past them.
        try {
            if (report.GetTextProp(handle, D2RP_NAME) == name)
                return handle;
        } catch (const std::exception &) {
        }
    }
    ADD_FAILURE() << "no " << kind << " " << name.toStdString();
    return 0;
}

} // namespace reportsfixture
