/*
 * Measures the frame rate by restarting the library timer whenever the count is 0.
 */
#include "frame_rate.h"

#include <MV/mv.h>

#include <stdio.h>

void countFrame(int *frames)
{
    if (*frames == 0) mvUtilTimerReset();
    (*frames)++;
}

void printFrameRate(int frames)
{
    printf("*** %f (frame/sec)\n", (double)frames / mvUtilTimer());
}
