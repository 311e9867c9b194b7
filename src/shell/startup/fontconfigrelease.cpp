#include "shell/startup/fontconfigrelease.h"

#include <fontconfig/fontconfig.h>

void ReleaseFontConfiguration()
{
    FcConfig *empty = FcConfigCreate();
    if (!empty)
        return;
    // Making it current takes a reference of its own and frees the configuration that
    // was current; ours goes, so that the platform's teardown frees the empty one.
    FcConfigSetCurrent(empty);
    FcConfigDestroy(empty);
}
