#pragma once

#include <functional>

class QString;
class TApplicationFrame;
class TApplicationManager;
class TApplicationModule;

// The small modules of the shell that the main windows and the start page open:
// the settings, the API selector, the about page and the update page. Each kind
// is registered by the code that builds its module; until then the entries that
// open it are disabled.
enum class TShellModuleKind { Settings, SelectAPI, About, Update };

struct TShellModuleClass
{
    // The living module of the kind that the manager lists, else nullptr.
    std::function<TApplicationModule *(TApplicationManager *manager)> find;
    // A new module of the kind, owned by the manager.
    std::function<TApplicationModule *(TApplicationManager *manager)> create;
    // Brings a living module forward: the about module's ShowAbout, the update
    // module's ShowUpdate(nullptr), the others' Show.
    std::function<void(TApplicationModule *module)> show;
};

void RegisterShellModule(TShellModuleKind kind, TShellModuleClass moduleClass);
// nullptr while no module of the kind is registered.
const TShellModuleClass *ShellModule(TShellModuleKind kind);

// Runs work that opens or changes pages from a click, a key or a drop: a raise
// must not cross Qt's event loop, so it becomes an error panel on the page (a
// message box without one) and the page stays as it was.
void RunGuarded(TApplicationFrame *page, const std::function<void()> &work);

// A new module of a command of the command table (made by the command's
// factory), disposed of again when starting it raises. Raises SystemException
// "<WORD> is not available in this build" when the build has no module for it.
TApplicationModule *CreateCommandModule(TApplicationManager *manager, int command);
// The same for a registered small module; raises when the kind is not registered.
TApplicationModule *CreateShellModule(TApplicationManager *manager, TShellModuleKind kind);
// Starts a new module: start(module) opens its first page; a raise disposes of
// the module before it goes on.
void StartNewModule(TApplicationModule *module, const std::function<void(TApplicationModule *)> &start);
// Starts a new module with its first page in the place of frame (released), or
// in a new tab without one; a raise disposes of the module before it goes on.
void StartNewModuleInPlaceOf(TApplicationModule *module, TApplicationFrame *frame);
