/*
 * Tracks a table of patterns, each with its own pose and model. Loading fills patt_id, which
 * drawPatternModels matches against the detected markers of a frame; it records the match in
 * info_index and the pose in trans, and printPairRelation reads both. The relation therefore has
 * to be printed after the drawing call of the same frame, an order that showPairFrame keeps.
 */
#include "pattern_models.h"

#include "lit_cube.h"
#include "marker_choice.h"

#include <MV/gsub.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <stdio.h>

static const float modelColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};

int loadPatternModels(PatternModel *models, int model_num)
{
    for (int i = 0; i < model_num; i++) {
        // The result is stored before it is tested, so the entry that fails is left with a
        // negative patt_id.
        if ((models[i].patt_id = mvLoadPatt(models[i].patt_name)) < 0) {
            printf("pattern load error: %s\n", models[i].patt_name);
            return -1;
        }
    }
    return 0;
}

int setupPatternModels(PatternModel *models, int model_num, MVParam *cparam)
{
    if (loadPatternModels(models, model_num) < 0) return -1;
    mvgInit(cparam, 1.0, 0, 0, 0, 0);
    return 0;
}

void drawModel(int model, double trans[3][4])
{
    double gl_para[16];

    mvgDrawMode3D();
    mvgDraw3dCamera(0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    mvgConvGlpara(trans, gl_para);
    glMatrixMode(GL_MODELVIEW);
    // Loading replaces the whole matrix, so the translation applied for one model does not carry
    // over to the next.
    glLoadMatrixd(gl_para);

    setupCubeLighting(modelColor);

    glMatrixMode(GL_MODELVIEW);
    switch (model) {
    case 0:
        // GLUT centres the cube on the origin, so half its side lifts it to span z = 0 to 50. The
        // sphere and torus are raised by 40 and 10 for the same reason, while the cone's base
        // already lies at z = 0.
        glTranslatef(0.0f, 0.0f, 25.0f);
        glutSolidCube(50.0);
        break;
    case 1:
        glTranslatef(0.0f, 0.0f, 40.0f);
        glutSolidSphere(40.0, 24, 24);
        break;
    case 2:
        glutSolidCone(25.0, 100.0, 20, 24);
        break;
    default:
        glTranslatef(0.0f, 0.0f, 10.0f);
        glutSolidTorus(10.0, 40.0, 24, 24);
        break;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

void drawPatternModels(PatternModel *models, int model_num, MVMarkerInfo *marker_info,
                       int marker_num)
{
    mvgDrawMode3D();
    mvgDraw3dCamera(0, 0);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);

    for (int i = 0; i < model_num; i++) {
        PatternModel *m = &models[i];
        int k = chooseMarker(marker_info, marker_num, m->patt_id);
        // Stored before the skip, so a lost marker is seen as -1 although trans still holds an
        // older pose.
        m->info_index = k;
        if (k == -1) continue;
        mvGetTransMat(&marker_info[k], m->center, m->width, m->trans);
        drawModel(m->model, m->trans);
    }
}

void printPairRelation(PatternModel models[2])
{
    double wmat1[3][4], wmat2[3][4];

    if (models[0].info_index < 0 || models[1].info_index < 0) return;
    // No relation without the inverse of the first pose (a camera that gave
    // no estimate leaves that pose zero).
    if (mvUtilMatInv(models[0].trans, wmat1) < 0) return;
    // Both poses map marker to camera, so inverse(first) * second maps marker 1 to marker 0. With
    // unrotated poses at (0, 0, 500) and (100, 0, 500), the last column printed is 100, 0, 0.
    mvUtilMatMul(wmat1, models[1].trans, wmat2);
    for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 4; i++) printf("%8.4f ", wmat2[j][i]);
        printf("\n");
    }
    printf("\n\n");
}

void showPairFrame(PatternModel models[2], MVMarkerInfo *marker_info, int marker_num)
{
    drawPatternModels(models, 2, marker_info, marker_num);
    mvgSwapBuffers();
    printPairRelation(models);
}
