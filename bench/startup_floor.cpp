// The floor of the start-up benchmark (startup_vs_floor.sh): a program that links the
// libraries the GUI program links and exits at once. It pays what loading and
// relocating those libraries costs, which every start of the GUI program pays too.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDBusConnection>
#include <QNetworkAccessManager>
#include <QPrinter>
#include <QSqlDatabase>

#include <gif_lib.h>
#include <pugixml.hpp>
#include <unicode/uversion.h>
#include <zip.h>
#include <zlib.h>

int main(int argc, char **argv)
{
    // Never true: the calls only keep the linker from dropping a library the program
    // does not use.
    if (argc > 1000) {
        QApplication app(argc, argv);
        QPrinter printer;
        QsciScintilla editor;
        QNetworkAccessManager network;
        pugi::xml_document document;
        UVersionInfo version;
        u_getVersion(version);
        int error = 0;
        zip_close(zip_open(argv[0], 0, &error));
        DGifCloseFile(DGifOpenFileName(argv[0], &error), &error);
        return int(QDBusConnection::sessionBus().isConnected()) + int(QSqlDatabase::drivers().size())
            + int(zlibVersion()[0]) + int(document.empty());
    }
    return 0;
}
