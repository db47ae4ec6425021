// The synthetic images of stripetrack: one-pixel stripes and a grid of light
// lines, in bytes 0 to 2 of a frame of 4 bytes per pixel (rows top first).
#ifndef MV_STRIPETRACK_TEST_IMAGE_H
#define MV_STRIPETRACK_TEST_IMAGE_H

enum { TEST_ROWS = 0, TEST_COLUMNS = 1, TEST_GRID = 2 };

// Fills the xsize x ysize frame `image` with test image `mode`:
//   TEST_ROWS     255 on even rows, 0 on odd rows;
//   TEST_COLUMNS  255 on even columns, 0 on odd columns;
//   TEST_GRID     255 on every 64th column and 48th row and on the last column
//                 and row, 0 in the cells between.
// Byte 3 of every pixel is left as it is; any other mode leaves the image alone.
void fillTestImage(unsigned char *image, int xsize, int ysize, int mode);

#endif
