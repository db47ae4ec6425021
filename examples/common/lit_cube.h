// The samples' lit cube: light 0 from above and in front, a shiny material of
// one colour, a solid cube standing on the marker plane.
#ifndef MV_COMMON_LIT_CUBE_H
#define MV_COMMON_LIT_CUBE_H

#ifdef __cplusplus
extern "C" {
#endif

// Enables lighting and light 0 and sets the light and a front material whose
// specular and ambient colour is `colour` (RGBA) with shininess 50.
void setupCubeLighting(const float colour[4]);
// Draws over the main window, in the camera's projection, a lit solid cube of
// side `size` and colour `colour` (RGBA) whose bottom face lies in the marker
// plane of the pose `trans` (marker to camera). Leaves lighting and the depth
// test off.
void drawLitCube(double trans[3][4], double size, const float colour[4]);

#ifdef __cplusplus
}
#endif

#endif
