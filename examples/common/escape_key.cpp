/*
 * Ends the program on Escape, printing the rate before cleanup runs.
 */
#include "escape_key.h"

#include "frame_rate.h"

#include <stdlib.h>

void quitOnEscape(unsigned char key, int frames, void (*cleanup)(void))
{
    if (key != 0x1b) return;
    printFrameRate(frames);
    cleanup();
    exit(0);
}
