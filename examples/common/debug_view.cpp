/*
 * Draws the detector's working image, choosing the display call by mvImageProcMode, and overlays
 * outlines of identified markers.
 */
#include "debug_view.h"

#include <MV/gsub.h>

#include <GL/gl.h>

void drawDebugImage(int xwin, int ywin)
{
    if (mvImageProcMode == 1) mvgDispHalfImage(mvImage, xwin, ywin);
    else mvgDispImage(mvImage, xwin, ywin);
}

void drawDebugView(const unsigned char *frame, MVMarkerInfo *marker_info, int marker_num)
{
    mvgDispImage(frame, 1, 1);
    drawDebugImage(2, 1);

    glColor3f(1.0f, 0.0f, 0.0f);
    glLineWidth(3.0f);
    for (int i = 0; i < marker_num; i++) {
        // Squares that matched no pattern have a negative id and get no outline.
        if (marker_info[i].id < 0) continue;
        mvgDrawSquare(marker_info[i].vertex, 2, 1);
    }
    glLineWidth(1.0f);
}
