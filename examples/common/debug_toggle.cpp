/*
 * Flips mvDebug between 0 and 1; the clear is repeated after a swap to reach both buffers.
 */
#include "debug_toggle.h"

#include <MV/gsub.h>
#include <MV/mv.h>

#include <GL/gl.h>

void toggleDebugView(void)
{
    mvDebug = 1 - mvDebug;
    if (mvDebug != 0) return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    mvgSwapBuffers();
    glClear(GL_COLOR_BUFFER_BIT);
    mvgSwapBuffers();
}
