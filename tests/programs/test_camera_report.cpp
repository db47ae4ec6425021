// birdseye's report texts: their exact form, and no write past the buffer
// however long the numbers make them.
#include "camera_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(CameraReport, PositionLine)
{
    char text[CAMERA_REPORT_SIZE];
    const double pos[3] = {12.34, -5.0, 402.96};
    formatPositionReport(text, sizeof text, pos);
    EXPECT_STREQ(" RAW: Cam Pos x: 12.3  y: -5.0  z: 403.0", text);
}

TEST(CameraReport, QuaternionLines)
{
    char text[CAMERA_REPORT_SIZE];
    const double pos[3] = {1.0, 2.25, -300.0};
    const double quat[4] = {0.1, -0.2, 0.305, 0.927};
    formatQuatReport(text, sizeof text, pos, quat);
    EXPECT_STREQ(" QUAT: Pos x: 1.0  y: 2.2  z: -300.0\n"
                 "      Quat qx: 0.10 qy: -0.20 qz: 0.30 qw: 0.93 ",
                 text);
}

// Huge values print hundreds of digits; the text stops at the buffer's end.
TEST(CameraReport, HugeNumbersStayInTheBuffer)
{
    const double huge[4] = {1e300, -1e300, 1e299, -1e250};
    const size_t guard = 64;
    for (int form = 0; form < 2; form++) {
        for (size_t size : {size_t(1), size_t(40), size_t(CAMERA_REPORT_SIZE)}) {
            std::vector<char> buffer(size + guard, '#');
            if (form == 0) formatPositionReport(buffer.data(), size, huge);
            else formatQuatReport(buffer.data(), size, huge, huge);
            EXPECT_EQ(size - 1, std::strlen(buffer.data())) << "form " << form << " size " << size;
            for (size_t i = size; i < buffer.size(); i++)
                ASSERT_EQ('#', buffer[i]) << "form " << form << " size " << size << " byte " << i;
        }
    }
    char text[CAMERA_REPORT_SIZE];
    formatPositionReport(text, sizeof text, huge);
    EXPECT_EQ(0, std::strncmp(text, " RAW: Cam Pos x: 1000", 21));
}

// The quaternion line follows the position line as far as the buffer holds it.
TEST(CameraReport, LongPositionLineCutsTheQuaternionLine)
{
    char text[CAMERA_REPORT_SIZE];
    const double pos[3] = {1e180, 2.0, 3.0};
    const double quat[4] = {0.0, 0.0, 0.0, 1.0};
    formatQuatReport(text, sizeof text, pos, quat);
    const std::string s = text;
    ASSERT_EQ(CAMERA_REPORT_SIZE - 1, s.size());
    const size_t feed = s.find('\n');
    ASSERT_NE(std::string::npos, feed);
    EXPECT_EQ(0u, s.compare(feed + 1, std::string::npos,
                            std::string("      Quat qx: 0.00 qy: 0.00 qz: 0.00 qw: 1.00 ")
                                .substr(0, s.size() - feed - 1)));
}

} // namespace
