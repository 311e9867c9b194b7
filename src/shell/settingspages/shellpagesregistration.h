#pragma once

// Makes the settings, the API selector, the about page and the update page
// known to the main windows and the start page, which enable their entries
// once the program registers them.
void RegisterShellPages();
