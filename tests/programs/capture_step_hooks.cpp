// Linked over the capture interface's start, stop and close in the traced
// builds of the calibration programs (tests/programs/CMakeLists.txt): each
// call is reported as a "trace capture <step>" line, in order with what the
// program prints, and then made.
#include <MV/video.h>

#include <cstdio>

extern "C" {
int __real_mvVideoCapStart(void);
int __real_mvVideoCapStop(void);
int __real_mvVideoClose(void);

int __wrap_mvVideoCapStart(void)
{
    std::printf("trace capture start\n");
    return __real_mvVideoCapStart();
}

int __wrap_mvVideoCapStop(void)
{
    std::printf("trace capture stop\n");
    return __real_mvVideoCapStop();
}

int __wrap_mvVideoClose(void)
{
    std::printf("trace capture close\n");
    return __real_mvVideoClose();
}
}
