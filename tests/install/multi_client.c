/* A user's program on the multi-marker library, built against an installed
 * copy only: it reads the shipped board configuration (its patterns with it),
 * prints each marker's slot and first corner on the board, and the estimate
 * from a frame in which nothing was detected. */
#include <MV/multi.h>
#include <MV/param.h>

#include <stdio.h>

int main(void)
{
    MVParam cparam;
    MVMultiConfig *config;
    MVMarkerInfo none[1];
    int i;

    if (mvParamLoad("Data/camera_para.dat", 1, &cparam) < 0) return 1;
    mvInitCparam(&cparam);
    if ((config = mvMultiReadConfigFile("Data/multi/marker.dat")) == NULL) return 1;
    printf("markers %d\n", config->marker_num);
    for (i = 0; i < config->marker_num; i++)
        printf("slot %d corner %.1f %.1f %.1f\n", config->marker[i].patt_id,
               config->marker[i].pos3d[0][0], config->marker[i].pos3d[0][1],
               config->marker[i].pos3d[0][2]);
    printf("estimate %.1f\n", mvMultiGetTransMat(none, 0, config));
    mvMultiFreeConfig(config);
    return 0;
}
