// What the multi-marker tests share: counts of the pattern slots and file
// descriptors in use, which a reader's failure paths must give back, and a
// fixture of the shipped board read in front of a known camera at a known pose.
#ifndef MV_TESTS_MULTI_TEST_FIXTURE_H
#define MV_TESTS_MULTI_TEST_FIXTURE_H

#include <MV/multi.h>

#include "board_fixture.h"
#include "core_state.h"
#include "pattern_internal.h"
#include "pose_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mvtest {

// Pattern slots in use.
inline int loadedSlots()
{
    if (mvPatternCount <= 0) return 0;
    int n = 0;
    for (int i = 0; i < MV_MAX_PATTERNS; i++) n += mvPatternSlotState[i] != MV_PATT_FREE;
    return n;
}

// Descriptors the process holds open.
inline int openFiles()
{
    int n = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        n++;
    }
    return n;
}

// The shipped board through the standard test camera, at the pose `truth`.
class BoardAtTruth : public ::testing::Test {
protected:
    void SetUp() override
    {
        MVParam cam = standardTestCamera();
        mvInitCparam(&cam);
        // The records are ideal projections: fit them as they stand, as the
        // board tracker does.
        mvFittingMode = 0;
        ASSERT_NE(board_.config, nullptr);
        config = board_.config;
        facingPose(20.0, -15.0, 10.0, 10.0, -5.0, 600.0, truth);
    }
    int patt(int i) const { return config->marker[i].patt_id; }

    CoreStateGuard core_;
    BoardConfig board_{std::string(MV_SOURCE_DIR) + "/bin/Data/multi/"};
    MVMultiConfig *config = nullptr;
    double truth[3][4];
};

} // namespace mvtest

#endif
