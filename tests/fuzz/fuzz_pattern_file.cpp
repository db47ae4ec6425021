// Pattern files: the input is the file. It is loaded beside three shipped
// patterns, and fixed patches are matched against the store in colour, mono
// and eigen-basis mode, before the basis is built (the eigen-basis mode then
// correlates) and, for some files, with a basis of the four patterns. Freeing
// the new pattern leaves three, too few for a basis, so that a run builds one
// basis at most.
#include <MV/mv.h>

#include <cstdint>
#include <cstring>

#include "fuzz_input.h"
#include "pattern_internal.h"

namespace {

typedef unsigned char Patch[16][16][3];

void matchAll()
{
    static Patch patches[3];
    static bool made = false;
    if (!made) {
        uint32_t s = 12345;
        for (int i = 0; i < 768; i++) {
            s = s * 1664525u + 1013904223u;
            (&patches[0][0][0][0])[i] = static_cast<unsigned char>(s >> 24);
            (&patches[1][0][0][0])[i] = ((i / 3) % 16 + (i / 48)) % 2 ? 20 : 235;
        }
        std::memset(patches[2], 128, sizeof patches[2]); // no contrast
        made = true;
    }
    const int modes[][2] = {{0, 0}, {1, 0}, {0, 1}}; // colour, mono, eigen basis
    for (const auto &m : modes) {
        mvTemplateMatchingMode = m[0];
        mvMatchingPCAMode = m[1];
        for (const Patch &p : patches) {
            int id, dir;
            double cf;
            mvIdentifyPattern(p, &id, &dir, &cf);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string vemo = mvfuzz::SourcePath("bin/Data/patt.vemo");
    static const std::string kanji = mvfuzz::SourcePath("bin/Data/patt.kanji");
    static bool loaded = false;
    if (!loaded) {
        for (const std::string *p : {&vemo, &kanji, &vemo}) mvLoadPatt(p->c_str());
        loaded = true;
    }
    mvfuzz::MemoryFile file(data, size);
    if (file.path().empty()) return 0;
    const int slot = mvLoadPatt(file.path().c_str());
    if (slot < 0) return 0;
    matchAll(); // no valid basis
    // A load and a free build the basis of the four, the new pattern among them.
    // That costs more than all the rest, so only files whose length is a
    // multiple of 4 take that path.
    if (size % 4 == 0) {
        const int extra = mvLoadPatt(vemo.c_str());
        if (extra >= 0) mvFreePatt(extra);
        matchAll();
    }
    mvFreePatt(slot);
    return 0;
}
