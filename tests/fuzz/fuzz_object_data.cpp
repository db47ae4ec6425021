// The object data file of objectshow: the input is the file, its pattern
// names taken from the shipped data folder (the target works in bin/, where
// "Data/patt.vemo" is found). Every pattern that a run loads is freed again,
// also those that a failed read leaves loaded, so that each run starts with
// the same free pattern store.
#include <MV/mv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "object_data.h"
#include "pattern_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        if (chdir(mvfuzz::SourcePath("bin").c_str()) != 0) std::abort();
        ready = true;
    }
    mvfuzz::MemoryFile file(data, size);
    if (file.path().empty()) return 0;
    int before[MV_MAX_PATTERNS];
    std::memcpy(before, mvPatternSlotState, sizeof before);
    int num = 0;
    ObjectData *objects = readObjectData(file.path().c_str(), &num);
    std::free(objects);
    for (int i = 0; i < MV_MAX_PATTERNS; i++)
        if (before[i] == MV_PATT_FREE && mvPatternSlotState[i] != MV_PATT_FREE) mvFreePatt(i);
    return 0;
}
