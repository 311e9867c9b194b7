#pragma once

#include "shared_resources/formsharedcomponents.h"

#include <QStringList>

class QFileDialog;

// Prepares an open dialog for a set of file kinds: title "Select file ...", the file
// must exist (several files when the dialog allowed several before), one filter per
// kind with "Default" first when useful, "All Files (*.*)" last with allfiles.
// Qt's own dialog lists each file's kind by its name ("Forms Module") and sizes
// its size, type and date columns to their texts (the save dialog likewise).
void InitOpenDialog(QFileDialog &od, const TFileTypes &filetypes, bool allfiles);
// Prepares a save dialog: title "Save file as .. ", a prompt before overwriting, no
// file name, the save filters of the kinds, the first filter chosen.
void InitSaveDialog(QFileDialog &sd, const TFileTypes &filetypes, bool allfiles);
// Gives a dialog its filters ("Name (*.a *.b)") with patterns that also match
// names in upper or lower case, and chooses the filter at selected (the first
// by default). Every file dialog sets its filters through this.
void SetDialogNameFilters(QFileDialog &dialog, const QStringList &filters, qsizetype selected = 0);
// Makes a save dialog's extension follow its filter: the filter whose first
// pattern has the extension fallback is chosen first, and a name typed without
// an extension gets the extension of the filter chosen when it is confirmed (a
// filter of all files gives fallback). Call it after the filters are set.
void FollowFilterSuffix(QFileDialog &dialog, const QString &fallback);
// The name of a file's kind as the dialogs' filters call it ("Forms Module",
// "Forms PLSQL Library", "Reports Module" ...); empty for a kind the program
// does not know.
QString FileTypeDisplayName(const QString &fileName);
// Runs the dialog; true when the user confirmed.
bool ExecuteFileDialog(QFileDialog &dialog);
