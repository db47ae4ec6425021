// The data that ships with the programs, made by our own renderer: the two
// sample marker pictures, the sample camera, and the default video (the vemo
// marker moving and turning in front of the camera).
#ifndef MV_TESTS_SAMPLE_DATA_H
#define MV_TESTS_SAMPLE_DATA_H

#include "frame_render.h"

#include <MV/param.h>

namespace mvtest {

// Pictures inside the borders of the two sample markers ("vemo" and "kanji").
Picture vemoPicture();
Picture kanjiPicture();

// The camera written to Data/camera_para.dat: a plausible 640x480 webcam.
MVParam sampleCamera();

// Draws a sample marker (width 80, on a paper margin of 12) into the frame at
// the pose, through the sample camera.
MarkerCorners renderSampleMarker(Frame &frame, const Picture &picture, const double trans[3][4]);

// The default video: kDefaultVideoFrames frames at 640x480 through the sample
// camera. defaultVideoPose gives the vemo marker's pose (width 80) in frame i.
constexpr int kDefaultVideoFrames = 90;
void defaultVideoPose(int i, double trans[3][4]);
// Renders frame i: a light, slightly noisy desk with the marker at its pose.
Frame renderDefaultVideoFrame(int i);
// The background alone (no marker), as in every frame of the video.
Frame renderVideoBackground();
// A frame of a bundled video: the background, the sample marker `picture` at
// the pose, then light noise from the seed.
Frame renderVideoFrameAt(const Picture &picture, const double trans[3][4], uint32_t noise_seed);

// The marker as printed: side_px x side_px pixels, border and picture, no margin.
Frame renderFlatMarker(const Picture &picture, int side_px);

} // namespace mvtest

#endif
