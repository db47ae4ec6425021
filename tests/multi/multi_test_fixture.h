// What the multi-marker tests share: counts of the pattern slots and file
// descriptors in use, which a reader's failure paths must give back, poses
// compared bit for bit, and a fixture of the shipped board read in front of a
// known camera at a known pose.
#ifndef MV_TESTS_MULTI_TEST_FIXTURE_H
#define MV_TESTS_MULTI_TEST_FIXTURE_H

#include <MV/multi.h>

#include "board_fixture.h"
#include "core_state.h"
#include "pattern_internal.h"
#include "pose_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mvtest {

// The shipped board's pattern files.
inline const std::string kPatternDir = std::string(MV_SOURCE_DIR) + "/bin/Data/multi/";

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

// Whether two poses are the same to the last bit.
inline bool samePose(const double a[3][4], const double b[3][4])
{
    return std::memcmp(a, b, sizeof(double[3][4])) == 0;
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

    // Records of the given markers at the true pose, in that order, each in
    // an orientation of its own. Corners that are an exact projection are
    // avoided: the start rotation of the single-marker fit may then be
    // refused for rounding.
    std::vector<MVMarkerInfo> records(const std::vector<int> &markers, double jitter = 0.05)
    {
        std::vector<MVMarkerInfo> out;
        for (int i : markers)
            out.push_back(boardRecord(mvParam.mat, truth, i, patt(i), (i * 3) % 4, jitter));
        return out;
    }

    CoreStateGuard core_;
    BoardConfig board_{kPatternDir};
    MVMultiConfig *config = nullptr;
    double truth[3][4];
};

} // namespace mvtest

#endif
