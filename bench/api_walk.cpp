// The floor of every module-level benchmark: what any engine that reads modules
// through the Forms API library must pay. Loads each module through the library and
// reads every property of every object (its value and whether it is default) through
// the entry points, with no model and no tree, then frees the module.
//
//   api_walk --home HOME [--runs RUNS] PATH...
//       PATH is a module file or a folder, whose *.fmb files are walked in name order.
//       Walks every module RUNS times (3 by default) and prints the module, object and
//       property counts and the best time of one walk over all of them in ms.
//
// Each object type's property list is asked once (the library answers HasProp by the
// object's type) and walked for every object of the type. HOME is a simulated Oracle
// home (build/<preset>/standin/homes/<version>); the metadata files (data/*.xml) must
// lie beside the program; the registry store goes to a temporary folder so that the
// run leaves the user's settings alone.
#include "benchprocess.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace apiwalk {

struct Counts
{
    long long objects = 0;
    long long properties = 0;
};

class Walker
{
public:
    explicit Walker(TFormsAPI &api) : m_api(api) {}

    void walk(d2fob handle, Counts &counts)
    {
        ++counts.objects;
        for (const qint32 pnum : propertiesOf(handle)) {
            ++counts.properties;
            m_api.Generic_IspropDefault(handle, pnum);
            const TFORMSAPI_PROPNAMEEntry &row = FormsPropertyTable[size_t(pnum)];
            if (row.datatype == D2FP_TYP_BOOLEAN) {
                m_api.Generic_GetBoolProp(handle, pnum);
            } else if (row.datatype == D2FP_TYP_NUMBER) {
                m_api.Generic_GetNumProp(handle, pnum);
            } else if (row.datatype == D2FP_TYP_TEXT) {
                m_api.Generic_GetTextProp(handle, pnum);
            } else if (row.datatype == D2FP_TYP_OBJECT) {
                const d2fob ref = m_api.Generic_GetObjProp(handle, pnum);
                // A list this object owns: walk its objects along their next links.
                if (row.multiobj && ref != 0 && m_api.Generic_GetObjProp(ref, D2FP_OWNER) == handle)
                    for (d2fob current = ref; current != 0; current = m_api.Generic_GetObjProp(current, d2fp_next))
                        walk(current, counts);
            }
        }
    }

private:
    const std::vector<qint32> &propertiesOf(d2fob handle)
    {
        const int type = m_api.Generic_QueryType(handle);
        auto found = m_lists.find(type);
        if (found != m_lists.end())
            return found->second;
        std::vector<qint32> &numbers = m_lists[type];
        const int last = std::min(D2FP_MAX, FormsPropertyRows - 1);
        for (qint32 pnum = 1; pnum <= last; ++pnum)
            if (m_api.Generic_HasProp(handle, pnum))
                numbers.push_back(pnum);
        return numbers;
    }

    TFormsAPI &m_api;
    std::map<int, std::vector<qint32>> m_lists;
};

QStringList modulesOf(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir()) {
            for (const QString &name : QDir(path).entryList({QStringLiteral("*.fmb")}, QDir::Files, QDir::Name))
                files << path + QLatin1Char('/') + name;
        } else {
            files << path;
        }
    }
    return files;
}

int run(const QStringList &files, int runs)
{
    TFormsAPI api;
    Walker walker(api);
    Counts counts;
    double best = -1;
    for (int r = 0; r < runs; ++r) {
        counts = Counts();
        QElapsedTimer timer;
        timer.start();
        for (const QString &file : files) {
            const d2fob module = api.API_LoadModule(file, false, false);
            walker.walk(module, counts);
            api.API_DestroyModule(module);
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (best < 0 || ms < best)
            best = ms;
    }
    std::printf("%lld %lld %lld %.3f\n", static_cast<long long>(files.size()), counts.objects, counts.properties,
                best);
    return 0;
}

} // namespace apiwalk

int main(int argc, char **argv)
{
    BenchProcess process(argc, argv);

    QString home;
    int runs = 3;
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--home") && i + 1 < argc)
            home = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            paths << QString::fromLocal8Bit(argv[i]);
    }
    if (home.isEmpty() || paths.isEmpty()) {
        std::fprintf(stderr, "usage: api_walk --home HOME [--runs RUNS] PATH...\n");
        return 2;
    }
    try {
        ActivateFormsAPIByHome(home);
        return apiwalk::run(apiwalk::modulesOf(paths), runs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "api_walk: %s\n", e.what());
        return 3;
    }
}
