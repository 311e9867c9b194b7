/*
 * Ties four shell module classes to their kinds, so that code holding only a TShellModuleKind can
 * find, create or show such a module without knowing its class. One template builds the same three
 * functions for each class, and only the call that brings a living module forward is passed in.
 * The start page reads these entries while it is being built, so registration has to come first
 * for its menu entries to be enabled.
 */
#include "shell/settingspages/shellpagesregistration.h"

#include "shell/apiselector/apiselector.h"
#include "shell/framework/applicationmanager.h"
#include "shell/mainwindow/shellmodules.h"
#include "shell/settingspages/settingsmodule.h"
#include "shell/update/updatemodules.h"

#include <functional>
#include <utility>

namespace shellpagesparts {

// The kind's living module, a new one, and how a living one comes forward.
template<typename Module>
TShellModuleClass moduleClass(std::function<void(Module *module)> show)
{
    TShellModuleClass result;
    result.find = [](TApplicationManager *manager) -> TApplicationModule * {
        return manager->ContainsModuleClass<Module>();
    };
    result.create = [](TApplicationManager *manager) -> TApplicationModule * {
        return TApplicationModule::create<Module>(manager);
    };
    // The registry hands over the base class, so the cast recovers the real one; a module of
    // another class, or null, is ignored.
    result.show = [show = std::move(show)](TApplicationModule *module) {
        if (auto *typed = dynamic_cast<Module *>(module))
            show(typed);
    };
    return result;
}

} // namespace shellpagesparts

void RegisterShellPages()
{
    using shellpagesparts::moduleClass;
    RegisterShellModule(TShellModuleKind::Settings,
                        moduleClass<TSettingsApplicationModule>([](TSettingsApplicationModule *m) { m->Show(); }));
    RegisterShellModule(TShellModuleKind::SelectAPI,
                        moduleClass<TAPISelectorApplicationModule>([](TAPISelectorApplicationModule *m) { m->Show(); }));
    RegisterShellModule(TShellModuleKind::About,
                        moduleClass<TAboutApplicationModule>([](TAboutApplicationModule *m) { m->ShowAbout(); }));
    RegisterShellModule(TShellModuleKind::Update, moduleClass<TUpdateApplicationModule>(
                                                      [](TUpdateApplicationModule *m) { m->ShowUpdate(nullptr); }));
}
