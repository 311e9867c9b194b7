// Helpers of the stand-in tests: where the build put the homes and samples, a
// small module with every kind of content, and a loaded Forms API library.
#pragma once

#include "oracleapi/abi/d2f_abi.h"
#include "store/module.h"

#include "test_support.h"

#include <QString>
#include <QStringList>
#include <map>
#include <string>

namespace standin_test {

QString homeDir(const QString &version);
QString samplesDir(const QString &version);
QString entryPointsFile();
std::string str(const QString &s);

// Copies a sample module of a version into the folder, writable; returns its path.
QString copySample(const testsupport::TempDir &dir, const QString &version, const QString &name);

// A form with a palette, properties of every kind and state, extras, nested
// lists, and texts that need escaping in every file form.
standin::Module fixtureModule();

// Runs a program and waits for it; returns its exit code, -1 when it crashed or hung.
int run(const QString &program, const QStringList &arguments, const QString &workingDir = {},
        const std::map<QString, QString> &environment = {});

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray name_, old_;
    bool had_;
};

// A version's Forms API library loaded from its home, with a context.
class Library {
public:
    explicit Library(const QString &version);
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    template <typename F> F fn(const char *name) const { return reinterpret_cast<F>(symbol(name)); }
    void *symbol(const char *name) const;
    d2fctx *ctx() const { return ctx_; }
    int status(const char *name) const;      // D2FS_ number of this version's metadata
    int property(const char *name) const;    // D2FP_ number
    int objectType(const char *name) const;  // D2FFO_ number
    int value(const char *name) const;       // D2FC_ number
    int code() const { return code_; }

    // Convenience wrappers that fail the current test on a bad status.
    d2fob load(const QString &file, int *status = nullptr) const;
    std::string text(d2fob object, const char *property) const;
    int number(d2fob object, const char *property) const;
    d2fob object(d2fob object, const char *property) const;
    d2fob find(d2fob parent, const char *name, const char *type) const;

private:
    void *handle_ = nullptr;
    d2fctx *ctx_ = nullptr;
    int code_ = -1;
};

}  // namespace standin_test
