// Pattern store: slot numbering and states, reading pattern files, templates and norms.
#include <MV/mv.h>

#include "image_files.h"
#include "pattern_files.h"
#include "pattern_internal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using mvtest::kPatternValues;
using mvtest::patternIndex;

class PatternStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < MV_MAX_PATTERNS; i++) {
            if (mvPatternCount > 0 && mvPatternSlotState[i] != MV_PATT_FREE) mvFreePatt(i);
        }
    }
    std::string writeValues(const std::vector<int> &values)
    {
        std::string path = dir_.File("store" + std::to_string(files_++) + ".patt");
        EXPECT_TRUE(mvtest::writePatternFile(path, values));
        return path;
    }
    std::string writeText(const std::string &text)
    {
        std::string path = dir_.File("store" + std::to_string(files_++) + ".txt");
        EXPECT_TRUE(mvtest::WriteBytes(path, text));
        return path;
    }
    // A pattern with some structure, different for each seed.
    static std::vector<int> somePattern(int seed)
    {
        std::vector<int> v(kPatternValues);
        for (int i = 0; i < kPatternValues; i++)
            v[i] = (i * 37 + seed * 101 + (i / 48) * seed) % 256;
        return v;
    }
    static int loadCaptured(const std::string &path, std::string *out)
    {
        ::testing::internal::CaptureStdout();
        int r = mvLoadPatt(path.c_str());
        *out = ::testing::internal::GetCapturedStdout();
        return r;
    }

    mvtest::TempDir dir_;
    int files_ = 0;
};

// The templates and norms a file of these values must give, worked out plainly.
struct Expected {
    int color[4][768];
    int mono[4][256];
    double norm[4];
    double norm_mono[4];
};

Expected expectedFor(const std::vector<int> &v)
{
    Expected e{};
    for (int o = 0; o < 4; o++) {
        int sum = 0;
        for (int p = 0; p < 3; p++)
            for (int cell = 0; cell < 256; cell++)
                sum += 255 - v[patternIndex(o, p, cell / 16, cell % 16)];
        const int m = sum / 768;
        double sq = 0.0, sq_mono = 0.0;
        for (int cell = 0; cell < 256; cell++) {
            int t[3];
            for (int p = 0; p < 3; p++) {
                t[p] = 255 - v[patternIndex(o, p, cell / 16, cell % 16)];
                e.color[o][cell * 3 + p] = t[p] - m;
                sq += double(t[p] - m) * (t[p] - m);
            }
            e.mono[o][cell] = (t[0] + t[1] + t[2]) / 3 - m;
            sq_mono += double(e.mono[o][cell]) * e.mono[o][cell];
        }
        e.norm[o] = sq == 0.0 ? 1e-7 : std::sqrt(sq);
        e.norm_mono[o] = sq_mono == 0.0 ? 1e-7 : std::sqrt(sq_mono);
    }
    return e;
}

void expectSlotHolds(int slot, const std::vector<int> &values)
{
    const Expected e = expectedFor(values);
    for (int o = 0; o < 4; o++) {
        for (int i = 0; i < 768; i++)
            ASSERT_EQ(mvPatternTemplate[slot][o][i], e.color[o][i]) << o << " " << i;
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(mvPatternTemplateMono[slot][o][i], e.mono[o][i]) << o << " " << i;
        EXPECT_DOUBLE_EQ(mvPatternNorm[slot][o], e.norm[o]);
        EXPECT_DOUBLE_EQ(mvPatternNormMono[slot][o], e.norm_mono[o]);
    }
}

TEST_F(PatternStore, LoadsIntoTheLowestFreeSlot)
{
    const std::string a = writeValues(somePattern(1));
    EXPECT_EQ(mvLoadPatt(a.c_str()), 0);
    EXPECT_EQ(mvLoadPatt(a.c_str()), 1);
    EXPECT_EQ(mvLoadPatt(a.c_str()), 2);
    EXPECT_EQ(mvPatternCount, 3);
    EXPECT_EQ(mvFreePatt(1), 1);
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_FREE);
    EXPECT_EQ(mvPatternCount, 2);
    EXPECT_EQ(mvLoadPatt(a.c_str()), 1);
    EXPECT_EQ(mvLoadPatt(a.c_str()), 3);
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_ACTIVE);
    EXPECT_EQ(mvPatternCount, 4);
}

TEST_F(PatternStore, SlotStatesChangeOnlyOnLoadedSlots)
{
    const std::string a = writeValues(somePattern(2));
    ASSERT_EQ(mvLoadPatt(a.c_str()), 0);
    ASSERT_EQ(mvLoadPatt(a.c_str()), 1);

    EXPECT_EQ(mvDeactivatePatt(1), 1);
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_INACTIVE);
    EXPECT_EQ(mvDeactivatePatt(1), 1);
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_INACTIVE);
    EXPECT_EQ(mvActivatePatt(1), 1);
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_ACTIVE);
    EXPECT_EQ(mvActivatePatt(0), 1);
    EXPECT_EQ(mvPatternSlotState[0], MV_PATT_ACTIVE);
    EXPECT_EQ(mvPatternCount, 2);

    // An inactive slot is still loaded: it can be freed, and then it is free.
    EXPECT_EQ(mvDeactivatePatt(0), 1);
    EXPECT_EQ(mvFreePatt(0), 1);
    EXPECT_EQ(mvPatternCount, 1);

    // Slots that hold nothing, and numbers outside the table, are refused.
    for (int slot : {0, 2, 49, -1, 50, 1000, INT_MIN, INT_MAX}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(mvFreePatt(slot), -1) << slot;
        EXPECT_EQ(mvActivatePatt(slot), -1) << slot;
        EXPECT_EQ(mvDeactivatePatt(slot), -1) << slot;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << slot;
    }
    EXPECT_EQ(mvPatternCount, 1);
    EXPECT_EQ(mvPatternSlotState[0], MV_PATT_FREE);
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_ACTIVE);
}

TEST_F(PatternStore, FullStoreRefusesWithoutOpeningTheFile)
{
    const std::string a = writeValues(somePattern(3));
    for (int i = 0; i < MV_MAX_PATTERNS; i++) ASSERT_EQ(mvLoadPatt(a.c_str()), i);
    std::string out;
    // A missing file would be reported if it were opened.
    EXPECT_EQ(loadCaptured("/nonexistent/dir/none.patt", &out), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(mvPatternCount, MV_MAX_PATTERNS);
}

TEST_F(PatternStore, MissingFileIsReportedAndLeavesTheSlotFree)
{
    const std::string a = writeValues(somePattern(4));
    ASSERT_EQ(mvLoadPatt(a.c_str()), 0);
    std::string out;
    EXPECT_EQ(loadCaptured("no_such_dir/marker.patt", &out), -1);
    EXPECT_EQ(out, "\"no_such_dir/marker.patt\" not found!!\n");
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_FREE);
    EXPECT_EQ(mvPatternCount, 1);
    EXPECT_EQ(mvLoadPatt(a.c_str()), 1);
}

TEST_F(PatternStore, BadContentIsReportedAndLeavesTheSlotFree)
{
    std::string full;
    for (int i = 0; i < kPatternValues; i++) full += std::to_string(i % 256) + " ";
    auto first = [](int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += std::to_string(i % 256) + "\n";
        return s;
    };
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"3071 integers", first(3071)},
        {"3071 integers and white space", first(3071) + "   \n\n"},
        {"a word in the middle", first(100) + "abc " + first(3000)},
        {"digits followed by letters", first(100) + "12ab " + first(3000)},
        {"a lone sign", first(500) + "- 5 " + first(2600)},
        {"a hexadecimal number", first(10) + "0x1f " + first(3061)},
        {"a number beyond int", first(2000) + "2147483648 " + first(1071)},
        {"a number below int", first(5) + "-2147483649 " + first(3066)},
    };
    const std::string good = writeValues(somePattern(5));
    ASSERT_EQ(mvLoadPatt(good.c_str()), 0);
    for (const auto &c : cases) {
        const std::string path = writeText(c.text);
        std::string out;
        EXPECT_EQ(loadCaptured(path, &out), -1) << c.what;
        EXPECT_EQ(out, "Pattern Data read error!!\n") << c.what;
        EXPECT_EQ(mvPatternSlotState[1], MV_PATT_FREE) << c.what;
        EXPECT_EQ(mvPatternCount, 1) << c.what;
    }
    EXPECT_EQ(mvLoadPatt(writeText(full).c_str()), 1);
}

TEST_F(PatternStore, TemplatesAreInvertedMeanFreeValues)
{
    // Any white space separates the values; values outside 0..255 are taken as
    // they are; whatever follows the 3072nd value is ignored.
    std::vector<int> v = somePattern(6);
    v[patternIndex(0, 1, 3, 4)] = -5;
    v[patternIndex(1, 2, 15, 15)] = 300;
    v[patternIndex(2, 0, 0, 0)] = INT_MIN / 4096;
    for (int p = 0; p < 3; p++) // a negative, inexact mean: it is truncated toward zero
        for (int cell = 0; cell < 256; cell++)
            v[patternIndex(3, p, cell / 16, cell % 16)] = 256 + (cell * 7 + p) % 300;
    std::string text;
    const char *seps[] = {" ", "\t", "\r\n", "  \n\n", "\v", "\f "};
    for (int i = 0; i < kPatternValues; i++) text += std::to_string(v[i]) + seps[i % 6];
    text += "+17 trailing words and 1 2 3";
    const std::string path = writeText(text);
    ASSERT_EQ(mvLoadPatt(path.c_str()), 0);
    expectSlotHolds(0, v);
    // The "%4d" layout reads back the same way, signs included.
    ASSERT_EQ(mvLoadPatt(writeValues(v).c_str()), 1);
    expectSlotHolds(1, v);
}

TEST_F(PatternStore, SmallFixturesGiveTheirTemplates)
{
    // Every value equal: nothing is left after the mean, and the norms are 1e-7.
    ASSERT_EQ(mvLoadPatt(writeValues(std::vector<int>(kPatternValues, 77)).c_str()), 0);
    for (int o = 0; o < 4; o++) {
        for (int i = 0; i < 768; i++) ASSERT_EQ(mvPatternTemplate[0][o][i], 0);
        for (int i = 0; i < 256; i++) ASSERT_EQ(mvPatternTemplateMono[0][o][i], 0);
        EXPECT_EQ(mvPatternNorm[0][o], 1e-7);
        EXPECT_EQ(mvPatternNormMono[0][o], 1e-7);
    }
    // Zero everywhere but one cell of 255 in all planes: the mean is 255 * 765 / 768 = 254.
    std::vector<int> one(kPatternValues, 0);
    for (int o = 0; o < 4; o++)
        for (int p = 0; p < 3; p++) one[patternIndex(o, p, 5, 9)] = 255;
    ASSERT_EQ(mvLoadPatt(writeValues(one).c_str()), 1);
    for (int o = 0; o < 4; o++) {
        for (int cell = 0; cell < 256; cell++) {
            const int want = cell == 5 * 16 + 9 ? -254 : 1;
            for (int p = 0; p < 3; p++) ASSERT_EQ(mvPatternTemplate[1][o][cell * 3 + p], want);
            ASSERT_EQ(mvPatternTemplateMono[1][o][cell], want);
        }
        EXPECT_DOUBLE_EQ(mvPatternNorm[1][o], std::sqrt(765.0 + 3 * 254.0 * 254.0));
        EXPECT_DOUBLE_EQ(mvPatternNormMono[1][o], std::sqrt(255.0 + 254.0 * 254.0));
    }
}

TEST_F(PatternStore, NormsHoldForValuesNearTheIntLimits)
{
    // Templates near +-2^31, whose sums of squares pass 2^63.
    const std::vector<int> wide = mvtest::valuesNearIntLimits();
    ASSERT_EQ(mvLoadPatt(writeText(mvtest::patternText(wide)).c_str()), 0);
    // An ordinary file: its sums fit 64 bits and give the norms rounded from them.
    const std::vector<int> plain = somePattern(9);
    ASSERT_EQ(mvLoadPatt(writeValues(plain).c_str()), 1);

    auto squares = [](const int *v, int n) {
        long double sq = 0;
        for (int i = 0; i < n; i++) sq += (long double)v[i] * v[i];
        return sq;
    };
    for (int o = 0; o < 4; o++) {
        for (int i = 0; i < 768; i++) {
            const long long t = 255LL - wide[o * 768 + (i % 3) * 256 + i / 3];
            ASSERT_EQ(mvPatternTemplate[0][o][i], t - 127) << o << " " << i;
        }
        const long double sq = squares(mvPatternTemplate[0][o], 768);
        ASSERT_GT(sq, 9.3e18L);
        EXPECT_NEAR(mvPatternNorm[0][o], std::sqrt((double)sq), 1e-12 * mvPatternNorm[0][o]) << o;
        const long double sq_mono = squares(mvPatternTemplateMono[0][o], 256);
        EXPECT_NEAR(mvPatternNormMono[0][o], std::sqrt((double)sq_mono),
                    1e-12 * mvPatternNormMono[0][o] + 1e-7)
            << o;

        long long sum = 0, sum_mono = 0;
        for (int i = 0; i < 768; i++)
            sum += (long long)mvPatternTemplate[1][o][i] * mvPatternTemplate[1][o][i];
        for (int i = 0; i < 256; i++)
            sum_mono += (long long)mvPatternTemplateMono[1][o][i] * mvPatternTemplateMono[1][o][i];
        EXPECT_EQ(mvPatternNorm[1][o], std::sqrt((double)sum)) << o;
        EXPECT_EQ(mvPatternNormMono[1][o], std::sqrt((double)sum_mono)) << o;
    }
}

TEST_F(PatternStore, LoadingLeavesTheBasisAlone)
{
    mvPatternBasisValid = 1;
    mvPatternBasisSize = 3;
    const std::string a = writeValues(somePattern(7));
    for (int i = 0; i < 6; i++) ASSERT_EQ(mvLoadPatt(a.c_str()), i);
    EXPECT_EQ(mvPatternBasisValid, 1);
    EXPECT_EQ(mvPatternBasisSize, 3);
    // Freeing down to fewer than four loaded slots marks the basis invalid.
    mvPatternBasisValid = 1;
    for (int i = 0; i < 3; i++) ASSERT_EQ(mvFreePatt(i), 1);
    EXPECT_EQ(mvPatternCount, 3);
    EXPECT_EQ(mvPatternBasisValid, 0);
}

// Share of the rows' energy (each row a unit template) that the first `size`
// basis vectors hold, from the stored coefficients.
double captured(const std::vector<int> &slots, int size)
{
    double kept = 0.0;
    for (int s : slots)
        for (int o = 0; o < 4; o++)
            for (int b = 0; b < size; b++)
                kept += mvPatternCoeff[s][o][b] * mvPatternCoeff[s][o][b];
    return kept / (4.0 * slots.size());
}

TEST_F(PatternStore, FreeingRebuildsTheEigenBasis)
{
    // Five patterns: variations of one picture, so that a few principal
    // directions hold most of their energy. Loading alone builds nothing.
    std::vector<std::string> paths;
    for (int i = 0; i < 5; i++) {
        std::vector<int> v(kPatternValues);
        uint32_t x = 1234567u * (i + 1);
        for (int k = 0; k < kPatternValues; k++) {
            x = x * 1664525u + 1013904223u;
            v[k] = ((k % 768) * 131 % 200) + (int)(x >> 27) * (i + 1);
        }
        paths.push_back(writeValues(v));
        ASSERT_EQ(mvLoadPatt(paths.back().c_str()), i);
    }
    EXPECT_EQ(mvPatternBasisValid, 0);
    ASSERT_EQ(mvDeactivatePatt(3), 1); // inactive slots belong to the basis too
    ASSERT_EQ(mvFreePatt(1), 1);
    ASSERT_EQ(mvPatternBasisValid, 1);
    const int size = mvPatternBasisSize;
    ASSERT_GE(size, 2);
    ASSERT_LE(size, 10);

    // Orthonormal basis vectors.
    for (int a = 0; a < size; a++)
        for (int b = 0; b < size; b++) {
            double d = 0.0;
            for (int i = 0; i < 768; i++) d += mvPatternBasis[a][i] * mvPatternBasis[b][i];
            EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-6) << a << " " << b;
        }
    // Coefficients are the coordinates of the unit templates in the basis.
    const std::vector<int> slots = {0, 2, 3, 4};
    for (int s : slots)
        for (int o = 0; o < 4; o++)
            for (int b = 0; b < size; b++) {
                double d = 0.0;
                for (int i = 0; i < 768; i++)
                    d += mvPatternTemplate[s][o][i] * mvPatternBasis[b][i];
                EXPECT_NEAR(mvPatternCoeff[s][o][b], d / mvPatternNorm[s][o], 1e-9);
            }
    // The basis is as small as holding more than 90 % of the energy allows.
    ASSERT_LT(size, 10);
    EXPECT_GT(captured(slots, size), 0.9);
    EXPECT_LE(captured(slots, size - 1), 0.9 + 1e-12);
    // The basis spans principal directions: no unit vector of the templates'
    // span holds more energy than the first basis vector.
    double first = 0.0;
    for (int s : slots)
        for (int o = 0; o < 4; o++) first += mvPatternCoeff[s][o][0] * mvPatternCoeff[s][o][0];
    for (int s : slots) {
        double along = 0.0; // energy along the unit template of slot s, orientation 0
        for (int t : slots)
            for (int o = 0; o < 4; o++) {
                double d = 0.0;
                for (int i = 0; i < 768; i++)
                    d += double(mvPatternTemplate[t][o][i]) * mvPatternTemplate[s][0][i];
                d /= mvPatternNorm[t][o] * mvPatternNorm[s][0];
                along += d * d;
            }
        EXPECT_LE(along, first + 1e-9);
    }

    // A pattern loaded now gets no coefficients of its own until the next rebuild.
    double before[4][10];
    std::memcpy(before, mvPatternCoeff[1], sizeof(before));
    ASSERT_EQ(mvLoadPatt(paths[0].c_str()), 1);
    EXPECT_EQ(std::memcmp(before, mvPatternCoeff[1], sizeof(before)), 0);
    EXPECT_EQ(mvPatternBasisValid, 1);

    // Down to three loaded slots: the basis is no longer valid.
    ASSERT_EQ(mvFreePatt(1), 1);
    EXPECT_EQ(mvPatternBasisValid, 1);
    ASSERT_EQ(mvFreePatt(0), 1);
    EXPECT_EQ(mvPatternBasisValid, 0);
}

} // namespace
