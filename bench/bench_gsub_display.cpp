// Per-frame cost of the frame display (needs an X display; under Xvfb with
// Mesa's software renderer the figures are those of the CPU).
#include <MV/gsub.h>

#include "gl_window.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <stdlib.h>

namespace {

const int kWidth = 640, kHeight = 480;

std::vector<unsigned char> &frame()
{
    static std::vector<unsigned char> f = codedFrame(kWidth, kHeight);
    return f;
}

void openWindowOnce()
{
    static bool open = false;
    if (open) return;
    open = true;
    static MVParam p = windowTestCamera(kWidth, kHeight, 40.0, 1.0);
    mvgInit(&p, 1.0, 0, 0, 0, 0);
}

// One frame shown in a slot: drawMode 0 pixels, 1 the textured mesh from its
// compiled list (copy, texture upload, list call).
void showFrames(benchmark::State &state, int drawMode, int texmapMode, int xwin, int ywin)
{
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    openWindowOnce();
    mvgDrawMode = drawMode;
    mvgTexmapMode = texmapMode;
    mvgDrawMode2D();
    for (auto _ : state) {
        mvgDispImage(frame().data(), xwin, ywin);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PixelDrawing(benchmark::State &state)
{
    showFrames(state, 0, 0, 0, 0);
}
void BM_TexturedCompiledMesh(benchmark::State &state)
{
    showFrames(state, 1, 0, 0, 0);
}
void BM_TexturedHalfRows(benchmark::State &state)
{
    showFrames(state, 1, 1, 0, 0);
}

BENCHMARK(BM_PixelDrawing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TexturedCompiledMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TexturedHalfRows)->Unit(benchmark::kMicrosecond);

} // namespace
