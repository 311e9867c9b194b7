#pragma once

#include "shared_resources/formsharedcomponents.h"

class QFileDialog;

// Prepares an open dialog for a set of file kinds: title "Select file ...", the file
// must exist (several files when the dialog allowed several before), one filter per
// kind with "Default" first when useful, "All Files (*.*)" last with allfiles.
void InitOpenDialog(QFileDialog &od, const TFileTypes &filetypes, bool allfiles);
// Prepares a save dialog: title "Save file as .. ", a prompt before overwriting, no
// file name, the save filters of the kinds, the first filter chosen.
void InitSaveDialog(QFileDialog &sd, const TFileTypes &filetypes, bool allfiles);
// Runs the dialog; true when the user confirmed.
bool ExecuteFileDialog(QFileDialog &dialog);
