/*
 * Reports and changes mode globals that belong to the core and graphics libraries, so no copy of
 * the state is kept here. The key handler gets the frame count by value, so restarting the count
 * after a switch is up to the caller.
 */
#include "mode_switch.h"

#include "debug_toggle.h"
#include "frame_rate.h"

#include <MV/gsub.h>
#include <MV/mv.h>

#include <stdio.h>

void printModeLines(void)
{
    if (mvFittingMode == 1) printf("FittingMode (Z): INPUT IMAGE\n");
    else printf("FittingMode (Z): COMPENSATED IMAGE\n");

    if (mvImageProcMode == 0) printf("ProcMode (X)   : FULL IMAGE\n");
    else printf("ProcMode (X)   : HALF IMAGE\n");

    if (mvgDrawMode == 0) printf("DrawMode (C)   : GL_DRAW_PIXELS\n");
    else if (mvgTexmapMode == 0) printf("DrawMode (C)   : TEXTURE MAPPING (FULL RESOLUTION)\n");
    else printf("DrawMode (C)   : TEXTURE MAPPING (HALF RESOLUTION)\n");

    if (mvTemplateMatchingMode == 0) printf("TemplateMatchingMode (M)   : Color Template\n");
    else printf("TemplateMatchingMode (M)   : BW Template\n");
}

// Two globals encode three states. Written as (mvgDrawMode, mvgTexmapMode), the steps run (1, 0),
// (1, 1), (0, 1) and back to (1, 0); the texture mode is left over while pixels are drawn, hence
// its reset on entering textures.
void cycleDrawMode(void)
{
    if (mvgDrawMode == 0) {
        mvgDrawMode = 1;
        mvgTexmapMode = 0;
    } else if (mvgTexmapMode == 0) {
        mvgTexmapMode = 1;
    } else {
        mvgDrawMode = 0;
    }
}

int switchViewMode(unsigned char key, int frames)
{
    if (key == 'd') {
        printFrameRate(frames);
        toggleDebugView();
        return 1;
    }
    if (key == 'c') {
        cycleDrawMode();
        printFrameRate(frames);
        return 1;
    }
    return 0;
}
