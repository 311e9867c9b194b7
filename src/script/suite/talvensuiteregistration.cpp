/*
 * Fills a hook with two callbacks, one testing for an installed suite and one creating its module,
 * and registers it for the start page.
 */
#include "script/suite/talvensuiteregistration.h"

#include "script/suite/appmoduletalven.h"
#include "script/suite/talvenscriptsuite.h"
#include "shell/framework/applicationmodule.h"
#include "shell/startpage/newapplicationmodule.h"

void RegisterTalvenScriptSuite()
{
    ::TTalvenSuite hook;
    // The hook type is the global TTalvenSuite, not the script tree talven::TTalvenSuite.
    hook.present = [] { return talven::IsTalvenSuitePresent(); };
    hook.create = [](TApplicationManager *manager) -> TApplicationModule * {
        return TApplicationModule::create<TTalvenApplicationModule>(manager);
    };
    RegisterTalvenSuite(std::move(hook));
}
