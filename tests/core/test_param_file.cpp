// Camera parameter file (big-endian records), rescaling, installation, printout.
#include <MV/mv.h>

#include "image_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A file that cannot be opened yields an empty vector, which the size assertions of the callers
// then catch.
std::vector<unsigned char> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

// Opening for output truncates, so the file afterwards holds exactly these bytes, even if it was
// longer before.
void writeBytes(const std::string &path, const std::vector<unsigned char> &b)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char *)b.data(), (std::streamsize)b.size());
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Big-endian bytes of a double, built from its bit pattern.
std::vector<unsigned char> beDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::vector<unsigned char> b(8);
    // Shifting the integer works the same on any host byte order. For 1.0 the bits are
    // 0x3FF0000000000000, so i = 0 shifts by 56 and yields 0x3F, then i = 1 yields 0xF0.
    for (int i = 0; i < 8; i++) b[i] = (unsigned char)(bits >> (56 - 8 * i));
    return b;
}

// k makes the records differ from each other, so a mix-up in their order shows. Every field is
// set, because the tests compare whole records with memcmp.
MVParam sampleParam(int k)
{
    MVParam p;
    p.xsize = 640 + k;
    p.ysize = 480 - k;
    for (int i = 0; i < 3; i++) {
        // Adding one third gives values with a long binary fraction, so a loss of precision on the
        // way through the file would be noticed.
        for (int j = 0; j < 4; j++) p.mat[i][j] = (i * 4 + j + 1) * 1.1 + k + 1.0 / 3.0;
    }
    p.dist_factor[0] = 318.5 + k;
    p.dist_factor[1] = 263.5;
    p.dist_factor[2] = -26.2 - std::ldexp(1.0, -40); // exercises low mantissa bits
    p.dist_factor[3] = 0.9870012;
    return p;
}

// The left-to-right transform is the identity plus a shift, so its inverse can be written down by
// negating the shift.
MVSParam sampleSParam()
{
    MVSParam s;
    s.xsize = 640;
    s.ysize = 480;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) {
            s.matL[i][j] = 1.5 * (i + 1) + j;
            s.matR[i][j] = -2.25 * (i + 1) + j;
            s.matL2R[i][j] = (i == j) ? 1.0 : 0.0;
        }
    }
    s.matL2R[0][3] = 120.0;
    s.matL2R[1][3] = -3.0;
    s.matL2R[2][3] = 0.5;
    for (int k = 0; k < 4; k++) {
        s.dist_factorL[k] = 100.0 + k;
        s.dist_factorR[k] = 200.0 + k / 7.0;
    }
    return s;
}

} // namespace

TEST(ParamFile, RoundTripIsBitExactAndBigEndian)
{
    mvtest::TempDir tmp;
    std::string path = tmp.File("three.dat");
    MVParam a = sampleParam(0), b = sampleParam(1), c = sampleParam(2);
    MVParam a0 = a, b0 = b, c0 = c;
    ASSERT_EQ(mvParamSave(path.c_str(), 3, &a, &b, &c), 0);
    // The record in memory must come back unchanged from saving, even though the file uses a fixed
    // byte order that may differ from the host's.
    EXPECT_EQ(std::memcmp(&a, &a0, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&c, &c0, sizeof c), 0);

    std::vector<unsigned char> bytes = readBytes(path);
    // One record takes 2 * 4 bytes for the sizes, 12 * 8 for the matrix and 4 * 8 for the factors,
    // 136 in all, with no padding or header.
    ASSERT_EQ(bytes.size(), 3u * 136u);
    // 640 is 0x280, so the bytes are 0, 0, 2, 0x80 with the highest first; 480 is 0x1E0. The
    // second record starts with 641, hence 0x81 further down.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
              (std::vector<unsigned char>{0, 0, 2, 0x80}));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 4, bytes.begin() + 8),
              (std::vector<unsigned char>{0, 0, 1, 0xE0}));
    // element [i][j] at 8 + 32i + 8j, factor k at 104 + 8k, second record at 136
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 8 + 32 * 2 + 8 * 1,
                                         bytes.begin() + 8 + 32 * 2 + 8 * 2),
              beDouble(a.mat[2][1]));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 104 + 16, bytes.begin() + 104 + 24),
              beDouble(a.dist_factor[2]));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 136, bytes.begin() + 140),
              (std::vector<unsigned char>{0, 0, 2, 0x81}));

    MVParam la, lb, lc;
    ASSERT_EQ(mvParamLoad(path.c_str(), 3, &la, &lb, &lc), 0);
    // Comparing bytes instead of values also catches differences that == would accept, such as the
    // sign of a zero.
    EXPECT_EQ(std::memcmp(&la, &a0, sizeof a0), 0);
    EXPECT_EQ(std::memcmp(&lb, &b0, sizeof b0), 0);
    EXPECT_EQ(std::memcmp(&lc, &c0, sizeof c0), 0);

    // More records than asked for: the rest is ignored.
    MVParam one;
    EXPECT_EQ(mvParamLoad(path.c_str(), 1, &one), 0);
    EXPECT_EQ(std::memcmp(&one, &a0, sizeof a0), 0);
}

TEST(ParamFile, LoadDecodesHandMadeFile)
{
    // The last four bytes are -2 in two's complement. A negative height is no sensible image size,
    // but it shows that the field is read as signed and handed on without a range check.
    std::vector<unsigned char> rec = {0, 0, 1, 0x40, 0xFF, 0xFF, 0xFF, 0xFE}; // 320, -2
    for (int e = 0; e < 12; e++) {
        // e counts the matrix in row order, so e = 11 is element [2][3] with the value -0.5 * 11 =
        // -5.5.
        std::vector<unsigned char> d = beDouble(e == 0 ? 1.0 : -0.5 * e);
        rec.insert(rec.end(), d.begin(), d.end());
    }
    for (int k = 0; k < 4; k++) {
        std::vector<unsigned char> d = beDouble(k == 3 ? 1.0 : 0.0);
        rec.insert(rec.end(), d.begin(), d.end());
    }
    ASSERT_EQ(rec.size(), 136u);
    mvtest::TempDir tmp;
    std::string path = tmp.File("hand.dat");
    writeBytes(path, rec);
    MVParam p;
    ASSERT_EQ(mvParamLoad(path.c_str(), 1, &p), 0);
    EXPECT_EQ(p.xsize, 320);
    EXPECT_EQ(p.ysize, -2);
    EXPECT_EQ(p.mat[0][0], 1.0);
    EXPECT_EQ(p.mat[2][3], -5.5);
    EXPECT_EQ(p.dist_factor[3], 1.0);
}

TEST(ParamFile, LoadAndSaveFailures)
{
    mvtest::TempDir tmp;
    std::string path = tmp.File("fail.dat");
    MVParam a = sampleParam(0), b = sampleParam(1);
    for (int num : {0, -1}) {
        EXPECT_EQ(mvParamSave(path.c_str(), num, &a), -1);
        // A count below 1 has to be refused before the file is opened, as opening it for writing
        // would already create it.
        EXPECT_FALSE(exists(path));
        EXPECT_EQ(mvParamLoad(path.c_str(), num, &a), -1);
    }
    EXPECT_EQ(mvParamLoad(path.c_str(), 1, &a), -1); // missing file

    // A file of one and a half records: the first loads, the second fails.
    ASSERT_EQ(mvParamSave(path.c_str(), 1, &a), 0);
    std::vector<unsigned char> bytes = readBytes(path);
    // 136 + 68 = 204 bytes. The second record has its sizes and part of its matrix, so the
    // shortage only shows in the middle of reading it.
    bytes.resize(136 + 68, 0);
    writeBytes(path, bytes);
    MVParam la, lb;
    EXPECT_EQ(mvParamLoad(path.c_str(), 2, &la, &lb), -1);
    // Records read before the failure are kept, so after -1 a caller may find some of the outputs
    // filled and others not.
    EXPECT_EQ(std::memcmp(&la, &a, sizeof a), 0);

    // A write that cannot start: the records stay as they were.
    MVParam a0 = a, b0 = b;
    std::string dir = tmp.File("no_such_dir/camera.dat");
    // The parent directory does not exist, so the file cannot be created.
    EXPECT_EQ(mvParamSave(dir.c_str(), 2, &a, &b), -1);
    EXPECT_EQ(std::memcmp(&a, &a0, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&b, &b0, sizeof b), 0);
}

TEST(ParamFile, SavesThatCannotCompleteFail)
{
    // The device is not present on every platform, so its absence skips the test and does not fail
    // it.
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    // /dev/full opens, but every write to it fails: the records stay as they were.
    MVParam a = sampleParam(0), b = sampleParam(1), a0 = a, b0 = b;
    // With buffered output the error may surface only when the buffer is flushed or the file is
    // closed. Two records are just 272 bytes, so a save that ignored those last results could
    // report success.
    EXPECT_EQ(mvParamSave("/dev/full", 2, &a, &b), -1);
    MVSParam s = sampleSParam(), s0 = s;
    EXPECT_EQ(mvsParamSave("/dev/full", &s), -1);
    EXPECT_EQ(std::memcmp(&s, &s0, sizeof s), 0);
    EXPECT_EQ(std::memcmp(&a, &a0, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&b, &b0, sizeof b), 0);
}

TEST(ParamFile, StereoRoundTripAndLayout)
{
    mvtest::TempDir tmp;
    std::string path = tmp.File("stereo.dat");
    MVSParam s = sampleSParam(), s0 = s;
    ASSERT_EQ(mvsParamSave(path.c_str(), &s), 0);
    EXPECT_EQ(std::memcmp(&s, &s0, sizeof s), 0);
    std::vector<unsigned char> bytes = readBytes(path);
    // 8 bytes of sizes, three matrices of 96 and two factor blocks of 32 make 360.
    ASSERT_EQ(bytes.size(), 360u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
              (std::vector<unsigned char>{0, 0, 2, 0x80}));
    // The left matrix fills bytes 8 to 103, the right one starts at 104, and the left-to-right
    // transform at 200. Its element [0][3], the 120.0 checked next, lies 3 * 8 = 24 bytes further
    // on.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 104, bytes.begin() + 112),
              beDouble(s.matR[0][0]));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 200 + 24, bytes.begin() + 200 + 32),
              beDouble(120.0));
    // The left factors start at 8 + 3 * 96 = 296 and the right ones at 328, which puts the last
    // right factor at 352.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 296, bytes.begin() + 304),
              beDouble(s.dist_factorL[0]));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 352, bytes.begin() + 360),
              beDouble(s.dist_factorR[3]));

    MVSParam l;
    ASSERT_EQ(mvsParamLoad(path.c_str(), &l), 0);
    EXPECT_EQ(std::memcmp(&l, &s0, sizeof s0), 0);

    // One missing byte is enough to make the load fail, although all the values before the last
    // are complete.
    bytes.pop_back();
    writeBytes(path, bytes);
    EXPECT_EQ(mvsParamLoad(path.c_str(), &l), -1);
    std::remove(path.c_str());
    EXPECT_EQ(mvsParamLoad(path.c_str(), &l), -1);
}

TEST(ParamFile, ChangeSizeScalesByWidth)
{
    MVParam src = sampleParam(0), half;
    // The scale is 320 / 640 = 0.5. The height of 100 is deliberately out of proportion, to show
    // that it is stored but does not enter the scaling.
    ASSERT_EQ(mvParamChangeSize(&src, 320, 100, &half), 0);
    EXPECT_EQ(half.xsize, 320);
    EXPECT_EQ(half.ysize, 100);
    for (int j = 0; j < 4; j++) {
        EXPECT_EQ(half.mat[0][j], src.mat[0][j] * 0.5);
        // The second row also takes 0.5, not 100 / 480. The third row holds the homogeneous
        // divisor and has no pixel unit, so it stays.
        EXPECT_EQ(half.mat[1][j], src.mat[1][j] * 0.5);
        EXPECT_EQ(half.mat[2][j], src.mat[2][j]);
    }
    EXPECT_EQ(half.dist_factor[0], src.dist_factor[0] * 0.5);
    EXPECT_EQ(half.dist_factor[1], src.dist_factor[1] * 0.5);
    // This factor grows by 1 / (0.5 * 0.5) = 4, which keeps its product with a squared pixel
    // distance unchanged. Factors of 0.5 and 4 are exact in binary, so EXPECT_EQ is fair.
    EXPECT_EQ(half.dist_factor[2], src.dist_factor[2] * 4.0);
    EXPECT_EQ(half.dist_factor[3], src.dist_factor[3]);

    MVParam same;
    mvParamChangeSize(&src, 640, 480, &same);
    // At a scale of 1 the copy must be bit-identical, so no rounding may creep in.
    EXPECT_EQ(std::memcmp(&same, &src, sizeof src), 0);

    MVSParam s = sampleSParam(), sh;
    ASSERT_EQ(mvsParamChangeSize(&s, 320, 240, &sh), 0);
    EXPECT_EQ(sh.xsize, 320);
    EXPECT_EQ(sh.ysize, 240);
    EXPECT_EQ(sh.matL[1][2], s.matL[1][2] * 0.5);
    EXPECT_EQ(sh.matR[0][3], s.matR[0][3] * 0.5);
    EXPECT_EQ(sh.matR[2][1], s.matR[2][1]);
    // The transform between the two cameras describes their placement in space and does not depend
    // on the image size.
    EXPECT_EQ(std::memcmp(sh.matL2R, s.matL2R, sizeof s.matL2R), 0);
    EXPECT_EQ(sh.dist_factorL[2], s.dist_factorL[2] * 4.0);
    EXPECT_EQ(sh.dist_factorR[1], s.dist_factorR[1] * 0.5);
    EXPECT_EQ(sh.dist_factorR[3], s.dist_factorR[3]);
}

TEST(ParamFile, InstallCopiesTheRecord)
{
    MVParam p = sampleParam(0);
    MVSParam s = sampleSParam();
    ASSERT_EQ(mvsInitCparam(&s), 0);
    // Changing the caller's record after the installation shows that the library holds a copy;
    // mvsParam must still say 640 further down.
    s.xsize = 1;
    ASSERT_EQ(mvInitCparam(&p), 0);
    // Either kind of installation sets the shared image size, so the one made last decides it. The
    // stereo call below moves it to 800 by 600.
    EXPECT_EQ(mvImXsize, 640);
    EXPECT_EQ(mvImYsize, 480);
    MVParam p0 = p;
    p.mat[0][0] = 12345.0;
    // The caller's matrix now holds 12345.0, while the installed one must still equal the snapshot
    // p0 taken before the change.
    EXPECT_EQ(std::memcmp(&mvParam, &p0, sizeof p0), 0);
    EXPECT_EQ(mvsParam.xsize, 640); // untouched by the mono installation

    // [I | t] is inverted to [I | -t]; the mono camera stays.
    MVSParam t = sampleSParam();
    t.xsize = 800;
    t.ysize = 600;
    ASSERT_EQ(mvsInitCparam(&t), 0);
    EXPECT_EQ(mvImXsize, 800);
    EXPECT_EQ(mvImYsize, 600);
    EXPECT_EQ(std::memcmp(&mvsParam, &t, sizeof t), 0);
    EXPECT_EQ(std::memcmp(&mvParam, &p0, sizeof p0), 0);
    // The shift of sampleSParam is (120, -3, 0.5), and with an identity rotation the way back is
    // its negative.
    double want[3][4] = {{1, 0, 0, -120.0}, {0, 1, 0, 3.0}, {0, 0, 1, -0.5}};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) EXPECT_NEAR(mvsMatR2L[i][j], want[i][j], 1e-12);
    }
}

TEST(ParamFile, StereoPairWithoutInverseInstallsAZeroRightToLeft)
{
    // After a pair with an inverse, one whose matL2R is singular: the pair is
    // installed, and the right-to-left transform is not the earlier pair's.
    MVSParam s = sampleSParam();
    ASSERT_EQ(mvsInitCparam(&s), 0);
    // Makes sure that the first pair left something non-zero behind, otherwise the zeros expected
    // below would prove nothing.
    ASSERT_NE(mvsMatR2L[0][0], 0.0);
    MVSParam flat = sampleSParam();
    flat.xsize = 320;
    // A zero third row leaves the transform without an inverse.
    for (int j = 0; j < 4; j++) flat.matL2R[2][j] = 0.0;
    // The missing inverse is not reported: the call returns 0, and an all-zero mvsMatR2L is the
    // only sign of it that this test sees.
    EXPECT_EQ(mvsInitCparam(&flat), 0);
    EXPECT_EQ(mvImXsize, 320);
    EXPECT_EQ(std::memcmp(&mvsParam, &flat, sizeof flat), 0);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(mvsMatR2L[i][j], 0.0) << i << "," << j;
}

TEST(ParamFile, DispPrintsExactLines)
{
    MVParam p = {};
    p.xsize = 640;
    p.ysize = 480;
    double mat[3][4] = {{700.95, 0, 316.5, 0}, {0, 710.1, 241.75, 0}, {0, 0, 1, 0}};
    std::memcpy(p.mat, mat, sizeof mat);
    double d[4] = {318.5, 263.5, 26.2, 1.0127565206658486};
    std::memcpy(p.dist_factor, d, sizeof d);
    testing::internal::CaptureStdout();
    EXPECT_EQ(mvParamDisp(&p), 0);
    // Flushes stdio so that all of the printed text is in the capture before it is fetched.
    std::fflush(stdout);
    // Factors are printed with six decimals, so 1.0127565206658486 appears as 1.012757, and matrix
    // entries with five. Each matrix entry is followed by a space, including the last of a row.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "--------------------------------------\n"
              "SIZE = 640, 480\n"
              "Distotion factor = 318.500000 263.500000 26.200000 1.012757\n"
              "700.95000 0.00000 316.50000 0.00000 \n"
              "0.00000 710.10000 241.75000 0.00000 \n"
              "0.00000 0.00000 1.00000 0.00000 \n"
              "--------------------------------------\n");

    // Starts from all zeros and sets a single entry or two in each part, so a value printed under
    // the wrong heading or in the wrong row would be visible.
    MVSParam s = {};
    s.xsize = 2;
    s.ysize = 3;
    s.matL[0][0] = 1;
    s.matR[1][1] = -1;
    s.matL2R[2][3] = 0.125;
    s.dist_factorL[0] = 5;
    s.dist_factorR[3] = 0.5;
    const char *zero_row = "0.00000 0.00000 0.00000 0.00000 \n";
    // The order is left, right, then left to right. Both cameras print their factors before the
    // matrix, and the transform has no factors of its own.
    std::string want = std::string("--------------------------------------\n") + "SIZE = 2, 3\n" +
                       "-- Left --\n" + "Distotion factor = 5.000000 0.000000 0.000000 0.000000\n" +
                       "1.00000 0.00000 0.00000 0.00000 \n" + zero_row + zero_row +
                       "-- Right --\n" +
                       "Distotion factor = 0.000000 0.000000 0.000000 0.500000\n" + zero_row +
                       "0.00000 -1.00000 0.00000 0.00000 \n" + zero_row + "-- Left => Right --\n" +
                       zero_row + zero_row + "0.00000 0.00000 0.00000 0.12500 \n" +
                       "--------------------------------------\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(mvsParamDisp(&s), 0);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
}
