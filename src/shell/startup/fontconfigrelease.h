#pragma once

// Called as the application object ends, before its platform integration goes.
// The platform's font database frees the font library's current configuration as it
// is destroyed, and the library builds that configuration first when none exists: a
// run that never drew text (a usage text, a report) would read every font
// configuration file of the system only to free it again. An empty configuration is
// made current instead; the one a run did use is freed at once, as the platform
// would have freed it.
void ReleaseFontConfiguration();
