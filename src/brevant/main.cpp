// The console converter: converts one Forms module file between its binary and
// its text form in a process of its own, and reports the outcome by exit code.
//
//   brevant VERSION-CODE MODULE-FILE
#include "brevant/brevantmain.h"

#include "core/startup/startuporder.h"
#include "core/system/heapsettings.h"
#include "oracleapi/install/formsapidetecter.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    ConfigureHeap();
    QCoreApplication app(argc, argv);
    const StartupOrder startup;
    // The platform-mismatch line of the installation scan names this program.
    FormsAPIDetecter().SetProductName(QStringLiteral("Torvane"));
    return BrevantMain(QCoreApplication::arguments().mid(1));
}
