/*
 * Both dialogs are built and run inside RunInMainThread(), because Qt allows widgets only on the
 * main thread; the lambdas capture locals by reference and so rely on the call waiting for them.
 */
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
    // Messages are plain text: a file name such as "a<b>.fmb" must not be read as markup.
    RunInMainThread([&text] {
        QMessageBox box(QMessageBox::Critical, qtmessagebox::title(), text, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}

bool QtMessageBoxProvider::confirm(const QString &text)
{
    bool yes = false;
    RunInMainThread([&text, &yes] {
        QMessageBox box(QMessageBox::Question, qtmessagebox::title(), text, QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setTextFormat(Qt::PlainText);
        // Escape or closing the box counts as No, so only a pressed Yes gives true.
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}
