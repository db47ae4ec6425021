// What the camera matrix scan prints, read back: the calibration tests of its
// rows and improvements and the tests that hold it to its stated bounds.
#ifndef MV_TESTS_CALIB_SCAN_OUTPUT_H
#define MV_TESTS_CALIB_SCAN_OUTPUT_H

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace mvtest {

// The row numbers of the scan's loop lines, its improvements (fx, fy, cx, cy,
// err) in order, and any other line.
struct ScanOutput {
    std::vector<int> loops;
    std::vector<std::vector<double>> improvements;
    std::vector<std::string> other;
};

inline ScanOutput parseScan(const std::string &text)
{
    ScanOutput out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        int i;
        char tail;
        double v[5];
        if (std::sscanf(line.c_str(), "-- loop:%d -%c", &i, &tail) == 2) {
            out.loops.push_back(i);
        } else if (std::sscanf(line.c_str(), "F = (%lf,%lf), Center = (%lf,%lf): err = %lf", &v[0],
                               &v[1], &v[2], &v[3], &v[4]) == 5) {
            out.improvements.push_back(std::vector<double>(v, v + 5));
        } else {
            out.other.push_back(line);
        }
    }
    return out;
}

} // namespace mvtest

#endif
