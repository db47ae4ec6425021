/* A user's program, built against an installed copy of the libraries only: it
 * finds the vemo marker in the frame MV_VIDEO_SOURCE names and prints its pose. */
#include <MV/mv.h>
#include <MV/param.h>
#include <MV/video.h>

#include <stdio.h>

int main(void)
{
    MVParam wparam, cparam;
    MVMarkerInfo *marker_info;
    unsigned char *image;
    double center[2] = {0.0, 0.0}, trans[3][4];
    int xsize, ysize, patt_id, marker_num, i, k;

    if (mvVideoOpen("") < 0 || mvVideoInqSize(&xsize, &ysize) < 0) return 1;
    if (mvParamLoad("Data/camera_para.dat", 1, &wparam) < 0) return 1;
    mvParamChangeSize(&wparam, xsize, ysize, &cparam);
    mvInitCparam(&cparam);
    if ((patt_id = mvLoadPatt("Data/patt.vemo")) < 0) return 1;
    mvVideoCapStart();
    while ((image = mvVideoGetImage()) == NULL) {}
    if (mvDetectMarker(image, 100, &marker_info, &marker_num) < 0) return 1;
    for (k = 0; k < marker_num; k++) {
        if (marker_info[k].id != patt_id) continue;
        mvGetTransMat(&marker_info[k], center, 80.0, trans);
        for (i = 0; i < 3; i++)
            printf("%10.3f %10.3f %10.3f %10.3f\n", trans[i][0], trans[i][1], trans[i][2],
                   trans[i][3]);
        mvVideoCapStop();
        mvVideoClose();
        return 0;
    }
    printf("no marker\n");
    return 1;
}
