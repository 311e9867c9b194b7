/*
 * Shared steps for tests that work on Forms objects: open() must run first, since load() and the
 * lookups go through the API object it creates. Handles come back as plain values, and a zero one
 * is recorded as a test failure without stopping the test.
 */
#include "objects_fixture.h"

#include "oracleapi/metadata/formsmetadata.h"

namespace objectsfixture {

QString FormsObjectsTest::statusLine(int status)
{
    // The number is not padded: status 1 gives "API-001", status 12 gives "API-0012".
    return QStringLiteral("API-00%1 : %2").arg(status).arg(FormsErrorTable.at(size_t(status)).text);
}

void FormsObjectsTest::TearDown()
{
    // Without this reset the API object would outlive the base teardown, until the fixture itself
    // is destroyed.
    m_api.reset();
    StandinTest::TearDown();
}

void FormsObjectsTest::open(const QString &version)
{
    activate(version);
    copySamples(version);
    m_api = std::make_unique<TFormsAPI>();
}

d2fob FormsObjectsTest::load(const QString &name)
{
    // EXPECT_NE does not end the test, so a failed load still returns 0 to the caller.
    const d2fob module = m_api->API_LoadModule(m_work.file(name), false, false);
    EXPECT_NE(module, 0u) << name.toStdString();
    return module;
}

d2fob FormsObjectsTest::find(d2fob parent, const QString &name, int type)
{
    const d2fob found = m_api->Generic_FindObj(parent, name, type);
    EXPECT_NE(found, 0u) << name.toStdString();
    return found;
}

d2fob FormsObjectsTest::item(d2fob form, const QString &block, const QString &name)
{
    // A missing block is reported by the inner find, whose 0 then becomes the parent of the item
    // lookup.
    return find(find(form, block, D2FFO_BLOCK), name, D2FFO_ITEM);
}

} // namespace objectsfixture
