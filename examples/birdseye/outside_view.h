// birdseye's 3D views: the target seen by the real camera, and the scene seen
// from a movable outside viewpoint (ground, axes, cube and a model of the
// camera). Both multiply the pose onto the projection, so that drawing (and
// the light position) is in marker coordinates.
#ifndef MV_BIRDSEYE_OUTSIDE_VIEW_H
#define MV_BIRDSEYE_OUTSIDE_VIEW_H

#ifdef __cplusplus
extern "C" {
#endif

// The object `name` on the pose `trans` (marker to camera) in window slot
// (xwin, ywin): "target" is the three axis cones; any other name prints
// "unknown object type!!" and draws nothing. Returns 0.
int drawTargetObject(const char *name, double trans[3][4], int xwin, int ywin);
// As drawTargetObject, with the pose already an OpenGL matrix.
int drawNamedObject(const char *name, double gl_para[16], int xwin, int ywin);
// The outside view in window slot (xwin, ywin) from azimuth and elevation (in
// degrees) at `distance` from the marker centre, with the camera model placed
// by the target pose `target_trans`. Returns 0.
int drawExternalView(double azimuth, double elevation, double distance, double target_trans[3][4],
                     int xwin, int ywin);
// The transform from marker coordinates into those of the outside viewpoint.
// `out` is left unwritten when no work matrix can be had.
void computeViewTransform(double azimuth, double elevation, double distance, double out[3][4]);
// The camera model (a yellow lens before a magenta body) at the camera's pose
// in marker coordinates, the inverse of `target_trans`.
void drawCameraModel(double target_trans[3][4]);
// Red, green and blue cones of height 100 along the marker's x, y and z axes.
void drawAxisCones(void);
// Light 0 of both views, and on the first call the shared material.
void setupViewLights(void);

#ifdef __cplusplus
}
#endif

#endif
