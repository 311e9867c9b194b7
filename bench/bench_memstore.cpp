// Loads a CSV file into the in-memory table, sorts it on one column as text
// and saves it again, in one run, and prints the time of the three steps.
//
// Usage: bench_memstore IN.csv OUT.csv COLUMN
#include "core/text/stringcollection.h"
#include "script/runtime/memstore/memstore.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_memstore IN.csv OUT.csv COLUMN\n");
        return 2;
    }
    InitStringCollection();
    int status = 0;
    try {
        TMemStore table;
        QElapsedTimer timer;
        timer.start();
        table.LoadFromFile(QString::fromLocal8Bit(argv[1]));
        table.SortRows(QString::fromLocal8Bit(argv[3]), stString, sdAscending);
        table.SaveToFile(QString::fromLocal8Bit(argv[2]));
        std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e6);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    DoneStringCollection();
    return status;
}
