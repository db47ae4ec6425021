// A user's C++ program, built with find_package(MarkerVision) against an
// installed copy only: the vemo marker's pose in the frame MV_VIDEO_SOURCE names.
#include <MV/mv.h>
#include <MV/param.h>
#include <MV/video.h>

#include <cstdio>

// Sets up the video source, camera parameters and pattern, takes a single frame and prints the
// three rows of the first matching marker's pose; a failed step or no match exits with 1.
int main()
{
    MVParam wparam, cparam;
    int xsize, ysize;
    if (mvVideoOpen("") < 0 || mvVideoInqSize(&xsize, &ysize) < 0) return 1;
    if (mvParamLoad("Data/camera_para.dat", 1, &wparam) < 0) return 1;
    // The stored calibration is adapted to the size of the frames before mvInitCparam installs it.
    mvParamChangeSize(&wparam, xsize, ysize, &cparam);
    mvInitCparam(&cparam);
    int patt_id = mvLoadPatt("Data/patt.vemo");
    if (patt_id < 0) return 1;
    mvVideoCapStart();
    unsigned char *image;
    // Null means no frame is ready yet, so this polls until one arrives.
    while ((image = mvVideoGetImage()) == nullptr) {}
    MVMarkerInfo *marker_info;
    int marker_num;
    if (mvDetectMarker(image, 100, &marker_info, &marker_num) < 0) return 1;
    for (int k = 0; k < marker_num; k++) {
        if (marker_info[k].id != patt_id) continue;
        double center[2] = {0.0, 0.0}, trans[3][4];
        mvGetTransMat(&marker_info[k], center, 80.0, trans);
        for (auto &row : trans)
            std::printf("%10.3f %10.3f %10.3f %10.3f\n", row[0], row[1], row[2], row[3]);
        mvVideoCapStop();
        mvVideoClose();
        return 0;
    }
    std::printf("no marker\n");
    return 1;
}
