/*
 * Renders lit OpenGL scenes through a projection that already contains the pose. beginView sets up
 * the camera and 3D state, the pose is multiplied onto the projection, and the modelview is reset
 * to identity before setupViewLights places the light; geometry follows. The outside view takes
 * its pose from computeViewTransform, while drawCameraModel inverts the target pose to place the
 * camera in the scene. Both views end by returning to 2D mode and share a flag that limits the
 * material set-up to one run.
 */
#include "outside_view.h"

#include <MV/gsub.h>
#include <MV/matrix.h>
#include <MV/util.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

// The views' own value of pi, used for their degree conversions.
static const double viewPi = 3.141592;

// Cleared by the first setupViewLights call. Material settings persist in the OpenGL context, so
// later calls set only the light.
static int viewMaterialPending = 1;

static void beginView(int xwin, int ywin)
{
    mvgDrawMode3D();
    mvgDraw3dCamera(xwin, ywin);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    // drawCameraModel scales its cubes with glScalef, which also distorts their normals;
    // normalising restores unit length for the lighting.
    glEnable(GL_NORMALIZE);
}

int drawTargetObject(const char *name, double trans[3][4], int xwin, int ywin)
{
    double gl_para[16];

    mvgConvGlpara(trans, gl_para);
    return drawNamedObject(name, gl_para, xwin, ywin);
}

int drawNamedObject(const char *name, double gl_para[16], int xwin, int ywin)
{
    beginView(xwin, ywin);
    glMatrixMode(GL_PROJECTION);
    // Multiplies onto the projection that beginView set up, so it has to come after that call and
    // without a glLoadIdentity in between.
    glMultMatrixd(gl_para);

    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light position by the modelview current when it is set. The identity
    // must therefore be loaded before setupViewLights to keep the light at (100, 300, 700) in
    // marker coordinates.
    glLoadIdentity();
    setupViewLights();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);

    if (strcmp(name, "target") == 0) drawAxisCones();
    else printf("unknown object type!!\n");

    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glDisable(GL_DEPTH_TEST);
    mvgDrawMode2D();
    return 0;
}

// A 6 by 6 checkerboard of squares of side 100 around the marker, dark green
// at (-300, -300).
static void drawGround(void)
{
    for (int y = -300; y < 300; y += 100) {
        for (int x = -300; x < 300; x += 100) {
            // Compared with 0 rather than 1 because the remainder of a negative odd sum is -1: the
            // square at (-200, -300) gives -2 + -3 = -5, remainder -1, and is grey, while (-300,
            // -300) gives -6, remainder 0, and is green.
            if ((x / 100 + y / 100) % 2 != 0) glColor4f(0.6f, 0.6f, 0.6f, 1.0f);
            else glColor4f(0.0f, 0.3f, 0.0f, 1.0f);
            glBegin(GL_QUADS);
            glNormal3f(0.0f, 0.0f, 1.0f);
            glVertex3f((GLfloat)x, (GLfloat)y, 0.0f);
            glVertex3f((GLfloat)x, (GLfloat)(y + 100), 0.0f);
            glVertex3f((GLfloat)(x + 100), (GLfloat)(y + 100), 0.0f);
            glVertex3f((GLfloat)(x + 100), (GLfloat)y, 0.0f);
            glEnd();
        }
    }
}

int drawExternalView(double azimuth, double elevation, double distance, double target_trans[3][4],
                     int xwin, int ywin)
{
    // Zeroed because computeViewTransform leaves it unwritten when its allocation fails, and
    // mvgConvGlpara reads it regardless.
    double vtrans[3][4] = {{0.0}};
    double gl_para[16];

    beginView(xwin, ywin);
    computeViewTransform(azimuth, elevation, distance, vtrans);
    mvgConvGlpara(vtrans, gl_para);
    glMatrixMode(GL_PROJECTION);
    glMultMatrixd(gl_para);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setupViewLights();

    // Keeps the cube's translation below from shifting the camera model, which is drawn after the
    // matching pop.
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    drawGround();
    drawAxisCones();
    glColor4f(0.0f, 0.0f, 0.5f, 1.0f);
    // Half the cube's side of 50, so that its bottom face rests on the ground at z = 0.
    glTranslatef(0.0f, 0.0f, 25.0f);
    glutSolidCube(50.0);
    glDisable(GL_LIGHTING);
    glPopMatrix();

    drawCameraModel(target_trans);

    glDisable(GL_NORMALIZE);
    glDisable(GL_DEPTH_TEST);
    mvgDrawMode2D();
    return 0;
}

// Builds the viewpoint's pose in marker coordinates and inverts it. With both angles 0 and
// distance 500 the viewpoint is at (0, -500, 0) and its z axis is (0, 1, 0), pointing at the
// marker. Height is -r * se, so negative elevations give positive z: -90 degrees at distance 500
// puts it at about (0, 0, 500).
void computeViewTransform(double azimuth, double elevation, double distance, double out[3][4])
{
    double a = azimuth * viewPi / 180.0;
    double e = elevation * viewPi / 180.0;
    double sa = sin(a), ca = cos(a), se = sin(e), ce = cos(e);
    double r = distance;

    // Columns: the viewpoint's axes and its position, in marker coordinates.
    const double m[4][4] = {
        {ca, sa * se, sa * ce, -r * ce * sa},
        {-sa, ca * se, ca * ce, -r * ce * ca},
        {0.0, -ce, se, -r * se},
        {0.0, 0.0, 0.0, 1.0},
    };
    MVMatrix *mat = mvMatrixAlloc(4, 4);
    if (mat == nullptr) return;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) mat->values[j * 4 + i] = m[j][i];
    mvMatrixSelfInv(mat);
    // The fourth row of the inverse is 0 0 0 1 and is dropped, as a 3 by 4 transform implies it.
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) out[j][i] = mat->values[j * 4 + i];
    mvMatrixFree(mat);
}

void drawCameraModel(double target_trans[3][4])
{
    double btrans[3][4];
    double quat[4], position[3];

    // Without the camera's pose in marker coordinates there is nothing to place.
    if (mvUtilMatInv(target_trans, btrans) < 0) return;
    if (mvUtilMat2QuatPos(btrans, quat, position) < 0) return;
    // Both early returns come before this push, so the matrix stack stays balanced when the pose
    // cannot be used.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    // The quaternion's scalar part is the cosine of half the angle, so acos is doubled and turned
    // into degrees, then negated: 0.7071 gives a half angle of 45 degrees and a rotation of -90.
    double angle = -acos(quat[3]) * 360.0 / viewPi;
    glTranslatef((GLfloat)position[0], (GLfloat)position[1], (GLfloat)position[2]);
    glRotated(angle, quat[0], quat[1], quat[2]);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);

    // Lens.
    glPushMatrix();
    glColor4f(0.9f, 0.9f, 0.0f, 1.0f);
    // The lens spans z from -20 to 0, ending at the camera's origin. The body spans -65 to -15, so
    // the two overlap by 5 and show no gap.
    glTranslatef(0.0f, 0.0f, -10.0f);
    glScalef(10.0f, 10.0f, 20.0f);
    glutSolidCube(1.0);
    glPopMatrix();

    // Body.
    glColor4f(0.9f, 0.0f, 0.9f, 1.0f);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -40.0f);
    glScalef(30.0f, 30.0f, 50.0f);
    glutSolidCube(1.0);
    glPopMatrix();

    glDisable(GL_LIGHTING);
    glPopMatrix();
}

// glutSolidCone rises from its base at the origin along +z. Turning 90 degrees about y sends it
// along +x, and -90 about x sends it along +y; each push and pop keeps one turn out of the next
// cone.
void drawAxisCones(void)
{
    glPushMatrix();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glutSolidCone(5.0, 100.0, 20, 24);
    glPopMatrix();

    glPushMatrix();
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glutSolidCone(5.0, 100.0, 20, 24);
    glPopMatrix();

    glPushMatrix();
    glRotatef(0.0f, 0.0f, 0.0f, 1.0f);
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    glutSolidCone(5.0, 100.0, 20, 24);
    glPopMatrix();
}

void setupViewLights(void)
{
    GLfloat mat_amb_diff[] = {0.9f, 0.9f, 0.0f, 1.0f};
    GLfloat mat_specular[] = {0.5f, 0.5f, 0.5f, 1.0f};
    GLfloat mat_shininess[] = {10.0f};
    GLfloat light_ambient[] = {0.01f, 0.01f, 0.01f, 1.0f};
    GLfloat light_diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat light_specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat light_position[] = {100.0f, 300.0f, 700.0f, 1.0f};

    if (viewMaterialPending) {
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, mat_amb_diff);
        glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);
        glMaterialfv(GL_FRONT, GL_SHININESS, mat_shininess);
        // Each glColor from here on sets the ambient and diffuse colour.
        glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        viewMaterialPending = 0;
    }
    glLightfv(GL_LIGHT0, GL_AMBIENT, light_ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light_specular);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
}
