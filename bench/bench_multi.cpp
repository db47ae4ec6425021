// Pose of the six-marker board: all markers in view and three of them
// hidden, from scratch and from the previous frame's pose, beside the pose
// of one of its markers alone.
#include <MV/multi.h>

#include <benchmark/benchmark.h>

#include "board_fixture.h"
#include "frame_render.h"

#include <cstring>
#include <vector>

namespace {

using mvtest::kBoardMarkers;

// The board tilted at about 560 units, its corners a little off the exact
// projection as detection gives them; `markers` in view.
struct BoardScene {
    explicit BoardScene(unsigned markers)
    {
        MVParam cam = mvtest::standardTestCamera();
        mvInitCparam(&cam);
        mvFittingMode = 0;
        mvtest::facingPose(20.0, -15.0, 10.0, 10.0, -5.0, 560.0, truth);
        if (board.config == nullptr) return;
        for (int i = 0; i < kBoardMarkers; i++)
            if (markers & (1u << i))
                records.push_back(mvtest::boardRecord(mvParam.mat, truth, i,
                                                      board.config->marker[i].patt_id, i % 4, 0.3));
    }
    mvtest::BoardConfig board{MV_SOURCE_DIR "/bin/Data/multi/"};
    double truth[3][4];
    std::vector<MVMarkerInfo> records;
};

void runMulti(benchmark::State &state, unsigned markers, bool previous)
{
    BoardScene scene(markers);
    MVMultiConfig *c = scene.board.config;
    if (c == nullptr) {
        state.SkipWithError("board configuration not readable");
        return;
    }
    std::vector<MVMarkerInfo> work = scene.records;
    for (auto _ : state) {
        // The estimate may rewrite the records and the pose: start each call alike.
        std::memcpy(work.data(), scene.records.data(), sizeof(MVMarkerInfo) * work.size());
        std::memcpy(c->trans, scene.truth, sizeof c->trans);
        c->prev_valid = previous ? 1 : 0;
        double err = mvMultiGetTransMat(work.data(), static_cast<int>(work.size()), c);
        benchmark::DoNotOptimize(err);
    }
}

BENCHMARK_CAPTURE(runMulti, all_visible, 0x3fu, false);
BENCHMARK_CAPTURE(runMulti, all_visible_previous, 0x3fu, true);
BENCHMARK_CAPTURE(runMulti, three_hidden, 0x29u, false);
BENCHMARK_CAPTURE(runMulti, three_hidden_previous, 0x29u, true);

void BM_SingleBoardMarker(benchmark::State &state)
{
    BoardScene scene(0x01);
    MVMultiConfig *c = scene.board.config;
    if (c == nullptr) {
        state.SkipWithError("board configuration not readable");
        return;
    }
    double conv[3][4];
    for (auto _ : state) {
        double err =
            mvGetTransMat(&scene.records[0], c->marker[0].center, c->marker[0].width, conv);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(conv);
    }
}
BENCHMARK(BM_SingleBoardMarker);

} // namespace
