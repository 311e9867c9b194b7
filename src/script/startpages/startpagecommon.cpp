/*
 * Holds the steps the start pages share for opening scripts. A click in an HTML panel passes
 * through linkText and ScriptLinkTarget; a script link goes on to OpenScriptFromStartPage, other
 * links to the frame's followLink. Opening checks that the file exists, then whether another
 * module holds it, then whether this module's present script may be replaced, and only then loads
 * and shows it. The one shared state is the runner that can take the place of the open dialog.
 */
#include "script/startpages/startpagecommon.h"

#include "core/system/systemexception.h"
#include "script/runtime/scriptmodule.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/htmlpanel.h"
#include "shell/resources/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

// A function-local static, built on first use. While the runner is empty, the real dialog is used.
TScriptOpenDialogRunner &openDialogRunner()
{
    static TScriptOpenDialogRunner runner;
    return runner;
}

QString exceptionText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The link as written in the document: a file name in a "script:" link keeps
// its blanks, "%", "?" and "#" as they are.
QString linkText(const QUrl &url)
{
    // For "script:a#1" QUrl holds "a" as the path and "1" as the fragment; joining them with "#"
    // restores the file name.
    QString text = url.scheme() + QLatin1Char(':') + url.path(QUrl::FullyDecoded);
    if (url.hasQuery())
        text += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        text += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    return text;
}

void showError(TApplicationFrame *page, const QString &text)
{
    page->ShowFrameMessage(fmtError, QStringLiteral("Error"), text, 0);
}

} // namespace

TScriptApplicationModule *ScriptModuleOf(const TApplicationFrame *page)
{
    // The cast also gives null for a null module, so callers either get a usable pointer or an
    // exception.
    auto *module = dynamic_cast<TScriptApplicationModule *>(page->ApplicationModule());
    if (!module)
        throw SystemException(QStringLiteral("Application Module is not of the expected type ")
                              + QStringLiteral("TScriptApplicationModule"));
    return module;
}

void SetScriptOpenDialogRunner(TScriptOpenDialogRunner runner)
{
    openDialogRunner() = std::move(runner);
}

QString RunScriptOpenDialog(QWidget *parent, const QString &folder)
{
    if (const TScriptOpenDialogRunner &runner = openDialogRunner())
        return runner(parent, folder);
    QFileDialog dialog(parent);
    InitOpenDialog(dialog, {TFileType::ftPascalScript}, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    // An empty string means that no file was chosen.
    if (!ExecuteFileDialog(dialog) || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool StartPageMayReplaceScript(TApplicationFrame *page)
{
    TScriptApplicationModule *module = ScriptModuleOf(page);
    // Checked first, so that no frame is asked about closing while a script runs.
    if (module->IsExecuting()) {
        showError(page, QStringLiteral("A script is running. Stop it before opening another script."));
        return false;
    }
    // Loading replaces the text of the module's editor page, which would drop
    // its unsaved edits unasked.
    QList<QPointer<TApplicationFrame>> others;
    // Collected as guarded pointers first, because CanClose may run code that deletes frames or
    // changes the module's list. The page itself is not asked.
    for (TApplicationFrame *frame : module->Frames())
        if (frame != page)
            others.append(frame);
    for (const QPointer<TApplicationFrame> &frame : others)
        if (frame && !frame->Closing() && !frame->CanClose())
            return false;
    return true;
}

bool ShowScriptHeldElsewhere(TApplicationFrame *page, const QString &fileName)
{
    TScriptApplicationModule *own = ScriptModuleOf(page);
    TScriptApplicationModule *other = TScriptApplicationModule::FindHolding(own->ApplicationManager(), fileName, own);
    if (!other)
        return false;
    other->Show();
    QPointer<TApplicationFrame> leaving(page);
    // Queued so that the page closes after the current handler has returned, not while its own
    // code is still running. The guarded pointer covers a page deleted before then.
    QMetaObject::invokeMethod(
        page,
        [leaving] {
            if (leaving)
                leaving->CloseIfCan();
        },
        Qt::QueuedConnection);
    return true;
}

std::optional<QString> ScriptLinkTarget(const QString &link)
{
    static const QLatin1String scheme("script:");
    if (!link.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    // "script:demo" gives "demo". A bare "script:" gives an empty string, which is not the same as
    // the nullopt for other links.
    return link.mid(scheme.size());
}

void OpenScriptFromStartPage(TApplicationFrame *page, const QString &fileName)
{
    try {
        if (!QFileInfo(fileName).isFile()) {
            showError(page, QStringLiteral("The script file \"") + fileName + QStringLiteral("\" was not found."));
            return;
        }
        // The order matters: when another module already shows the file, nothing is replaced here
        // and this module's frames need not be asked.
        if (ShowScriptHeldElsewhere(page, fileName) || !StartPageMayReplaceScript(page))
            return;
        TScriptApplicationModule *module = ScriptModuleOf(page);
        module->Load(fileName);
        module->ShowScript(page);
    } catch (const std::exception &e) {
        // Errors end here because the call can come from a signal handler, and Qt does not support
        // exceptions passing through signal delivery.
        showError(page, exceptionText(e));
    }
}

THTMLPanel *CreateStartPageHTMLPanel(TApplicationFrame *page)
{
    // The client widget must not have a layout yet. A page can add more widgets below the panel
    // through this one.
    auto *layout = new QVBoxLayout(page->ClientWidget());
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);
    auto *panel = new THTMLPanel(page->ClientWidget());
    panel->setFont(page->font());
    panel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    panel->setFrameShape(QFrame::NoFrame);
    panel->document()->setDefaultStyleSheet(TFormSharedComponents::RichTextCSSStyle());
    layout->addWidget(panel);
    // The panel wraps its text and scrolls by itself: it takes the tab's width
    // rather than the page's minimum width, which in a narrow window would put
    // the text's right part and the panel's scroll bar out of sight.
    page->ClientWidget()->setMinimumWidth(0);
    if (auto *scroll = page->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drops the connections already made to this signal, so that a click is handled only by the
    // one below; it must therefore come before the connect.
    QObject::disconnect(panel, &QTextBrowser::anchorClicked, nullptr, nullptr);
    QPointer<TApplicationFrame> target(page);
    QObject::connect(panel, &QTextBrowser::anchorClicked, page, [target](const QUrl &url) {
        if (!target)
            return;
        if (const std::optional<QString> file = ScriptLinkTarget(linkText(url)))
            OpenScriptFromStartPage(target, *file);
        else
            target->followLink(url.toString());
    });
    return panel;
}
