/*
 * Formats the camera pose with bounded snprintf calls. The two-line quaternion text is assembled
 * in local buffers first and then copied out, so it can be cut twice: at CAMERA_REPORT_SIZE and at
 * the caller's size.
 */
#include "camera_report.h"

#include <stdio.h>
#include <string.h>

void formatPositionReport(char *text, size_t size, const double pos[3])
{
    // With size 0 there is no room even for a terminator, so text stays untouched.
    if (size == 0) return;
    snprintf(text, size, " RAW: Cam Pos x: %3.1f  y: %3.1f  z: %3.1f", pos[0], pos[1], pos[2]);
}

void formatQuatReport(char *text, size_t size, const double pos[3], const double quat[4])
{
    char string1[CAMERA_REPORT_SIZE], string2[CAMERA_REPORT_SIZE];

    if (size == 0) return;
    snprintf(string1, sizeof string1, " QUAT: Pos x: %3.1f  y: %3.1f  z: %3.1f\n", pos[0], pos[1],
             pos[2]);
    snprintf(string2, sizeof string2, "      Quat qx: %3.2f qy: %3.2f qz: %3.2f qw: %3.2f ",
             quat[0], quat[1], quat[2], quat[3]);
    // string2 appended to string1, as far as string1 holds it.
    size_t used = strlen(string1);
    snprintf(string1 + used, sizeof string1 - used, "%s", string2);
    snprintf(text, size, "%s", string1);
}
