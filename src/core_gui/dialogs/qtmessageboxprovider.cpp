#include "core_gui/dialogs/qtmessageboxprovider.h"

#include "core/system/mainthread.h"

#include <QApplication>
#include <QMessageBox>

namespace qtmessagebox {

QString title()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Quelvar") : name;
}

} // namespace qtmessagebox

void QtMessageBoxProvider::showError(const QString &text)
{
    RunInMainThread([&text] { QMessageBox::critical(nullptr, qtmessagebox::title(), text, QMessageBox::Ok); });
}

bool QtMessageBoxProvider::confirm(const QString &text)
{
    bool yes = false;
    RunInMainThread([&text, &yes] {
        yes = QMessageBox::question(nullptr, qtmessagebox::title(), text, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::Yes)
            == QMessageBox::Yes;
    });
    return yes;
}
