// The bundled videos of the samples that need more than the default video:
// two markers on one sheet (for the marker relation), and one marker seen from
// a camera circling it (for the outside view). Frames are 640x480 through the
// sample camera, markers of width 80 on the default video's desk.
#ifndef MV_DATAGEN_SAMPLE_VIDEOS_H
#define MV_DATAGEN_SAMPLE_VIDEOS_H

#include "frame_render.h"

#include <string>

namespace mvtest {

// The pair video: the vemo marker and, 180 units to its right and turned by
// 20 degrees about the sheet's normal, the kanji marker, on one sheet that
// sways a little. Their relation (kanji in vemo coordinates) never changes.
constexpr int kPairVideoFrames = 90;
void pairVideoPoses(int i, double vemo[3][4], double kanji[3][4]);
void pairVideoRelation(double relation[3][4]);
Frame renderPairVideoFrame(int i);

// The orbit video: the camera goes once around the vemo marker, 40 to 60
// degrees above its plane and 280 to 320 units from its centre, always
// looking at the centre, the marker's +Z side up.
constexpr int kOrbitVideoFrames = 120;
void orbitVideoPose(int i, double trans[3][4]);
Frame renderOrbitVideoFrame(int i);

// Writes frames 0 .. frames - 1 of `render` into dir as frame_0000.png, ...
// and prints how many; returns 0, or 1 after naming a file it cannot write.
int writeVideo(const std::string &dir, int frames, Frame (*render)(int));

} // namespace mvtest

#endif
