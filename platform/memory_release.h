// ReleaseIdleMemory: gives back to the system what the program holds without using it. Two
// kinds of pages stay with a running program after a large piece of work: the C library keeps
// the heap's freed pages (a table loaded, copied or written leaves tens of megabytes of them),
// and every page of a font file that text layout once read stays mapped (the kernel maps the
// pages around each one read, so the few glyphs of a CJK font spread over its whole file make
// up megabytes). Both come back on demand: the heap grows again, a font page is read again
// from the page cache.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillet {

struct MemoryReleased {
    size_t fontMappings = 0;  // font file mappings whose pages were let go
};

// Frees the heap's unused pages and lets go of the pages of the font files mapped read-only.
// Call it on the thread that draws text (the font files' mappings belong to it), between
// pieces of work, never while text is laid out.
MemoryReleased ReleaseIdleMemory();

// Sets the C library's heap up for a program that loads, copies and reloads large tables on
// worker threads: no more heaps than the table load has parts, eight (each further heap keeps
// freed memory of its own), and free memory at the top of every heap given back past 2 MB (by
// default that mark follows the largest block freed, tens of megabytes for a large table).
// Call it first in main, before any thread starts.
void SetUpProgramHeap();

// A file name of a font (.ttf, .otf, .ttc, .otc, .pfb, .pfa, .pcf with or without .gz; any case).
bool IsFontFileName(std::string_view path);

}  // namespace quillet
