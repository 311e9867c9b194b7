/*
 * Decides whether a save may replace a file that changed on disk since it was read.
 * ConfirmSaveOverFile checks the stamp and turns to AskChangedOnDisk only after a change. That
 * calls whatever function DiskChangeQuestion holds, by default a modal message box.
 */
#include "shell/resources/diskchangequestion.h"

#include "core/system/filestamp.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace {

TDiskChangeAnswer askInABox(QWidget *owner, const QString &path)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Changed on disk"),
                    QStringLiteral("%1\n\nChanged on disk since it was opened. Overwriting it replaces what was "
                                   "written there with this page's content.")
                        .arg(path),
                    QMessageBox::NoButton, owner);
    QPushButton *overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton *saveAs = box.addButton(QStringLiteral("Save &as ..."), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    // Return keeps both: overwriting takes a deliberate choice.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked == overwrite)
        return TDiskChangeAnswer::Overwrite;
    if (clicked == saveAs)
        return TDiskChangeAnswer::SaveAs;
    // Cancel is the result for everything but the two other buttons, so closing the box cannot
    // lead to a write.
    return TDiskChangeAnswer::Cancel;
}

} // namespace

std::function<TDiskChangeAnswer(QWidget *owner, const QString &path)> &DiskChangeQuestion()
{
    // Created on first use and returned by reference, so an assignment replaces the question for
    // all later calls.
    static std::function<TDiskChangeAnswer(QWidget *, const QString &)> question = askInABox;
    return question;
}

TDiskChangeAnswer AskChangedOnDisk(QWidget *owner, const QString &path)
{
    return DiskChangeQuestion()(owner, path);
}

TDiskChangeAnswer ConfirmSaveOverFile(QWidget *owner, const QString &path, const FileStamp &stamp)
{
    // Without a change no box appears, and the caller gets the same answer as if Overwrite had
    // been chosen.
    if (!stamp.changedOnDisk(path))
        return TDiskChangeAnswer::Overwrite;
    return AskChangedOnDisk(owner, path);
}
