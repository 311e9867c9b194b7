#pragma once

#include "core/plsql/plsqlparser.h"
#include "core/text/textfileencoding.h"
#include "model/search/powersearchloader.h"
#include "model/tree/modulehost.h"
#include "model/tree/modulelinkproperty.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

// The compiled executables beside the modules (".fmx", ".mmx", ".plx",
// ".rep"): code for the runtime, whose bytes hold pieces of the modules'
// program text that no search should mark.
bool IsCompiledExecutableFile(const QString &filename);

namespace powersearchtext {
// The first bytes a binary test looks at.
constexpr qsizetype BinaryTestBlock = 4096;
// Whether the start of a file (its first BinaryTestBlock bytes tell) marks it as
// binary: a NUL byte, unless a UTF-16 byte-order mark makes NULs halves of characters.
bool isBinaryStart(QByteArrayView head);
} // namespace powersearchtext

// Holds a script, code or text file as a module tree: a root with one property
// (number 0) holding the whole text (none for an executable or another file
// with a NUL in its first block, which is passed over as not searchable),
// decoded as LoadTextFile does. Saving writes the text in the encoding the file
// was found in (its byte-order mark too) and with the line break the whole file
// had, by the one write rule (core/system/filewriting.h).
class TPowerSearchTextLoader : public TPowerSearchLoader, public TOracleModuleHost
{
public:
    TPowerSearchTextLoader();
    ~TPowerSearchTextLoader() override;

    // --- TPowerSearchLoader
    void Load(const QString &filename) override;
    void LoadRead(const QString &filename, const QByteArray &bytes) override;
    TOracleModuleFile *ModuleObject() const override { return m_root.get(); }
    powersearch::LoadStatus GetLoadStatus() const override { return m_status; }
    powersearch::VersionCompatibility GetVersionCompatibility() const override
    {
        return powersearch::VersionCompatibility::Same;
    }
    QString FileVersion() const override { return {}; }
    void RemovePointlessProperties() override {}
    void PersistObjectNames() override;
    void FreeModule() override {}
    // The result holds the hit lines; the text is read again (ReLoad) to be shown,
    // edited or saved. A changed text is kept.
    void ReleaseText() override;
    void SaveAs(const QString &filename) override;
    void FileMoved(const QString &filename) override { m_filename = filename; }
    void SetOnModuleChanged(TOnOracleModuleChanged handler) override { m_onChanged = std::move(handler); }
    void ForgetAPI(const TFormsAPI *) override {}

    // --- TOracleModuleHost
    TOracleModuleType ModuleType() const override { return m_type; }
    QString Filename() const override { return m_filename; }
    bool IsReadOnly() const override { return false; }
    bool IsFreed() const override { return m_freed; }
    void ReLoad() override;
    // A viewer's Apply on a search's hit changes the result, not the file: the
    // result page saves it (its row's "Save changes", Save), asks about it when it
    // closes, and checks first that the file on disk is still the one it read.
    bool SaveToOwnFile() override { return false; }
    bool HasAPI() const override { return false; }
    bool ExtractMultiLineProperties() const override { return false; }
    bool IsRunning() const override { return m_loading; }
    int FormsVersionCode() const override { return -1; }
    TPLSQLParser &Tokenizer() override;
    const std::vector<TOracleModuleLinkProperty> &LinkProperties() const override { return m_links; }
    // An edit gives the content a whole new text: it is not read again from then on.
    void SetIsChanged(bool changed) override
    {
        m_changed = changed;
        m_freed = m_freed && !changed;
    }
    void DoModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                         TOracleModuleChangeType changetype) override;
    void NotifyModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                             TOracleModuleChangeType changetype) override;
    // A text file has no objects behind handles: these are never reached.
    QString GetObjectName(qint64) override { return {}; }
    QVariant GetValue(qint64, qint32) override { return {}; }
    qint32 GetNumProp(qint64, qint32) override { return 0; }
    TOraclePropertyChangeType GetPropertyStatus(qint64, qint32) override { return opctChanged; }
    bool GetFormsValueName(qint32, qint32, QString &) override { return false; }
    TOracleObjectList GetSubObjects(qint64, qint32) override { return {}; }
    qint64 FindObj(qint64, const QString &, qint32) override { return 0; }
    void SetObjProp(qint64, qint32, qint64) override {}
    void SetBoolProp(qint64, qint32, bool) override {}
    void SetNumProp(qint64, qint32, qint32) override {}
    void SetTextProp(qint64, qint32, const QString &) override {}
    void SetDateProp(qint64, qint32, const QDateTime &) override {}
    void SetRecordGroupQueryNoParse(qint64, const QString &) override {}
    void InheritProp(qint64, qint32) override {}

    bool IsChanged() const { return m_changed; }

private:
    // bytes: the file's content when read already, else nullptr.
    void load(const QString &filename, const QByteArray *bytes);
    TOracleModuleProperty *content() const;
    // The one kind of line break the file on disk uses; empty when it has none, mixes
    // them or cannot be read.
    QString fileLineBreak() const;

    QString m_filename;
    TOracleModuleType m_type = mtUnknown;
    powersearch::LoadStatus m_status = powersearch::LoadStatus::Unknown;
    bool m_loading = false;
    bool m_changed = false;
    bool m_freed = false; // the content's text was let go
    TTextFileEncoding m_encoding = TTextFileEncoding::Ansi; // as the file was read
    std::unique_ptr<TPLSQLParser> m_tokenizer; // made on first use
    std::vector<TOracleModuleLinkProperty> m_links;
    TOnOracleModuleChanged m_onChanged;
    std::unique_ptr<TOracleModuleFile> m_root;
};
