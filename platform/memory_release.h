// ReleaseIdleMemory: gives back to the system the heap pages the C library keeps after a large
// piece of work (a table loaded, copied or written leaves tens of megabytes of them); the heap
// grows again on demand.
#pragma once

namespace quillet {

// Frees the heap's unused pages. Call it between pieces of work.
void ReleaseIdleMemory();

// Sets the C library's heap up for a program that loads, copies and reloads large tables:
// no more than eight heaps (each further heap keeps freed memory of its own), and free memory
// at the top of every heap given back past 128 KB (by default that mark follows the largest
// block freed, tens of megabytes for a large table). Call it first in main, before any thread
// starts.
void SetUpProgramHeap();

}  // namespace quillet
