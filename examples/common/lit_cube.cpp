/*
 * Draws a cube lit by light 0, with the material colour supplied by the caller. The pose must be
 * in the modelview before setupCubeLighting runs, as drawLitCube does, because the light direction
 * is transformed by it.
 */
#include "lit_cube.h"

#include <MV/gsub.h>

#include <GL/gl.h>
#include <GL/glut.h>

void setupCubeLighting(const float colour[4])
{
    // The final 0 makes this a directional light: only the direction counts, not the distance.
    GLfloat light_position[] = {100.0f, -200.0f, 200.0f, 0.0f};
    GLfloat ambi[] = {0.1f, 0.1f, 0.1f, 0.1f};
    GLfloat lightZeroColor[] = {0.9f, 0.9f, 0.9f, 0.1f};
    GLfloat mat_flash_shiny[] = {50.0f};

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambi);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightZeroColor);
    glMaterialfv(GL_FRONT, GL_SPECULAR, colour);
    glMaterialfv(GL_FRONT, GL_SHININESS, mat_flash_shiny);
    glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
}

void drawLitCube(double trans[3][4], double size, const float colour[4])
{
    double gl_para[16];

    mvgDrawMode3D();
    mvgDraw3dCamera(0, 0);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    mvgConvGlpara(trans, gl_para);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(gl_para);

    setupCubeLighting(colour);

    glMatrixMode(GL_MODELVIEW);
    // Raises the centred cube by half its side; size 50 moves it up 25.
    glTranslatef(0.0f, 0.0f, (GLfloat)(size / 2.0));
    glutSolidCube(size);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}
