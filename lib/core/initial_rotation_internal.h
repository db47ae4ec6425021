// Internal interface of the start rotation from edge lines; also serves the
// dot-grid camera calibration, which orthogonalises axes it takes from a grid.
#ifndef MV_CORE_INITIAL_ROTATION_INTERNAL_H
#define MV_CORE_INITIAL_ROTATION_INTERNAL_H

extern "C" {

// Negates the camera-space direction `dir` when its image runs against the
// image direction from corner `st` to corner `ed`. Returns 0, or -1 when a
// point projects with a zero third coordinate, when the left 3x3 block of
// cpara is singular or when the work matrix cannot be made.
int mvInitRotOrientAxis(double dir[3], double st[2], double ed[2], double cpara[3][4]);

// Replaces rows 0 and 1 of wdir (two unit vectors) by the orthogonal pair in
// their plane that turns each by the same angle; row 2 is not touched.
// Returns 0, or -1 when the two are parallel or no pair can be found.
int mvInitRotOrthogonalize(double wdir[3][3]);

} // extern "C"

#endif
