#pragma once

// Closes file descriptors on a thread of its own. Closing the last hold on a
// file that a rename replaced gives the file's storage back to the file
// system, which on a disk that discards freed blocks as they are freed takes
// milliseconds per megabyte; a writer hands that close over here and goes on.
// The program's end waits until every descriptor handed over is closed.
void CloseInBackground(int fd);
// Waits until every descriptor handed over so far is closed.
void WaitForBackgroundCloses();
