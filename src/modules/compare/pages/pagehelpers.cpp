/*
 * Helpers for page event handlers: exceptions become a message and a false result, and a marked
 * caption becomes plain button text plus a shortcut.
 */
#include "modules/compare/pages/pagehelpers.h"

#include "core/system/messageboxes.h"
#include "core/system/quelvarexception.h"
#include "shell/controls/vistabutton.h"

#include <QKeySequence>
#include <QShortcut>

#include <exception>

bool RunReportingErrors(const std::function<void()> &action, const std::function<void(const QString &)> &report)
{
    QString message;
    try {
        action();
        return true;
    } catch (const QuelvarException &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    if (report)
        report(message);
    else
        ShowErrorMessage(message);
    return false;
}

bool RunShowingErrors(const std::function<void()> &action)
{
    return RunReportingErrors(action, {});
}

void SetMnemonicCaption(TVistaButton &button, const QString &caption)
{
    QString shown = caption;
    // Doubled ampersands are parked as \x01 so that removing the markers spares them: "Save &&
    // &Exit" shows as "Save & Exit" and answers to Alt+E.
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    button.setCaption(shown);
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty())
        return;
    // The button owns the shortcut, so the reference captured below cannot outlive the button.
    auto *shortcut = new QShortcut(key, &button);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &button, [&button] {
        if (button.isVisible() && button.isEnabled())
            button.Click();
    });
}
