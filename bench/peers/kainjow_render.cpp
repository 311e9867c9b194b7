// The peer of bench_reports --render: renders the same report with the kainjow
// Mustache library (benchmark only).
//   kainjow_render DIR [RUNS]   reads DIR/report.mustache, DIR/hit.mustache and
//                               DIR/data.json, writes DIR/peer.html, prints the best ms
#include <kainjow/mustache.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using kainjow::mustache::data;

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps line ends as
// they are in the file, so the templates reach the library byte for byte.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The library knows strings, lists, objects and booleans: numbers become their JSON text.
data toData(const nlohmann::ordered_json &j)
{
    switch (j.type()) {
    case nlohmann::ordered_json::value_t::object: {
        data d = data::type::object;
        for (auto it = j.begin(); it != j.end(); ++it) {
            // A null member is left out of the object. Passed on, it would reach the default case
            // and become the text "null", as a null inside a list does.
            if (!it.value().is_null())
                d.set(it.key(), toData(it.value()));
        }
        return d;
    }
    case nlohmann::ordered_json::value_t::array: {
        data d = data::type::list;
        for (const auto &e : j)
            d.push_back(toData(e));
        return d;
    }
    case nlohmann::ordered_json::value_t::string:
        return data(j.get<std::string>());
    case nlohmann::ordered_json::value_t::boolean:
        return j.get<bool>() ? data(data::type::bool_true) : data(data::type::bool_false);
    default:
        // The number 12 becomes the string "12".
        return data(j.dump());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kainjow_render DIR [RUNS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int runs = argc >= 3 ? std::atoi(argv[2]) : 3;
    const std::string hitText = readFile(dir + "/hit.mustache");
    kainjow::mustache::mustache report(readFile(dir + "/report.mustache"));
    data context = toData(nlohmann::ordered_json::parse(readFile(dir + "/data.json")));
    // render fetches the partial through this lambda, which holds hitText by reference, so hitText
    // must outlive every render that uses context.
    context.set("hit", kainjow::mustache::partial([&hitText]() { return hitText; }));
    std::string out;
    // -1 means that no run has been timed, so the first run sets best whatever it took.
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        // The clock covers render alone: reading the files, parsing the JSON and building the
        // report template came before the loop.
        const auto start = std::chrono::steady_clock::now();
        out = report.render(context);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || ms < best)
            best = ms;
    }
    // Checked before the output is opened, so a template error leaves an earlier peer.html as it
    // was.
    if (!report.is_valid()) {
        std::fprintf(stderr, "%s\n", report.error_message().c_str());
        return 1;
    }
    std::ofstream(dir + "/peer.html", std::ios::binary) << out;
    std::printf("%.3f\n", best);
    return 0;
}
