/*
 * Sends error messages and yes/no questions to one provider shared by the whole process.
 * ShowErrorMessage() and ConfirmMessage() copy the shared pointer under the mutex and call the
 * provider after releasing it, so a box that stays open blocks neither other callers nor
 * SetMessageBoxProvider().
 */
#include "core/system/messageboxes.h"

#include <QMutex>

#include <cstdio>

namespace sysmessageboxes {

QMutex &providerMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<MessageBoxProvider> &installedProvider()
{
    // Starts with the headless provider, so a box asked for before any installation still has
    // somewhere to go.
    static std::shared_ptr<MessageBoxProvider> provider = std::make_shared<HeadlessMessageBoxProvider>();
    return provider;
}

// A copy, so that a box stays valid while another thread installs a new provider.
std::shared_ptr<MessageBoxProvider> currentProvider()
{
    QMutexLocker lock(&providerMutex());
    return installedProvider();
}

void writeLine(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace sysmessageboxes

void HeadlessMessageBoxProvider::showError(const QString &text)
{
    sysmessageboxes::writeLine(QStringLiteral("Error: ") + text);
}

bool HeadlessMessageBoxProvider::confirm(const QString &text)
{
    sysmessageboxes::writeLine(text + QStringLiteral(" [answered No]"));
    return false;
}

void SetMessageBoxProvider(std::shared_ptr<MessageBoxProvider> provider)
{
    // Null is replaced before it is stored, because the callers of currentProvider() use the
    // pointer without a test.
    if (!provider)
        provider = std::make_shared<HeadlessMessageBoxProvider>();
    QMutexLocker lock(&sysmessageboxes::providerMutex());
    sysmessageboxes::installedProvider() = std::move(provider);
}

void ShowErrorMessage(const QString &text)
{
    sysmessageboxes::currentProvider()->showError(text);
}

bool ConfirmMessage(const QString &text)
{
    return sysmessageboxes::currentProvider()->confirm(text);
}
