// Image files of a frames folder (PNG, binary and plain PPM): the input is the
// file. An image that is read must be one the libraries can take, with all of
// its pixels; anything else is reported as a fault.
#include <MV/frame_limits.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framesource/frame_source.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    mvfuzz::MemoryFile file(data, size);
    if (file.path().empty()) return 0;
    int w = -1, h = -1;
    std::vector<unsigned char> bgra;
    std::string err;
    if (!mvsrc::ReadImageFile(file.path(), w, h, bgra, err)) {
        if (err.empty()) {
            std::fprintf(stderr, "image refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    const long long pixels = static_cast<long long>(w) * h;
    if (w <= 0 || h <= 0 || w > 2 * MV_GRID_MAX_SIDE || h > 2 * MV_GRID_MAX_SIDE ||
        pixels > 4LL * MV_GRID_MAX_CELLS || bgra.size() != static_cast<size_t>(pixels) * 4) {
        std::fprintf(stderr, "image of %d x %d read into %zu bytes\n", w, h, bgra.size());
        std::abort();
    }
    return 0;
}
