/*
 * Keeps the message both as text and as UTF-8 bytes.
 */
#include "core/system/systemexception.h"

#include <utility>

SystemException::SystemException(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}
