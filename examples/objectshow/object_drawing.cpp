/*
 * Draws the found objects with fixed-function OpenGL. Each pose becomes a model-view matrix, the
 * type name selects a shape and a material, and drawShape lifts the solid and renders it. Lighting
 * and the depth test are switched off again after each object. The depth buffer is not cleared
 * here, so the caller has to clear it once per frame before drawObjects, which lets objects hide
 * one another correctly.
 */
#include "object_drawing.h"

#include <MV/gsub.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <stdio.h>
#include <string.h>

namespace {

struct Material {
    GLfloat specular[4];
    GLfloat shininess[1];
    GLfloat ambient[4];
};

const Material kRed = {{1.0f, 0.0f, 0.0f, 1.0f}, {25.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
const Material kBlue = {{0.0f, 0.0f, 1.0f, 1.0f}, {50.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};

enum Shape { TORUS, SPHERE, CUBE, CONE };

// Expects the marker's matrix and light 0 to be set already, and changes the current model-view
// matrix by its translation.
void drawShape(Shape shape, const Material &m)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m.specular);
    glMaterialfv(GL_FRONT, GL_SHININESS, m.shininess);
    glMaterialfv(GL_FRONT, GL_AMBIENT, m.ambient);
    glMatrixMode(GL_MODELVIEW);
    // GLUT centres the torus, sphere and cube on the origin, so each is raised by its half height
    // (10, 40, 25) to rest on the marker plane; the cone already stands on z = 0.
    switch (shape) {
    case TORUS:
        glTranslatef(0.0f, 0.0f, 10.0f);
        glutSolidTorus(10.0, 40.0, 24, 24);
        break;
    case SPHERE:
        glTranslatef(0.0f, 0.0f, 40.0f);
        glutSolidSphere(40.0, 24, 24);
        break;
    case CUBE:
        glTranslatef(0.0f, 0.0f, 25.0f);
        glutSolidCube(50.0);
        break;
    case CONE:
        glutSolidCone(25.0, 50.0, 20, 24);
        break;
    }
    glDisable(GL_LIGHTING);
}

} // namespace

int drawObjects(ObjectData *object, int objectnum)
{
    double gl_para[16];
    for (int i = 0; i < objectnum; i++) {
        // The pose of an object not found is old or was never set, so it must not be used.
        if (object[i].found == 0) continue;
        mvgConvGlpara(object[i].trans, gl_para);
        drawObjectByName(object[i].model_name, gl_para);
    }
    return 0;
}

int drawObjectByName(const char *name, double gl_para[16])
{
    mvgDrawMode3D();
    mvgDraw3dCamera(0, 0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(gl_para);
    // Called after the matrix is loaded, because the light position is transformed by it; the
    // light thus turns with each marker.
    setupObjectLights();

    if (strcmp(name, "torus") == 0) drawShape(TORUS, kRed);
    else if (strcmp(name, "sphere") == 0) drawShape(SPHERE, kRed);
    else if (strcmp(name, "cube") == 0) drawShape(CUBE, kBlue);
    else if (strcmp(name, "cone") == 0) drawShape(CONE, kRed);
    else printf("unknown object type!!\n");

    glDisable(GL_DEPTH_TEST);
    return 0;
}

void setupObjectLights(void)
{
    // The final 0 makes this a directional light, shining from the marker's negative y side.
    GLfloat light_position[] = {0.0f, -200.0f, 0.0f, 0.0f};
    GLfloat ambi[] = {0.1f, 0.1f, 0.1f, 0.1f};
    GLfloat lightZeroColor[] = {0.9f, 0.9f, 0.9f, 0.1f};
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambi);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightZeroColor);
}
