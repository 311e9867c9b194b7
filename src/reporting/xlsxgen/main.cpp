// Build tool: writes a workbook template from its readable description.
//   xlsxtemplategen DESCRIPTION.json OUT.xlsx
#include "reporting/xlsx/xlsxworkbook.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <exception>

// Returns 2 for a wrong argument count and 1 when the description cannot be opened or an exception
// comes from parsing, building or saving, so a calling build step can tell failure. The message
// names the input even when writing the output failed.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xlsxtemplategen DESCRIPTION.json OUT.xlsx\n");
        return 2;
    }
    try {
        QFile in(QString::fromLocal8Bit(argv[1]));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        const TJson description = TJson::parse(in.readAll().toStdString());
        TXlsxWorkbook::FromDescription(description)->Save(QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
