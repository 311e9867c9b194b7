/*
 * Gives the tests paths into the build tree, a module made in memory, a way to run programs, and
 * access to a Forms API library loaded at run time. A Library finds the shared object in a
 * version's home, opens it, and creates a context that its later calls pass along. Names are
 * turned into numbers through the metadata of that version, so tests can use the same names
 * against every library. Memory that the library hands out comes from the malloc-based callbacks
 * given at creation, which is why the wrappers may free it themselves. Failed lookups and calls
 * are recorded as test failures and execution continues.
 */
#include "standin_test_support.h"

#include "metadata/generated/standin_metadata.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace standin_test {

namespace md = standin_metadata;

QString homeDir(const QString &version)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/") + version;
}

QString samplesDir(const QString &version)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/") + version;
}

QString entryPointsFile()
{
    return QStringLiteral(QUELVAR_SOURCE_DIR "/standin/formsapi/entry_points.txt");
}

std::string str(const QString &s)
{
    return s.toStdString();
}

QString copySample(const testsupport::TempDir &dir, const QString &version, const QString &name)
{
    const QString target = dir.file(name);
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(samplesDir(version) + QLatin1Char('/') + name, target)) << str(name);
    // The copy takes over the permissions of its source, so a read-only sample would otherwise
    // give a read-only copy.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

standin::Module fixtureModule()
{
    using standin::PropState;
    using standin::Value;
    standin::Module m;
    m.savedBy = 122010400;
    // The indexes 0, 1 and 7 leave a gap, so a form that renumbers entries by position would not
    // reproduce this palette.
    m.palette = {{0, "black", 0, 0, 0}, {1, "BLUE", 0, 0, 65535}, {7, std::string(33, 'x'), 1, 2, 3}};
    m.root = std::make_unique<standin::Object>();
    m.root->type = "D2FFO_FORM_MODULE";
    m.root->set("D2FP_NAME", Value::str("FIXTURE"));
    m.root->set("D2FP_TITLE", Value::str("Quotes \" and \\ and <<\"markup\">> & <xml>"));
    standin::Object &block = m.root->add("D2FP_BLOCK", "D2FFO_BLOCK", "EMP");
    block.set("D2FP_DB_BLK", Value::boolean(false));
    // Written as a subtraction because 2147483648 does not fit in an int, so the smallest value
    // cannot be written as one negated literal.
    block.set("D2FP_RECS_DISP_COUNT", Value::num(-2147483647 - 1));
    // Mixes CRLF and bare LF line ends with a tab, control characters and a byte above 127, which
    // a file form must keep exactly as they are.
    block.set("D2FP_WHERE_CLAUSE", Value::str("a = 1\r\nAND b = 2\n\tAND c = '\x01\x7f\xe9'\n"), PropState::Inherited);
    block.set("D2FP_REC_ORNT", Value::str("D2FC_REOR_HORIZONTAL"), PropState::ChangedInherited);
    block.set("D2FP_BLK_DESC", Value::str(""), PropState::Default);
    standin::Object &item = block.add("D2FP_ITEM", "D2FFO_ITEM", "ENAME");
    // Holds a repeated name, an empty value and binary data. The length 7 is needed because the
    // data begins with a zero byte, where a string built from the bare literal would end up empty.
    item.extras = {{"ROLE", "CLERK"}, {"ROLE", ""}, {"IMAGE", std::string("\0\x89PNG\r\n", 7)}};
    // add returns the new child, so the text is set on the trigger and not on the item.
    item.add("D2FP_TRIGGER", "D2FFO_TRIGGER", "WHEN-VALIDATE-ITEM")
        .set("D2FP_TRG_TXT", Value::str("BEGIN\n  NULL;\nEND;"));
    block.add("D2FP_ITEM", "D2FFO_ITEM", "SAL");
    m.root->add("D2FP_CANVAS", "D2FFO_CANVAS", "C1");
    return m;
}

int run(const QString &program, const QStringList &arguments, const QString &workingDir,
        const std::map<QString, QString> &environment)
{
    QProcess p;
    // Starts from the full system environment, so the given entries add to it or replace single
    // variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[k, v] : environment)
        env.insert(k, v);
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, arguments);
    // Also fails when the program could not be started, so that gives -1 too. After 60 seconds the
    // process is killed, and the second wait lets it end before the QProcess is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The old value is read in the initializer list, before the body overwrites it. The separate flag
// is needed because qgetenv returns an empty array both for an unset variable and for an empty
// one.
ScopedEnv::ScopedEnv(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        qputenv(name_.constData(), old_);
    else
        qunsetenv(name_.constData());
}

namespace {
// Falls back to the first table entry when no version has the code, as with the initial -1, so
// callers always get a valid reference.
const md::FormsVersion &version_of(int code)
{
    for (const md::FormsVersion &v : md::kFormsVersions)
        if (v.code == code)
            return v;
    return md::kFormsVersions[0];
}

// These three callbacks ignore their context argument and use the C heap, so a block from one can
// be resized or freed by the others or by std::free.
void *allocate(void *, size_t size)
{
    return std::malloc(size);
}
void release(void *, void *block)
{
    std::free(block);
}
void *reallocate(void *, void *block, size_t size)
{
    return std::realloc(block, size);
}
}  // namespace

Library::Library(const QString &version)
{
    QDir bin(homeDir(version) + QStringLiteral("/bin"));
    // The pattern must match to the end of the name, so a file such as libfrmd2f.so.version is not
    // picked up. A home is expected to hold exactly one library.
    const QStringList libs = bin.entryList({QStringLiteral("lib*.so")}, QDir::Files);
    EXPECT_EQ(libs.size(), 1) << str(bin.path());
    if (libs.isEmpty())
        return;
    // RTLD_LOCAL keeps the symbols out of the global scope, so libraries of several versions that
    // export the same names do not mix. RTLD_NOW makes unresolved symbols fail here and not at a
    // later call.
    handle_ = dlopen(str(bin.filePath(libs.front())).c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << dlerror();
    // The code has to be known before the attributes are filled in, as the mask below depends on
    // it.
    for (const md::FormsVersion &v : md::kFormsVersions)
        if (version == QLatin1String(v.key))
            code_ = v.code;
    d2fctxa attributes{};
    attributes.mask_d2fctxa = D2FCTXAMMEM | (code_ >= 5 ? D2FCTXAV10 : 0u);
    attributes.d2fmalc_d2fctxa = allocate;
    attributes.d2fmfre_d2fctxa = release;
    attributes.d2fmrlc_d2fctxa = reallocate;
    auto create = fn<d2fctxcr_Create_t>("d2fctxcr_Create");
    EXPECT_EQ(create(&ctx_, &attributes), 0);
}

// The context goes first, because the function that destroys it lives in the library that dlclose
// may unload. Both members stay null when the home had no library, and then nothing is done.
Library::~Library()
{
    if (ctx_)
        fn<d2fctxde_Destroy_t>("d2fctxde_Destroy")(ctx_);
    if (handle_)
        dlclose(handle_);
}

void *Library::symbol(const char *name) const
{
    void *s = handle_ ? dlsym(handle_, name) : nullptr;
    EXPECT_NE(s, nullptr) << name;
    return s;
}

// Searches only this version's table. An unknown name fails the test and gives -1; property and
// objectType work the same way on their own tables.
int Library::status(const char *name) const
{
    const md::FormsVersion &v = version_of(code_);
    for (std::size_t i = 0; i < v.statusCount; ++i)
        if (std::string_view(name) == v.statuses[i].name)
            return v.statuses[i].number;
    ADD_FAILURE() << name;
    return -1;
}

int Library::property(const char *name) const
{
    const md::FormsVersion &v = version_of(code_);
    for (std::size_t i = 0; i < v.propertyCount; ++i)
        if (std::string_view(name) == v.properties[i].name)
            return v.properties[i].number;
    ADD_FAILURE() << name;
    return -1;
}

int Library::objectType(const char *name) const
{
    const md::FormsVersion &v = version_of(code_);
    for (std::size_t i = 0; i < v.objectTypeCount; ++i)
        if (std::string_view(name) == v.objectTypes[i].name)
            return v.objectTypes[i].number;
    ADD_FAILURE() << name;
    return -1;
}

// Constants are stored in groups, and the first group that has the name decides the result.
int Library::value(const char *name) const
{
    const md::FormsVersion &v = version_of(code_);
    for (std::size_t g = 0; g < v.groupCount; ++g)
        for (std::size_t i = 0; i < v.groups[g].count; ++i)
            if (std::string_view(name) == v.groups[g].values[i].name)
                return v.groups[g].values[i].value;
    ADD_FAILURE() << name;
    return -1;
}

d2fob Library::load(const QString &file, int *status) const
{
    d2fob module = 0;
    int s;
    // Versions with a code below 4 have a load function with one more parameter, passed as 0, so
    // the pointer type must be chosen to match before the call.
    if (code_ < 4)
        s = fn<d2fmodld_Load_pre9_t>("d2ffmdld_Load")(ctx_, &module, str(file).c_str(), 0);
    else
        s = fn<d2fmodld_Load_t>("d2ffmdld_Load")(ctx_, &module, str(file).c_str());
    // A caller that passes a status pointer wants to judge the result itself, for example when a
    // load should fail; without one, any status but 0 fails the test.
    if (status)
        *status = s;
    else
        EXPECT_EQ(s, 0) << str(file);
    return module;
}

std::string Library::text(d2fob object, const char *property) const
{
    char *value = nullptr;
    EXPECT_EQ(fn<d2fobgt_GetTextProp_t>("d2fobgt_GetTextProp")(ctx_, object, this->property(property), &value), 0)
        << property;
    // The text is copied before its block is freed, and a null result becomes an empty string, so
    // callers cannot tell the two apart.
    std::string out = value ? value : "";
    std::free(value);
    return out;
}

int Library::number(d2fob object, const char *property) const
{
    // Preset so that a failed call gives 0 and not an undefined value; object and find do the same
    // with their handles.
    int32_t value = 0;
    EXPECT_EQ(fn<d2fobgn_GetNumProp_t>("d2fobgn_GetNumProp")(ctx_, object, this->property(property), &value), 0)
        << property;
    return value;
}

d2fob Library::object(d2fob object, const char *property) const
{
    d2fob value = 0;
    EXPECT_EQ(fn<d2fobgo_GetObjProp_t>("d2fobgo_GetObjProp")(ctx_, object, this->property(property), &value), 0)
        << property;
    return value;
}

d2fob Library::find(d2fob parent, const char *name, const char *type) const
{
    d2fob found = 0;
    EXPECT_EQ(fn<d2fobfo_FindObj_t>("d2fobfo_FindObj")(ctx_, parent, name, objectType(type), &found), 0) << name;
    return found;
}

}  // namespace standin_test
