// Feeds arbitrary text to the REX reader of a report, alone or behind a valid
// report block, then reads every property of every object, walks names, paths
// and lists, and writes, creates and deletes objects. Any input may be refused
// with an exception; none may crash, hang or leave a position outside the text.
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/reports/reportsapi.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace fuzzrexreader {

bool loadMetadata()
{
    const QString data = QStringLiteral(QUELVAR_FUZZ_SOURCE_DIR "/../data/reports12c.xml");
    LoadReportsMetadataFile(data);
    return true;
}

template <typename Call>
void attempt(Call call)
{
    try {
        call();
    } catch (const std::exception &) {
        // Refusing is fine; only crashes and hangs count.
    }
}

void checkPositions(const TReportsAPI &report)
{
    for (const auto &object : report.RepObjects())
        if (object.position > report.Rexsource().size() + 1)
            __builtin_trap();
}

} // namespace fuzzrexreader

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzzrexreader;
    static const bool ready = loadMetadata();
    (void)ready;
    if (size == 0)
        return 0;
    QString text = QString::fromLatin1(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    // Most inputs go behind a report block, so that the scan gets past its start.
    if (data[0] % 4 != 0)
        text.prepend(QStringLiteral("DEFINE  SRW2_REPORT\r\n   ITEMID = 0\r\n   NAME = <<\"R\">>\r\n"
                                    "   NEXT_ITEMID = 100\r\nEND\r\n\r\n"));
    TReportsAPI report(nullptr);
    try {
        report.LoadRexText(text, QStringLiteral("/fuzz/report.rdf"));
    } catch (const std::exception &) {
        return 0;
    }
    checkPositions(report);
    const TReportsHandle module = report.IndexBase();
    std::vector<TReportsHandle> handles;
    attempt([&] {
        for (const auto &entry : ReportsAllObjects(module, true))
            handles.push_back(TReportsHandle(entry.second));
    });
    for (TReportsHandle handle : handles) {
        for (qint32 property = 0; property <= D2RP_MAX; ++property) {
            if (!ReportsHasProperty(handle, property))
                continue;
            attempt([&] { ReportsGetValue(handle, property, true); });
        }
        attempt([&] { ReportsObjectPath(handle, true, true); });
        attempt([&] { ReportsAllObjects(handle, false); });
    }
    attempt([&] { ReportsSourceObjects(module, true); });
    attempt([&] { ReportsUserParameters(module, true); });
    // Writes: a name, a number, a copied display tag, a new object, a deletion.
    const int mode = data[0] / 4;
    for (TReportsHandle handle : handles) {
        attempt([&] { report.SetTextProp(handle, D2RP_NAME, QStringLiteral("N\r\n<<\"x\">>")); });
        attempt([&] { report.SetNumProp(handle, D2RP_WIDTH, mode - 30); });
        attempt([&] { report.SetNumProp(handle, D2RP_X_POS, -2147483647 + mode); });
        attempt([&] { report.CloneDisplayTag(handle); });
        checkPositions(report);
    }
    attempt([&] { report.CreateObject(module, QString(), D2RRO_FIELD); });
    for (TReportsHandle handle : handles)
        if (mode % 2 == 0)
            attempt([&] { report.DeleteObject(handle); });
    checkPositions(report);
    for (TReportsHandle handle : handles)
        attempt([&] { ReportsGetValue(handle, D2RP_NAME, false); });
    return 0;
}
