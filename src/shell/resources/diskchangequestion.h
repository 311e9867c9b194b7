#pragma once

#include <QString>

#include <functional>

class FileStamp;
class QWidget;

// What a person chose when a save would replace a file that changed on disk since
// the page read it: write the page's content over it anyway, save it under another
// name, or leave both as they are (the page keeps its edits).
enum class TDiskChangeAnswer { Overwrite, SaveAs, Cancel };

// Asks about the file at path, which changed on disk since it was opened:
// "Overwrite", "Save as ..." or "Cancel" (Escape and closing the box cancel).
TDiskChangeAnswer AskChangedOnDisk(QWidget *owner, const QString &path);

// Before a save replaces the file at path that the page read with the stamp:
// Overwrite at once when the file is still the one read (or was never read),
// else the person's answer.
TDiskChangeAnswer ConfirmSaveOverFile(QWidget *owner, const QString &path, const FileStamp &stamp);

// The box AskChangedOnDisk shows. Tests put their own answer in its place.
std::function<TDiskChangeAnswer(QWidget *owner, const QString &path)> &DiskChangeQuestion();
