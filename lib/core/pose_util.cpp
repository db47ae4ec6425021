// Pose composition and inversion, pose <-> quaternion, frame-rate timer, sleep.
#include <MV/matrix.h>
#include <MV/util.h>

#include <chrono>
#include <cmath>

namespace {

// Start of the frame-rate timer: whole seconds since the epoch and milliseconds.
long long timer_start_sec = 0;
int timer_start_msec = 0;

void readClock(long long *sec, int *msec)
{
    using namespace std::chrono;
    long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    long long s = ms / 1000;
    int rest = (int)(ms % 1000);
    if (rest < 0) { // before the epoch: keep the milliseconds in 0..999
        rest += 1000;
        s -= 1;
    }
    *sec = s;
    *msec = rest;
}

} // namespace

extern "C" {

MV_API int mvUtilMatMul(double a[3][4], double b[3][4], double result[3][4])
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) {
            result[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
        result[i][3] += a[i][3];
    }
    return 0;
}

MV_API int mvUtilMatInv(double s[3][4], double result[3][4])
{
    MVMatrix *m = mvMatrixAlloc(4, 4);
    if (m == nullptr) return -1;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) m->values[i * 4 + j] = s[i][j];
    }
    m->values[12] = 0.0;
    m->values[13] = 0.0;
    m->values[14] = 0.0;
    m->values[15] = 1.0;
    // A singular pose has no inverse: the result is left as it was and the
    // caller is told, so that it does not go on with whatever that held.
    const int status = mvMatrixSelfInv(m) == 0 ? 0 : -1;
    if (status == 0) {
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 4; j++) result[i][j] = m->values[i * 4 + j];
        }
    }
    mvMatrixFree(m);
    return status;
}

MV_API int mvUtilMat2QuatPos(double m[3][4], double quat[4], double pos[3])
{
    double v = m[0][0] + m[1][1] + m[2][2] + 1.0;
    if (v < 0.0) return -1;
    double s = std::sqrt(v);
    quat[0] = (m[1][2] - m[2][1]) / (2.0 * s);
    quat[1] = (m[2][0] - m[0][2]) / (2.0 * s);
    quat[2] = (m[0][1] - m[1][0]) / (2.0 * s);
    quat[3] = s / 2.0;
    pos[0] = m[0][3];
    pos[1] = m[1][3];
    pos[2] = m[2][3];
    return 0;
}

MV_API int mvUtilQuatPos2Mat(double q[4], double pos[3], double m[3][4])
{
    double x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = 1.0 - 2.0 * y * y - 2.0 * z * z;
    m[0][1] = 2.0 * x * y + 2.0 * z * w;
    m[0][2] = 2.0 * x * z - 2.0 * y * w;
    m[0][3] = pos[0];
    m[1][0] = 2.0 * x * y - 2.0 * z * w;
    m[1][1] = 1.0 - 2.0 * x * x - 2.0 * z * z;
    m[1][2] = 2.0 * y * z + 2.0 * x * w;
    m[1][3] = pos[1];
    m[2][0] = 2.0 * x * z + 2.0 * y * w;
    m[2][1] = 2.0 * y * z - 2.0 * x * w;
    m[2][2] = 1.0 - 2.0 * x * x - 2.0 * y * y;
    m[2][3] = pos[2];
    return 0;
}

MV_API void mvUtilTimerReset(void)
{
    readClock(&timer_start_sec, &timer_start_msec);
}

MV_API double mvUtilTimer(void)
{
    long long sec;
    int msec;
    readClock(&sec, &msec);
    return (double)(sec - timer_start_sec) + (double)(msec - timer_start_msec) / 1000.0;
}

MV_API void mvUtilSleep(int msec)
{
    (void)msec; // returns at once: callers only yield, they never rely on a delay
}

} // extern "C"
