#pragma once

// Sets the C heap up for the program's work: whole files of a few hundred kilobytes
// read, decoded and dropped one after another, and module trees built and freed.
// By default the heap hands every such block back to the system as soon as it is
// freed and takes it again, page fault by page fault, for the next file; this keeps
// up to 64 MB of freed memory for reuse and serves blocks below 1 MB from the heap;
// larger ones are mapped apart, so that the system gets them back as they are freed.
// Freed modules are handed back now and then (see TFormsAPI::API_DestroyModule and
// ReleaseFreedHeap).
// The heap grows in steps of 1 MB (4 MB once it holds more than 4 MB, 16 MB past
// 16 MB), each faulted in with one call rather than page by page as it is first
// written, in huge pages where the system gives them on request, and so is each block
// mapped apart and what the heap held before this call.
// Called once at the start of a program, before any thread is started.
void ConfigureHeap();

// Hands the heap's freed memory back to the system when it holds more than the 64 MB
// it keeps for reuse.
void ReleaseFreedHeap();
