// The module's Forms API object on the simulated 12c home.
#include "../oracle/oraclelibrary_test_support.h"

#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <memory>

using runtimetest::ScriptModuleTest;

namespace formsapitest {

// Activates the simulated 12c home and puts the process's installation back afterwards.
class ScriptModuleAPITest : public ScriptModuleTest
{
protected:
    void SetUp() override
    {
        ScriptModuleTest::SetUp();
        ActivateFormsAPIByHome(QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/12c"));
    }

private:
    // Built together with the fixture, before SetUp runs, so it holds the installation as it was
    // before the 12c home is activated.
    oraclelibtest::SavedInstallation m_saved;
};

} // namespace formsapitest

using formsapitest::ScriptModuleAPITest;

TEST_F(ScriptModuleAPITest, FlushAPIRenewsTheObjectOnlyWhileItIsTheOnlyOne)
{
    EXPECT_FALSE(m_module->APICreated());
    TFormsAPI *api = m_module->GetAPI();
    EXPECT_EQ(m_module->GetAPI(), api);
    EXPECT_EQ(FormsAPIInstanceCount.load(), 1);
    // Set to a value that can be recognised later: after the flush the renewed object must still
    // report it, so the setting has to be carried over from the old one.
    api->SetIgnoreMissingReferences(true);

    FormsAPILogClear();
    m_module->FlushAPI();
    EXPECT_TRUE(FormsAPILog().contains(QStringLiteral("creating TFormsAPI object"))) << FormsAPILog().toStdString();
    EXPECT_EQ(FormsAPIInstanceCount.load(), 1);
    EXPECT_TRUE(m_module->GetAPI()->IgnoreMissingReferences());

    {
        // This second object raises the count to 2. FlushAPI must then do nothing, which the empty
        // log and the unchanged count show.
        const auto other = std::make_unique<TFormsAPI>();
        FormsAPILogClear();
        m_module->FlushAPI();
        EXPECT_EQ(FormsAPILog(), QString());
        EXPECT_EQ(FormsAPIInstanceCount.load(), 2);
    }
    // The other object has left its scope, so disposing the module takes the count from 1 to 0.
    m_module->dispose();
    EXPECT_EQ(FormsAPIInstanceCount.load(), 0);
}
