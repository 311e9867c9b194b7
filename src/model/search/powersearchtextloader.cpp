#include "model/search/powersearchtextloader.h"

#include "core/system/fileopening.h"
#include "core/system/quelvarexception.h"
#include "core/system/regularfile.h"
#include "core/text/textfileencoding.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace powersearchtext {

// Whether the first block of the file holds a NUL byte, unless a UTF-16
// byte-order mark makes its NULs halves of characters. bytes: the content
// when read already, else nullptr.
bool isBinary(const QString &filename, const QByteArray *bytes)
{
    if (bytes)
        return isBinaryStart(*bytes);
    QFile file(filename);
    if (!TryOpenFileForReading(file))
        return false; // the read that follows tells what is wrong
    return isBinaryStart(file.read(BinaryTestBlock));
}

bool isBinaryStart(QByteArrayView head)
{
    head = head.first(std::min(head.size(), BinaryTestBlock));
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return false;
    return head.contains('\0');
}

} // namespace powersearchtext

bool IsCompiledExecutableFile(const QString &filename)
{
    const QString suffix = QFileInfo(filename).suffix().toLower();
    return suffix == QLatin1String("fmx") || suffix == QLatin1String("mmx") || suffix == QLatin1String("plx")
        || suffix == QLatin1String("rep");
}

TPowerSearchTextLoader::TPowerSearchTextLoader() = default;

TPowerSearchTextLoader::~TPowerSearchTextLoader()
{
    // The tree's items report their removal to the loader: drop them first.
    m_onChanged = nullptr;
    m_root.reset();
}

TPLSQLParser &TPowerSearchTextLoader::Tokenizer()
{
    if (!m_tokenizer)
        m_tokenizer = std::make_unique<TPLSQLParser>(psPLSQL);
    return *m_tokenizer;
}

void TPowerSearchTextLoader::Load(const QString &filename)
{
    load(filename, nullptr);
}

void TPowerSearchTextLoader::LoadRead(const QString &filename, const QByteArray &bytes)
{
    load(filename, &bytes);
}

void TPowerSearchTextLoader::load(const QString &filename, const QByteArray *bytes)
{
    m_filename = filename;
    TOracleModuleType type = GetModuleTypeByFilename(filename);
    if (type != mtSQL && type != mtCode)
        type = mtText;
    // The content is taken in as plain text: highlighting the whole program text
    // would cost more than the search, which marks its own hits and drops the rest.
    m_type = mtText;
    m_root.reset();
    m_freed = false;
    m_status = powersearch::LoadStatus::Unknown;
    // Only a regular file is opened: a pipe or a device could block for good. Bytes
    // handed in were read from a regular file already (the reader opens nothing else).
    if (!bytes && !NotRegularFileProblem(filename).isEmpty()) {
        m_type = type;
        m_status = powersearch::LoadStatus::Failed;
        throw NotRegularFileException(filename);
    }
    // Executables and other binary files are passed over unread.
    if ((bytes || QFileInfo(filename).isFile())
        && (IsCompiledExecutableFile(filename) || powersearchtext::isBinary(filename, bytes))) {
        m_type = type;
        m_status = powersearch::LoadStatus::NotSearchable;
        return;
    }
    try {
        const QString text = bytes ? DecodeTextFile(*bytes, m_encoding) : LoadTextFile(filename, m_encoding);
        m_loading = true;
        m_root = std::make_unique<TOracleModuleFile>(this, 0);
        TOracleModuleProperty *content = m_root->AddProperty(0, text);
        content->SetChangeType(opctChanged);
        m_loading = false;
        m_type = type;
    } catch (...) {
        m_loading = false;
        m_type = type;
        m_root.reset();
        m_status = powersearch::LoadStatus::Failed;
        throw;
    }
    m_status = powersearch::LoadStatus::Success;
}

void TPowerSearchTextLoader::PersistObjectNames()
{
    if (m_root)
        m_root->SetObjectName(m_root->DisplayName());
}

TOracleModuleProperty *TPowerSearchTextLoader::content() const
{
    return m_root && !m_root->Properties().empty() ? m_root->Properties().front().get() : nullptr;
}

void TPowerSearchTextLoader::ReleaseText()
{
    TOracleModuleProperty *text = content();
    if (m_freed || m_changed || !text)
        return;
    text->ReleaseText();
    m_freed = true;
}

void TPowerSearchTextLoader::ReLoad()
{
    TOracleModuleProperty *text = content();
    if (!m_freed || !text)
        return;
    text->RestoreText(LoadTextFile(m_filename, m_encoding));
    m_freed = false;
}

void TPowerSearchTextLoader::SaveAs(const QString &filename)
{
    // A text let go is read again: a save never writes what the result does not hold.
    ReLoad();
    const TOracleModuleProperty *text = content();
    QString value = text ? text->Value().toString() : QString();
    // Lines added in an editor get the line break the whole file had. Only an edited
    // text needs it: the file is read for it here, so that a search, which loads
    // every file with a hit, never scans its line breaks.
    if (m_changed) {
        const QString lineBreak = fileLineBreak();
        if (!lineBreak.isEmpty())
            value = WithLineBreaks(value, lineBreak);
    }
    SaveTextFile(value, filename, m_encoding);
    m_filename = filename;
    m_changed = false;
}

QString TPowerSearchTextLoader::fileLineBreak() const
{
    try {
        TTextFileEncoding encoding = m_encoding;
        return UniformLineBreak(LoadTextFile(m_filename, encoding));
    } catch (const QuelvarException &) {
        // A file gone or unreadable since the search read it has no line break to
        // keep: the text is written as the editor left it.
        return QString();
    }
}

void TPowerSearchTextLoader::DoModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                                             TOracleModuleChangeType changetype)
{
    m_changed = true;
    if (m_onChanged)
        m_onChanged(Sender, item, changetype);
}

void TPowerSearchTextLoader::NotifyModuleChanged(TOracleChangeSender Sender, TOracleModuleBase *item,
                                                 TOracleModuleChangeType changetype)
{
    if (m_onChanged)
        m_onChanged(Sender, item, changetype);
}
