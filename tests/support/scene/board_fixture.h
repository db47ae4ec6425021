// Helpers of the multi-marker tests and benchmarks: the shipped board read
// from a configuration file in a temporary folder, and detection records of
// its markers made from a known board pose.
#ifndef MV_TESTS_BOARD_FIXTURE_H
#define MV_TESTS_BOARD_FIXTURE_H

#include "board_data.h"
#include "image_files.h"
#include "pose_fixture.h"

#include <MV/multi.h>

#include <cmath>
#include <string>

namespace mvtest {

// The board's configuration, its patterns read from pattern_dir (ending in
// "/"); freed with its patterns at the end of the scope. config is NULL when
// the read failed.
class BoardConfig {
public:
    explicit BoardConfig(const std::string &pattern_dir)
    {
        const std::string path = dir_.File("marker.dat");
        if (!WriteBytes(path, boardConfigText(pattern_dir))) return;
        config = mvMultiReadConfigFile(path.c_str());
    }
    ~BoardConfig()
    {
        if (config != nullptr) mvMultiFreeConfig(config);
    }
    BoardConfig(const BoardConfig &) = delete;
    BoardConfig &operator=(const BoardConfig &) = delete;

    MVMultiConfig *config = nullptr;

private:
    TempDir dir_;
};

// Pose of the board's marker i in camera coordinates for the board pose `board`.
inline void boardMarkerPose(const double board[3][4], int i, double conv[3][4])
{
    double mt[3][4];
    boardMarkerTrans(i, mt);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) {
            conv[r][c] = board[r][0] * mt[0][c] + board[r][1] * mt[1][c] + board[r][2] * mt[2][c];
            if (c == 3) conv[r][c] += board[r][3];
        }
}

// The detection record of marker i (pattern slot patt_id, confidence 1) at the
// board pose, reported with orientation dir, its corners moved by the fixed
// jitter pattern of posefix::markerRecord times `jitter`. area is the area of
// the projected square in pixels.
inline MVMarkerInfo boardRecord(const double cpara[3][4], const double board[3][4], int i,
                                int patt_id, int dir = 0, double jitter = 0.0)
{
    double conv[3][4];
    boardMarkerPose(board, i, conv);
    const double center[2] = {0.0, 0.0};
    MVMarkerInfo info = posefix::markerRecord(cpara, conv, center, kBoardMarkerSide, dir, jitter);
    info.id = patt_id;
    double a = 0.0;
    for (int k = 0; k < 4; k++) {
        const double *p = info.vertex[k], *q = info.vertex[(k + 1) % 4];
        a += p[0] * q[1] - q[0] * p[1];
    }
    info.area = static_cast<int>(std::fabs(a) / 2.0);
    return info;
}

} // namespace mvtest

#endif
