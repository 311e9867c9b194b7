#pragma once

#include "../api/standin_fixture.h"
#include "oracleapi/api/formsapi.h"

#include <QString>

#include <memory>

namespace objectsfixture {

// The sample application of one Forms version, copied into the test's folder and
// opened through one TFormsAPI object.
class FormsObjectsTest : public standinfixture::StandinTest
{
protected:
    void TearDown() override;

    // "API-00<status> : <label>", the second line of a failed call's message.
    static QString statusLine(int status);

    // Activates the version's home, copies its samples and creates the API object.
    void open(const QString &version = QStringLiteral("12c"));
    // Loads a copied sample module.
    d2fob load(const QString &name);
    // A named object below a parent, found through the library; fails the test when absent.
    d2fob find(d2fob parent, const QString &name, int type);
    // The item of a block of a form.
    d2fob item(d2fob form, const QString &block, const QString &name);

    std::unique_ptr<TFormsAPI> m_api;
};

} // namespace objectsfixture
