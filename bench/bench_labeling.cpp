// Labeling and candidate search on rendered scenes, beside the memory-bound
// floor of one pass that sums every byte of the frame.
#include <MV/mv.h>

#include "frame_render.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <utility>

using namespace mvtest;

namespace {

// The values are fixed because they index the cache in scene() and are passed as benchmark
// arguments.
enum Scene { kMarkers = 0, kClutter = 1 };

// A light background with three markers, or a frame full of small dark blobs.
const Frame &scene(int scene_kind, int width, int height)
{
    // One map per scene kind, keyed by frame size. Inserting into a std::map leaves its existing
    // elements in place, so references returned earlier stay valid.
    static std::map<std::pair<int, int>, Frame> cache[2];
    auto key = std::make_pair(width, height);
    auto it = cache[scene_kind].find(key);
    if (it != cache[scene_kind].end()) return it->second;

    Frame f;
    if (scene_kind == kMarkers) {
        f = markerScene(width, height, 6, 7);
    } else {
        f = makeFrame(width, height, gray(200));
        uint32_t s = 12345;
        // A linear congruential generator that wraps modulo 2^32. The low bits of such a generator
        // repeat after short periods, so the lowest eight are dropped before the callers take
        // remainders.
        auto rnd = [&]() {
            s = s * 1664525u + 1013904223u;
            return s >> 8;
        };
        // One blob per 150 pixels: 2048 at 640x480 and 6144 at 1280x720, so the density is the
        // same at both sizes.
        const int blobs = width * height / 150;
        for (int k = 0; k < blobs; k++) {
            const int x = rnd() % width, y = rnd() % height;
            const int w = 1 + rnd() % 6, h = 1 + rnd() % 6;
            fillRect(f, x, y, x + w - 1, y + h - 1, gray(static_cast<uint8_t>(rnd() % 90)));
        }
        // A few squares of candidate size among the clutter.
        for (int k = 0; k < 12; k++) {
            // x is at most width - 61 and the largest square reaches 35 further, to width - 26, so
            // the squares stay inside the frame; the same holds for y and height.
            const int x = 20 + rnd() % (width - 80), y = 20 + rnd() % (height - 80);
            fillRect(f, x, y, x + 24 + k, y + 24 + k, kBlack);
        }
        addNoise(f, 6, 4);
    }
    return cache[scene_kind].emplace(key, std::move(f)).first->second;
}

// mvLabeling is given no frame size, so the size goes into the library's globals first, together
// with the processing mode. Call this before labeling whenever the frame changes.
void useFrame(const Frame &f, int mode)
{
    mvImXsize = f.width;
    mvImYsize = f.height;
    mvImageProcMode = mode;
    mvDebug = 0;
}

void BM_SumBytes(benchmark::State &state)
{
    const Frame &f =
        scene(kMarkers, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const unsigned char *p = f.data();
    const size_t n = f.pixels.size();
    for (auto _ : state) {
        // 32-bit partial sums over blocks of 64 KiB (no overflow), which the
        // compiler vectorises well: the pass is then bound by memory, not by adds.
        uint64_t sum = 0;
        for (size_t b = 0; b < n; b += 65536) {
            // The last block ends at n when fewer than 65536 bytes remain. A full block sums to at
            // most 65536 * 255 = 16711680, far below the 32-bit limit.
            const size_t e = b + 65536 < n ? b + 65536 : n;
            uint32_t part = 0;
            for (size_t i = b; i < e; i++) part += p[i];
            sum += part;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_Labeling(benchmark::State &state)
{
    const Frame &f = scene(static_cast<int>(state.range(2)), static_cast<int>(state.range(0)),
                           static_cast<int>(state.range(1)));
    useFrame(f, static_cast<int>(state.range(3)));
    unsigned char *p = const_cast<unsigned char *>(f.data());
    int num = 0, *area, *clip, *ref;
    double *pos;
    for (auto _ : state) {
        int16_t *img = mvLabeling(p, 100, &num, &area, &pos, &clip, &ref);
        benchmark::DoNotOptimize(img);
    }
    state.counters["regions"] = num;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(f.pixels.size()));
}

void BM_DetectMarker2(benchmark::State &state)
{
    const Frame &f = scene(static_cast<int>(state.range(2)), static_cast<int>(state.range(0)),
                           static_cast<int>(state.range(1)));
    useFrame(f, static_cast<int>(state.range(3)));
    int num = 0, *area = nullptr, *clip = nullptr, *ref = nullptr;
    double *pos = nullptr;
    // Labeling runs once, outside the timed loop, so that only the candidate search is measured;
    // each pass reads the same label image and region tables.
    int16_t *img =
        mvLabeling(const_cast<unsigned char *>(f.data()), 100, &num, &area, &pos, &clip, &ref);
    if (img == nullptr || num == 0) {
        state.SkipWithError("labeling found nothing");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        MVMarkerInfo2 *m = mvDetectMarker2(img, num, ref, area, pos, clip, 100000, 70, 1.0, &count);
        benchmark::DoNotOptimize(m);
    }
    state.counters["candidates"] = count;
}

// The order of the arguments is a contract with BM_SumBytes, which reads the width from range(0)
// and the height from range(1).
void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"w", "h"});
    for (auto wh : {std::make_pair(640, 480), std::make_pair(1280, 720)})
        b->Args({wh.first, wh.second});
}

// Eight combinations: two sizes, two scene kinds and two processing modes. BM_Labeling and
// BM_DetectMarker2 read them by position, with the scene in range(2) and the mode in range(3).
void scenes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"w", "h", "clutter", "half"});
    for (auto wh : {std::make_pair(640, 480), std::make_pair(1280, 720)})
        for (int sc : {kMarkers, kClutter})
            for (int mode : {0, 1}) b->Args({wh.first, wh.second, sc, mode});
}

} // namespace

BENCHMARK(BM_SumBytes)->Apply(sizes);
BENCHMARK(BM_Labeling)->Apply(scenes);
BENCHMARK(BM_DetectMarker2)->Apply(scenes);
