// Build tool: writes the object-type pictures that HTML reports show.
//   htmlpicturegen FOLDER
#include "shared_resources/objectpictures.h"

#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: htmlpicturegen FOLDER\n");
        return 2;
    }
    try {
        WriteObjectTypePictures(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
