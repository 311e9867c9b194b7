#include "oracleapi/convert/replacedoutput.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace moduleconvert {

bool ReplacedOutput::setAside()
{
    if (!QFileInfo::exists(m_output)) {
        m_armed = true;
        return true;
    }
    // Reserve a unique name beside the output, then rename over it in one step.
    QTemporaryFile reserved(m_output + QStringLiteral(".QVRoldXXXXXX"));
    reserved.setAutoRemove(false);
    if (!reserved.open())
        return false;
    const QString saved = reserved.fileName();
    reserved.close();
    if (std::rename(QFile::encodeName(m_output).constData(), QFile::encodeName(saved).constData()) != 0) {
        QFile::remove(saved);
        return false;
    }
    m_saved = saved;
    m_armed = true;
    return true;
}

bool ReplacedOutput::written() const
{
    return QFileInfo(m_output).isFile();
}

void ReplacedOutput::commit()
{
    m_committed = true;
    if (!m_saved.isEmpty())
        QFile::remove(m_saved);
    m_saved.clear();
}

ReplacedOutput::~ReplacedOutput()
{
    if (!m_armed || m_committed)
        return;
    if (m_saved.isEmpty()) {
        QFile::remove(m_output);
        return;
    }
    // Renaming replaces whatever the failed run left behind. Should that fail,
    // the old file stays under its aside name rather than being lost.
    std::rename(QFile::encodeName(m_saved).constData(), QFile::encodeName(m_output).constData());
}

} // namespace moduleconvert
