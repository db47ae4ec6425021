// Frame display: pixel drawing, or a texture on a 20 x 20 mesh placed at the
// distortion-free positions of a regular grid of observed points. Each mesh is
// compiled once per slot (and row step) into a display list, so a frame costs
// one copy, one texture upload per texture and one list call.
#include "gsub_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
MV_API int mvgDrawMode;
MV_API int mvgTexmapMode;
}

namespace {

const int kMeshRows = 20;
const int kCacheSlots = 10;

// Copy of the frame from which a texture is loaded, padded so that every
// block an upload reads lies inside it. Grows when a larger one is needed.
struct StagingBuffer {
    unsigned char *data = nullptr;
    size_t size = 0;
};

unsigned char *stage(StagingBuffer &buf, size_t bytes)
{
    if (buf.size < bytes) {
        unsigned char *p = (unsigned char *)calloc(bytes, 1);
        if (p == nullptr) {
            printf("malloc error!!\n");
            exit(1);
        }
        free(buf.data);
        buf.data = p;
        buf.size = bytes;
    }
    return buf.data;
}

struct ListEntry {
    GLuint list;
    bool pending; // still to be compiled
};

// List cache of one textured display: the compiled mesh of each cache index
// (and texmap mode), every entry marked pending by the display's first call.
template <int Modes> struct ListCache {
    ListEntry entries[kCacheSlots][Modes];
    bool first = true; // the display has not run yet
};

StagingBuffer mvgStagingBuffer[3]; // one texture, two textures, half size
ListCache<2> listOne, listTwo;
ListCache<1> listHalf;
int lastStepOne = -1, lastStepTwo = -1;

// Cache index of a slot; -1 for a slot outside the table.
int cacheIndex(int xwin, int ywin)
{
    int index;
    if (xwin == 0 && ywin == 0) index = 0;
    else if (xwin == 1 && ywin == 0) index = 1;
    else index = (ywin - 1) * mvgSubColumns + xwin + 1;
    return (index >= 0 && index < kCacheSlots) ? index : -1;
}

// The cache entry of a slot in texmap mode `mode`, after marking every entry
// on the cache's first use; nullptr for a slot outside the table.
template <int Modes> ListEntry *cacheEntry(ListCache<Modes> &cache, int xwin, int ywin, int mode)
{
    if (cache.first) {
        for (auto &slot : cache.entries)
            for (ListEntry &e : slot) e.pending = true;
        cache.first = false;
    }
    int index = cacheIndex(xwin, ywin);
    return index >= 0 ? &cache.entries[index][mode] : nullptr;
}

// Row step of the full-size textured displays: texmap mode 1 loads every
// second frame row. The step less one is the texmap mode's cache column.
int rowStep()
{
    return (mvgTexmapMode == 1) ? 2 : 1;
}

// Window position of an ideal image point shown in a slot.
void placeInSlot(double x, double y, int xwin, int ywin, double *wx, double *wy)
{
    if (xwin == 0 && ywin == 0) {
        *wx = x * mvgZoom;
        *wy = mvgWindowHeight - y * mvgZoom;
    } else if (xwin == 1 && ywin == 0) {
        *wx = mvgMainWidth + x * mvgZoom;
        *wy = mvgWindowHeight - y * mvgZoom;
    } else {
        *wx = (xwin - 1) * mvgSubWidth + x * mvgZoom / 2.0;
        *wy = mvgWindowHeight - mvgMainHeight - (ywin - 1) * mvgSubHeight - y * mvgZoom / 2.0;
    }
}

// A column layout of a mesh: observed x of column i is x0 + (span * i) / count,
// its texture coordinate sscale * i / count.
struct MeshColumns {
    int count;
    double x0;
    int span;
    double sscale;
};

// Draws the mesh of one texture: `c.count` columns and 20 rows over the frame,
// each cell one quadrilateral at its ideal corners. With `cull`, cells whose
// mapped shape is folded or lies outside the image are left out.
void drawMesh(const MeshColumns &c, double tscale, int xwin, int ywin, bool cull)
{
    const double *dist = mvgCameraParam.dist_factor;
    for (int j = 1; j <= kMeshRows; j++) {
        double y0 = (double)(mvgImageHeight * (j - 1)) / kMeshRows;
        double y1 = (double)(mvgImageHeight * j) / kMeshRows;
        double t0 = tscale * (j - 1) / kMeshRows;
        double t1 = tscale * j / kMeshRows;
        for (int i = 1; i <= c.count; i++) {
            double x0 = c.x0 + (double)(c.span * (i - 1)) / c.count;
            double x1 = c.x0 + (double)(c.span * i) / c.count;
            double s0 = c.sscale * (i - 1) / c.count;
            double s1 = c.sscale * i / c.count;
            double ox[4] = {x0, x1, x1, x0};
            double oy[4] = {y0, y0, y1, y1};
            double ix[4], iy[4];
            for (int k = 0; k < 4; k++) mvParamObserv2Ideal(dist, ox[k], oy[k], &ix[k], &iy[k]);
            if (cull) {
                if (ix[1] < ix[0] || ix[3] > ix[2] || iy[3] < iy[0] || iy[2] < iy[1]) continue;
                if (ix[1] < 0 || ix[2] < 0) continue;
                if (ix[0] > mvgImageWidth || ix[3] > mvgImageWidth) continue;
                if (iy[3] < 0 || iy[2] < 0) continue;
                if (iy[0] > mvgImageHeight || iy[1] > mvgImageHeight) continue;
            }
            double s[4] = {s0, s1, s1, s0};
            double t[4] = {t0, t0, t1, t1};
            glBegin(GL_QUADS);
            for (int k = 0; k < 4; k++) {
                double wx, wy;
                placeInSlot(ix[k], iy[k], xwin, ywin, &wx, &wy);
                glTexCoord2d(s[k], t[k]);
                glVertex3d(wx, wy, -1.0);
            }
            glEnd();
        }
    }
}

// How a mesh reaches the window: drawn directly (a slot without cache entry),
// compiled into its list while drawn (first use), or by calling its list.
enum class MeshPass { Direct, Compile, Call };

MeshPass passOf(const ListEntry *entry)
{
    if (entry == nullptr) return MeshPass::Direct;
    return entry->pending ? MeshPass::Compile : MeshPass::Call;
}

template <typename Draw> void runMesh(MeshPass pass, GLuint list, Draw draw)
{
    switch (pass) {
    case MeshPass::Direct:
        draw();
        break;
    case MeshPass::Compile:
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        draw();
        glEndList();
        break;
    case MeshPass::Call:
        glCallList(list);
        break;
    }
}

// Texture upload: a new definition when the row step changed, otherwise a
// replacement of the contents.
void upload(int width, int height, bool redefine, const unsigned char *pixels)
{
    if (redefine) {
        glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    }
}

void beginTextured(GLuint texture, int rowLength)
{
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
}

void endTextured()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Full-size frame in the staging buffer: the frame itself plus room for the
// pixels the last row of an upload reads beyond it.
unsigned char *stageFullFrame(StagingBuffer &buf, const unsigned char *image)
{
    size_t frameBytes = (size_t)mvgImageWidth * mvgImageHeight * 4;
    size_t bytes =
        (size_t)mvgImageWidth * mvgTexHeight * 4 + (size_t)(mvgTexWidth + mvgTexWidth2) * 4;
    unsigned char *p = stage(buf, bytes);
    memcpy(p, image, frameBytes);
    return p;
}

void setSlotScissor(int xwin, int ywin)
{
    int w = (int)(mvgImageWidth * mvgZoom);
    int h = (int)(mvgImageHeight * mvgZoom);
    if (xwin == 0 && ywin == 0) {
        glScissor(0, mvgWindowHeight - h, w, h);
    } else if (xwin == 1 && ywin == 0) {
        // The area of main-area size right of the main area, where the mesh goes.
        glScissor(mvgMainWidth, mvgWindowHeight - h, w, h);
    } else {
        glScissor((xwin - 1) * mvgSubWidth, mvgWindowHeight - mvgMainHeight - ywin * mvgSubHeight,
                  mvgSubWidth, mvgSubHeight);
    }
    glEnable(GL_SCISSOR_TEST);
}

void pixelsAt(const unsigned char *image, int width, int height, float zoom, int xwin, int ywin)
{
    float x, y;
    if (xwin == 0 && ywin == 0) {
        x = 0.0f;
        y = (float)mvgWindowHeight - 0.5f;
    } else if (xwin == 1 && ywin == 0) {
        x = (float)mvgMainWidth;
        y = (float)mvgWindowHeight - 0.5f;
    } else {
        x = (float)((xwin - 1) * mvgSubWidth);
        y = (float)(mvgWindowHeight - mvgMainHeight - (ywin - 1) * mvgSubHeight) - 0.5f;
    }
    glPixelZoom(zoom, -zoom);
    glRasterPos3f(x, y, -1.0f);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, image);
}

bool isMainOrRight(int xwin, int ywin)
{
    return ywin == 0 && (xwin == 0 || xwin == 1);
}

} // namespace

extern "C" {

void mvgDispImageByPixels(const unsigned char *image, int xwin, int ywin)
{
    float z = isMainOrRight(xwin, ywin) ? (float)mvgZoom : (float)(mvgZoom / 2.0);
    pixelsAt(image, mvgImageWidth, mvgImageHeight, z, xwin, ywin);
}

void mvgDispHalfImageByPixels(const unsigned char *image, int xwin, int ywin)
{
    float z = isMainOrRight(xwin, ywin) ? (float)(2.0 * mvgZoom) : (float)mvgZoom;
    pixelsAt(image, mvgImageWidth / 2, mvgImageHeight / 2, z, xwin, ywin);
}

void mvgDispImageByTexture(const unsigned char *image, int xwin, int ywin, int paramSet)
{
    (void)paramSet;
    unsigned char *staged = stageFullFrame(mvgStagingBuffer[0], image);
    int step = rowStep();
    ListEntry *entry = cacheEntry(listOne, xwin, ywin, step - 1);
    MeshPass pass = passOf(entry);

    beginTextured(mvgTexture[0], mvgImageWidth * step);
    upload(mvgTexWidth, mvgTexHeight / step, step != lastStepOne, staged);
    lastStepOne = step;

    if (pass == MeshPass::Compile) entry->list = glGenLists(1);
    MeshColumns cols{kMeshRows, 0.0, mvgImageWidth, (double)mvgImageWidth / mvgTexWidth};
    double tscale = (double)mvgImageHeight / mvgTexHeight;
    runMesh(pass, entry ? entry->list : 0, [&] { drawMesh(cols, tscale, xwin, ywin, false); });
    if (entry) entry->pending = false;
    endTextured();
}

void mvgDispImageByTexture2(const unsigned char *image, int xwin, int ywin, int paramSet)
{
    (void)paramSet;
    unsigned char *staged = stageFullFrame(mvgStagingBuffer[1], image);
    int step = rowStep();
    ListEntry *entry = cacheEntry(listTwo, xwin, ywin, step - 1);
    MeshPass pass = passOf(entry);
    bool redefine = step != lastStepTwo;
    double tscale = (double)mvgImageHeight / mvgTexHeight;
    if (pass == MeshPass::Compile) entry->list = glGenLists(2);
    GLuint list = entry ? entry->list : 0;

    // Columns 0..511 through texture 0.
    beginTextured(mvgTexture[0], mvgImageWidth * step);
    upload(mvgTexWidth, mvgTexHeight / step, redefine, staged);
    MeshColumns colsA{16, 0.0, mvgTexWidth, 1.0};
    runMesh(pass, list, [&] { drawMesh(colsA, tscale, xwin, ywin, true); });

    // The columns beyond 512 through texture 1.
    glBindTexture(GL_TEXTURE_2D, mvgTexture[1]);
    upload(mvgTexWidth2, mvgTexHeight / step, redefine, staged + (size_t)kSplitColumn * 4);
    lastStepTwo = step;
    int rest = mvgImageWidth - kSplitColumn;
    MeshColumns colsB{4, (double)kSplitColumn, rest, (double)rest / mvgTexWidth2};
    runMesh(pass, list + 1, [&] { drawMesh(colsB, tscale, xwin, ywin, true); });

    if (entry) entry->pending = false;
    endTextured();
}

void mvgDispHalfImageByTexture(const unsigned char *image, int xwin, int ywin, int paramSet)
{
    (void)paramSet;
    int halfWidth = mvgImageWidth / 2;
    int halfHeight = mvgImageHeight / 2;
    unsigned char *staged =
        stage(mvgStagingBuffer[2], (size_t)mvgHalfTexWidth * mvgHalfTexHeight * 4);
    memcpy(staged, image, (size_t)halfWidth * halfHeight * 4);
    bool firstCall = listHalf.first; // defines the texture, later calls replace its contents
    ListEntry *entry = cacheEntry(listHalf, xwin, ywin, 0);
    MeshPass pass = passOf(entry);

    beginTextured(mvgTexture[2], halfWidth);
    upload(mvgHalfTexWidth, mvgHalfTexHeight, firstCall, staged);

    if (pass == MeshPass::Compile) entry->list = glGenLists(1);
    MeshColumns cols{kMeshRows, 0.0, mvgImageWidth, (double)mvgImageWidth / (2 * mvgHalfTexWidth)};
    double tscale = (double)mvgImageHeight / (2 * mvgHalfTexHeight);
    runMesh(pass, entry ? entry->list : 0, [&] { drawMesh(cols, tscale, xwin, ywin, false); });
    if (entry) entry->pending = false;
    endTextured();
}

MV_API void mvgDispImage(const unsigned char *image, int xwin, int ywin)
{
    if (mvgDrawMode == 0) {
        mvgDispImageByPixels(image, xwin, ywin);
        return;
    }
    setSlotScissor(xwin, ywin);
    if (mvgImageWidth > mvgTexWidth) mvgDispImageByTexture2(image, xwin, ywin, 0);
    else mvgDispImageByTexture(image, xwin, ywin, 0);
    glDisable(GL_SCISSOR_TEST);
}

MV_API void mvgDispHalfImage(const unsigned char *image, int xwin, int ywin)
{
    if (mvgDrawMode == 0) {
        mvgDispHalfImageByPixels(image, xwin, ywin);
        return;
    }
    setSlotScissor(xwin, ywin);
    mvgDispHalfImageByTexture(image, xwin, ywin, 0);
    glDisable(GL_SCISSOR_TEST);
}
}
