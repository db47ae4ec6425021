// Frames of dotboard and lenswarp: the capture interface.
#include "calib_capture.h"

#include <MV/util.h>
#include <MV/video.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Joins the command line arguments into one configuration string, opens the video with it and
// passes frames on as the library's own image pointers. A failure while opening ends the process
// with code 1.
int calibVideoConfig(int argc, char **argv, char *config, size_t size)
{
    size_t len = 0;
    config[0] = '\0';
    for (int i = 1; i < argc; i++) {
        const size_t n = std::strlen(argv[i]);
        // Counts the space and the argument, keeping one byte for the terminator: with size 8, a
        // first "abc" makes len 4, and a second needs 8 > 7, so config is emptied.
        if (len + 1 + n > size - 1) {
            config[0] = '\0';
            return -1;
        }
        config[len++] = ' ';
        std::memcpy(config + len, argv[i], n + 1);
        len += n;
    }
    return 0;
}

void calibCaptureOpen(int argc, char **argv, size_t config_size, int *xsize, int *ysize)
{
    // Static, so the string handed to mvVideoOpen still exists after this function returns.
    static std::vector<char> config;
    config.assign(config_size, '\0');
    if (calibVideoConfig(argc, argv, config.data(), config_size) < 0) {
        std::printf("The command line is too long for the video configuration "
                    "(at most %d characters).\n",
                    (int)config_size - 1);
        std::exit(1);
    }
    if (mvVideoOpen(config.data()) < 0) std::exit(1);
    if (mvVideoInqSize(xsize, ysize) < 0) std::exit(1);
}

void calibCaptureStart(void)
{
    mvVideoCapStart();
}

unsigned char *calibCaptureLiveFrame(void)
{
    mvVideoCapNext();
    return mvVideoGetImage();
}

unsigned char *calibCaptureGrab(void)
{
    // Waits without a time limit, so the caller never gets null.
    unsigned char *frame;
    while ((frame = mvVideoGetImage()) == nullptr) mvUtilSleep(2);
    return frame;
}

void calibCaptureStop(void)
{
    mvVideoCapStop();
}

void calibCaptureEnd(void)
{
    mvVideoCapStop();
    mvVideoClose();
}
