#pragma once

// The item kinds of the batch engine, one per batch mode.

#include "modules/batch/oraclebatchadmin.h"

#include <QString>

#include <atomic>

class ToolRunFolder;

// How long a tool of the installation (the Forms compiler, the Reports
// converter) may run for one item, in milliseconds; tests of a hung tool
// shorten it.
extern int BatchToolTimeoutMs;

// A new item of the kind of a batch mode, owned by the engine; raises
// "unhandled BatchAdminType" for a mode outside 0 to 9.
TOracleBatchAdminItemBase *CreateBatchAdminItem(int batchType, TOracleBatchAdmin *owner);

class TOracleBatchAdminItemCompiler : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;

    // The executable beside the source: ".fmx", ".mmx", ".plx" or ".rep".
    QString FilenameCompiled() const;
    // Where the executable goes: by "TARGETDIR" and "SOURCEDIR".
    QString FilenameTarget() const;

protected:
    void DoProcessItem() override;

private:
    QString compileModule(bool compileAll);
    QString compileLibrary(const ToolRunFolder &work);
    QString compileReport(const ToolRunFolder &work);
};

class TOracleBatchAdminItemConverter : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;

protected:
    void DoProcessItem() override;
};

class TOracleBatchAdminItemVersionChecker : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;
    int ModuleVersion() const;

protected:
    void DoProcessItem() override;

private:
    std::atomic<int> m_moduleVersion{0};
};

// Plans like a module-loading kind but has no work of its own: its items end
// with the base error rather than a success for work never done.
class TOracleBatchAdminItemUpgrader : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;
    bool IsLoadingModules() const override { return true; }
};

class TOracleBatchAdminItemExtractProperty : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;
    bool IsLoadingModules() const override { return true; }

protected:
    void DoProcessItem() override;
};

class TOracleBatchAdminItemLibraryManager : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;

protected:
    void DoProcessItem() override;
};

// Kinds without work of their own: the base error.
class TOracleBatchAdminItemDetectComment : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;
};

class TOracleBatchAdminItemBeautifier : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;
};

class TOracleBatchAdminItemAnalyzer : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;
};

class TOracleBatchAdminItemChangeColor : public TOracleBatchAdminItemBase
{
    Q_OBJECT
public:
    using TOracleBatchAdminItemBase::TOracleBatchAdminItemBase;
};
