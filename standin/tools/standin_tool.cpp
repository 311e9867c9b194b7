// The tools of a simulated Oracle home in one program, which acts by the name it
// is started under (bin/frmcmp, bin/rwconverter, ...) or, as "standin_tool",
// by its first argument:
// - Forms compiler (f50gen32, ifcmp60, ifcmp90, frmcmp): keyword arguments
//   MODULE=, USERID=, LOGON=NO, BATCH=, OUTPUT_FILE=, MODULE_TYPE=FORM|MENU|LIBRARY,
//   SCRIPT=YES (binary to text), PARSE=YES (text to binary), otherwise generation
//   of the executable; compile errors go to the module's ".err" file.
// - XML conversion (iff2xml90, frmf2xml: module to XML "name_ext.xml";
//   ifxml2f90, frmxml2f: XML to module), with OVERWRITE=YES|NO and the file.
// - Reports converter (r30con32, rwcon60, rwconverter): stype=, source=, dtype=,
//   dest=, userid=, batch=, overwrite=, also read from a command file named by
//   cmdfile= (keywords separated by blanks or line breaks, values in double
//   quotes where they hold blanks; a keyword on the command line wins);
//   generation writes "reports.log" into the working folder.
// - Builder (f50des32, ifbld60, ifbld90, frmbld): prints its version.
// Success is the output file; the exit code is 0 on success, 1 otherwise.
// STANDIN_RECORD_ARGV=<file> appends a line for each start to the file, its process
// id, the tool and its arguments, so that tests can see what a tool was given.
#include "store/convert.h"
#include "store/report_file.h"
#include "store/services.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

namespace standin_tool {

using namespace standin;

// Works byte by byte; the unsigned char parameter keeps tolower defined for bytes above 127.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Removes one enclosing pair of quotes. The size test keeps a single quote character from counting
// as both ends.
std::string unquote(std::string s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

// The initial values stand for each key that "standin.conf" doesn't give, or for all of them when
// it can't be opened.
struct Home {
    std::string dir;
    int code = 8;
    std::uint32_t builderVersion = 122010400;
    std::string key = "12c";
};

// The home this program was installed into: the folder above its bin/, with the
// version it stands for in "standin.conf".
Home find_home()
{
    Home home;
    char buf[4096];
    // readlink adds no terminator, so the string is made from the returned length. On failure "."
    // is used, which has no slash and so makes the current folder the home.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : ".";
    std::string dir = exe.substr(0, exe.rfind('/'));
    // "/opt/home/bin" gives "/opt/home". A folder not ending in "/bin" is taken as the home
    // itself.
    home.dir = dir.size() > 4 && dir.compare(dir.size() - 4, 4, "/bin") == 0 ? dir.substr(0, dir.size() - 4) : dir;
    std::ifstream conf(home.dir + "/standin.conf");
    std::string line;
    while (std::getline(conf, line)) {
        // The line is split at the first '=', so a value may hold more of them. Lines without one
        // and unknown keys are passed over, and blanks around the sign aren't trimmed.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "code")
            home.code = std::atoi(value.c_str());
        else if (key == "builder_version")
            home.builderVersion = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "version")
            home.key = value;
    }
    return home;
}

// What one start of a tool works with. main fills it completely before it hands it to a tool
// function.
struct Run {
    std::string tool;
    Home home;
    std::map<std::string, std::string> keywords;  // lower-case keyword -> value
    std::vector<std::string> positional;
    bool silent = false;  // injected: do the work, write nothing

    // A missing keyword and an empty one look the same to the caller, so "DEST=" falls back to the
    // default name just as no DEST= does.
    std::string get(const std::string &key) const
    {
        auto it = keywords.find(key);
        return it == keywords.end() ? std::string() : it->second;
    }
    bool yes(const std::string &key) const { return lower(get(key)) == "yes"; }

    // The tool functions write their outputs and logs through here, which lets silent suppress
    // them all in one place. A suppressed write reports true, so the tool can still exit with 0.
    bool write(const std::string &path, std::string_view bytes) const
    {
        if (silent)
            return true;
        std::string error;
        if (write_file_atomic(path, bytes, error))
            return true;
        std::fprintf(stderr, "%s: %s\n", tool.c_str(), error.c_str());
        return false;
    }
};

// Returns the exit code 1, so that a tool function can report and leave in one statement.
int fail(const Run &run, const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", run.tool.c_str(), message.c_str());
    return 1;
}

// Reads a module in whichever form the file has and tells the form to the caller, who decides if
// it suits the task. A module saved by exactly the home's version passes; only a greater number is
// refused.
bool load(const Run &run, const std::string &path, Module &m, ModuleForm &form, std::string &error)
{
    if (!load_module_file(path, m, form, error, run.home.builderVersion))
        return false;
    if (m.savedBy > run.home.builderVersion) {
        error = path + ": saved by a newer version";
        return false;
    }
    return true;
}

// One message per line. Without errors the log is an empty text.
std::string error_log(const std::vector<std::string> &errors)
{
    std::string log;
    for (const std::string &e : errors)
        log += e + "\n";
    return log;
}

// ---------------------------------------------------------------- Forms compiler

int forms_compiler(Run &run)
{
    // The keyword wins over a positional argument, and of several positional ones the first is
    // taken.
    std::string module = run.get("module");
    if (module.empty() && !run.positional.empty())
        module = run.positional.front();
    if (module.empty())
        return fail(run, "MODULE= is missing");
    // The connection is tried only when a user is given and LOGON isn't NO. It comes before the
    // module is read, so a refused connection is what gets reported even when the module is bad
    // too.
    std::string userid = run.get("userid");
    if (!userid.empty() && lower(run.get("logon")) != "no") {
        std::string error;
        if (!check_connect(userid, run.home.dir, error)) {
            run.write(replace_extension(module, ".err"), "connect failed: " + error + "\n");
            return fail(run, error);
        }
    }
    Module m;
    ModuleForm form;
    std::string error;
    // The reason goes to the ".err" file as well as to the error output, as with a failed
    // connection.
    if (!load(run, module, m, form, error)) {
        run.write(replace_extension(module, ".err"), error + "\n");
        return fail(run, error);
    }
    ModuleKind kind = kind_of(m);
    std::string output = run.get("output_file");
    // SCRIPT is looked at before PARSE and wins when both are given. Each accepts one input form
    // only, and OUTPUT_FILE= takes precedence over the name made from the module's.
    if (run.yes("script")) {
        if (form != ModuleForm::Binary)
            return fail(run, module + " is not a binary module");
        if (output.empty())
            output = replace_extension(module, text_extension(kind));
        return run.write(output, encode(m, ModuleForm::Text)) ? 0 : 1;
    }
    if (run.yes("parse")) {
        if (form != ModuleForm::Text)
            return fail(run, module + " is not a module text");
        if (output.empty())
            output = replace_extension(module, binary_extension(kind));
        return run.write(output, write_binary(m)) ? 0 : 1;
    }
    // This has to come after SCRIPT and PARSE, which do work for object libraries.
    if (kind == ModuleKind::ObjectLibrary)
        return fail(run, "object libraries have no executable");
    // Any compile error stops the run before an executable is written; the full list goes to the
    // ".err" file and the error output only points there.
    std::vector<std::string> errors = compile_errors(*m.root);
    if (!errors.empty()) {
        run.write(replace_extension(module, ".err"), error_log(errors));
        return fail(run, "compilation failed, see " + replace_extension(module, ".err"));
    }
    // Menus and PL/SQL libraries have their own ending; whatever is left at this point gets
    // ".fmx".
    if (output.empty())
        output = replace_extension(module, kind == ModuleKind::Menu           ? ".mmx"
                                           : kind == ModuleKind::PlsqlLibrary ? ".plx"
                                                                              : ".fmx");
    std::printf("%s: %s compiled\n", run.tool.c_str(), module.c_str());
    return run.write(output, write_executable(m)) ? 0 : 1;
}

// ---------------------------------------------------------------- XML conversion

int xml_conversion(Run &run, bool toXml)
{
    if (run.positional.empty())
        return fail(run, "no file given");
    // The last positional argument is the file, unlike in forms_compiler, which takes the first.
    std::string input = run.positional.back();
    // Only an explicit "no" protects an existing file; a missing or different value allows
    // replacing it.
    bool overwrite = lower(run.get("overwrite")) != "no";
    Module m;
    ModuleForm form;
    std::string error;
    if (!load(run, input, m, form, error))
        return fail(run, error);
    ModuleKind kind = kind_of(m);
    std::string output;
    if (toXml) {
        if (form != ModuleForm::Binary || kind == ModuleKind::PlsqlLibrary)
            return fail(run, input + " is not a form, menu or object library");
        // substr(1) drops the leading dot, so an extension ".abc" leads to the ending "_abc.xml".
        std::string ext = std::string(binary_extension(kind)).substr(1);
        output = replace_extension(input, "_" + ext + ".xml");
    } else {
        if (form != ModuleForm::Xml)
            return fail(run, input + " is not a module XML file");
        output = replace_extension(input, binary_extension(kind));
    }
    // Tested after the input was loaded and its form checked, so those errors are reported first.
    // An existing output is then left as it is.
    if (!overwrite && ::access(output.c_str(), F_OK) == 0)
        return fail(run, output + " exists");
    return run.write(output, toXml ? write_xml(m) : write_binary(m)) ? 0 : 1;
}

// ---------------------------------------------------------------- Reports converter

void reports_log(const Run &run, const std::string &text)
{
    // The name is relative, so the log lands in the working folder and not beside the source or
    // the output. Its failure doesn't alter the exit code.
    run.write("reports.log", text);
}

int reports_converter(Run &run)
{
    // There are two separate routes. Libraries are loaded as a Module and written from it; reports
    // of every source type are first brought to one text, rex, from which each target type is
    // written.
    std::string stype = lower(run.get("stype")), dtype = lower(run.get("dtype"));
    std::string source = run.get("source");
    if (source.empty())
        return fail(run, "source= is missing");
    std::string userid = run.get("userid");
    if (!userid.empty()) {
        std::string error;
        if (!check_connect(userid, run.home.dir, error)) {
            reports_log(run, "connect failed: " + error + "\n");
            return fail(run, error);
        }
    }
    // Serves as the list of known types and as the source of the default ending for dest. A type
    // being listed doesn't mean each route takes it: plxfile as stype passes here and is refused
    // further down.
    static const std::map<std::string, std::string> extensions = {
        {"rdffile", ".rdf"}, {"rexfile", ".rex"}, {"xmlfile", ".xml"}, {"repfile", ".rep"},
        {"pllfile", ".pll"}, {"pldfile", ".pld"}, {"plxfile", ".plx"}};
    if (!extensions.count(stype) || !extensions.count(dtype))
        return fail(run, "unknown stype or dtype");
    std::string dest = run.get("dest");
    if (dest.empty())
        dest = replace_extension(source, extensions.at(dtype));
    if (lower(run.get("overwrite")) == "no" && ::access(dest.c_str(), F_OK) == 0)
        return fail(run, dest + " exists");

    std::string error;
    // kind_of is evaluated only after a successful load. If the load worked but the kind is wrong,
    // error is still empty, and that selects the message.
    if (stype == "pllfile" || stype == "pldfile") {
        Module m;
        ModuleForm form;
        if (!load(run, source, m, form, error) || kind_of(m) != ModuleKind::PlsqlLibrary)
            return fail(run, error.empty() ? source + " is not a PL/SQL library" : error);
        // Only generating an executable writes the log here: the errors on failure, an empty file
        // on success. The other two targets leave the log alone.
        if (dtype == "plxfile") {
            std::vector<std::string> errors = compile_errors(*m.root);
            if (!errors.empty()) {
                reports_log(run, error_log(errors));
                return fail(run, "compilation failed");
            }
            reports_log(run, "");
            return run.write(dest, write_executable(m)) ? 0 : 1;
        }
        if (dtype == "pldfile")
            return run.write(dest, encode(m, ModuleForm::Text)) ? 0 : 1;
        if (dtype == "pllfile")
            return run.write(dest, write_binary(m)) ? 0 : 1;
        return fail(run, "a library converts to pllfile, pldfile or plxfile");
    }

    std::string bytes, rex;
    if (!read_file(source, bytes, error))
        return fail(run, error);
    // Starts as the home's own version; only the binary reader is given it to change, so the test
    // for a newer version is made in that branch alone.
    std::uint32_t savedBy = run.home.builderVersion;
    if (stype == "rdffile") {
        if (!read_report_binary(bytes, rex, savedBy, error))
            return fail(run, source + ": " + error);
        if (savedBy > run.home.builderVersion)
            return fail(run, source + ": saved by a newer version");
    } else if (stype == "rexfile") {
        rex = bytes;
    } else if (stype == "xmlfile") {
        if (!read_report_xml(bytes, rex, error))
            return fail(run, source + ": " + error);
    } else {
        return fail(run, "a report converts from rdffile, rexfile or xmlfile");
    }
    // Every report must hold this marker, with its two blanks, before anything is written. For
    // repfile the failure also goes into the log, as that target is the one that keeps a log.
    if (rex.find("DEFINE  SRW2_REPORT") == std::string::npos) {
        if (dtype == "repfile")
            reports_log(run, source + ": no report definition found\n");
        return fail(run, source + ": no report definition found");
    }
    // Only the XML output uses this name, the upper-case form of the source's base name.
    std::string name;
    for (char c : base_name(source))
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (dtype == "rexfile")
        return run.write(dest, rex) ? 0 : 1;
    if (dtype == "rdffile")
        return run.write(dest, write_report_binary(rex, run.home.builderVersion)) ? 0 : 1;
    if (dtype == "xmlfile")
        return run.write(dest, write_report_xml(rex, name)) ? 0 : 1;
    // Uses the same writer as rdffile, told apart by the last argument, and empties the log first.
    if (dtype == "repfile") {
        reports_log(run, "");
        return run.write(dest, write_report_binary(rex, run.home.builderVersion, true)) ? 0 : 1;
    }
    return fail(run, "a report converts to rdffile, rexfile, xmlfile or repfile");
}

// ---------------------------------------------------------------- dispatch

// The words of a command file: separated by blanks or line breaks, a double
// quote groups blanks into a word.
std::vector<std::string> command_file_words(const std::string &text)
{
    // any records that a word has begun, even without characters: "" gives an empty word, while a
    // run of blanks gives none. Quotes are dropped and may start inside a word, so dest="a b"
    // batch=yes becomes the two words dest=a b and batch=yes. An unclosed quote takes in the rest
    // of the text.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

void record_argv(const std::string &tool, const std::vector<std::string> &args)
{
    // An unset or empty variable turns recording off.
    const char *file = std::getenv("STANDIN_RECORD_ARGV");
    if (!file || !*file)
        return;
    std::string line = std::to_string(::getpid()) + " " + tool;
    for (const std::string &a : args)
        line += " " + a;
    // The stream is a temporary that closes at the end of the statement, so the line is handed to
    // the system before the tool goes on to wait or fail.
    std::ofstream(file, std::ios::app) << line << "\n";
}

// Drops the folders and everything from the first dot of the file name: "/home/bin/frmcmp.sh"
// gives "frmcmp".
std::string stem(const std::string &path)
{
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    return name.substr(0, name.find('.'));
}

void wait_if_asked(const std::string &tool)
{
    // No value means no wait, a negative one waits without end, and others are milliseconds.
    std::optional<long long> ms = injected_hang(tool);
    if (!ms)
        return;
    // pause returns after a signal that was handled, hence the loop around it.
    if (*ms < 0)
        for (;;)
            ::pause();  // until killed
    std::this_thread::sleep_for(std::chrono::milliseconds(*ms));
}

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // The name of the program picks the tool; under its own name the first argument does and is
    // then removed, so that the tool sees only its own arguments.
    std::string tool = stem(argv[0]);
    if (tool == "standin_tool") {
        if (args.empty()) {
            std::fprintf(stderr, "usage: standin_tool TOOL [arguments]\n");
            // Code 2 marks a start that names no usable tool, as at the end of this function; a
            // tool that fails returns 1.
            return 2;
        }
        tool = stem(args.front());
        args.erase(args.begin());
    }
    // Recorded before anything can fail or wait, and with the arguments as they came, quotes
    // included.
    record_argv(tool, args);
    Run run;
    run.tool = tool;
    run.home = find_home();
    for (const std::string &a : args) {
        // An argument with a name before '=' is a keyword, and a repeated one replaces the earlier
        // value. "=x" has no name and counts as positional; empty arguments are dropped.
        std::size_t eq = a.find('=');
        if (eq != std::string::npos && eq > 0)
            run.keywords[lower(a.substr(0, eq))] = unquote(a.substr(eq + 1));
        else if (!a.empty())
            run.positional.push_back(unquote(a));
    }
    const bool converter = tool == "r30con32" || tool == "rwcon60" || tool == "rwconverter";
    if (converter && !run.get("cmdfile").empty()) {
        std::string text, error;
        if (!read_file(run.get("cmdfile"), text, error))
            return fail(run, error);
        // emplace leaves an existing entry alone, so the command line wins, and within the file
        // the first mention does. Words without a keyword are ignored. The splitter has already
        // removed the quotes, so unquote isn't needed.
        for (const std::string &word : command_file_words(text)) {
            std::size_t eq = word.find('=');
            if (eq != std::string::npos && eq > 0)
                run.keywords.emplace(lower(word.substr(0, eq)), word.substr(eq + 1));
        }
    }
    // The wait comes after the arguments are read and before the tool does any work. silent must
    // be set before the dispatch below, since the tools write through run.
    wait_if_asked(tool);
    run.silent = injected_no_output(tool);

    if (tool == "f50gen32" || tool == "ifcmp60" || tool == "ifcmp90" || tool == "frmcmp")
        return forms_compiler(run);
    if (tool == "iff2xml90" || tool == "frmf2xml")
        return xml_conversion(run, true);
    if (tool == "ifxml2f90" || tool == "frmxml2f")
        return xml_conversion(run, false);
    if (converter)
        return reports_converter(run);
    if (tool == "f50des32" || tool == "ifbld60" || tool == "ifbld90" || tool == "frmbld") {
        std::printf("Forms Builder %s (stand-in)\n", run.home.key.c_str());
        return 0;
    }
    std::fprintf(stderr, "standin_tool: unknown tool %s\n", tool.c_str());
    return 2;
}

}  // namespace standin_tool

// The entry point has to be in the global namespace, so it only passes on to the one above and
// returns its exit code.
int main(int argc, char **argv)
{
    return standin_tool::main(argc, argv);
}
