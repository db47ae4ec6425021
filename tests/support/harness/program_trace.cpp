#include "program_trace.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace mvtest {

// Reads 12 numbers into pose from s, advancing s; false when they are not there.
static bool readPose(const char *&s, double pose[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) {
            int used = 0;
            if (std::sscanf(s, " %lf%n", &pose[i][j], &used) != 1) return false;
            s += used;
        }
    return true;
}

static bool readPoseLine(const char *s, bool continuous, TraceEvent &e)
{
    int used = 0;
    if (std::sscanf(s, " %lf %lf%n", &e.pos[0], &e.pos[1], &used) != 2) return false;
    s += used;
    if (continuous && !readPose(s, e.prev)) return false;
    used = 0;
    std::sscanf(s, " ->%n", &used);
    if (used == 0) return false;
    s += used;
    if (!readPose(s, e.pose)) return false;
    while (*s == ' ') s++;
    return *s == '\0';
}

static TraceEvent readLine(const std::string &line)
{
    TraceEvent e;
    e.text = line;
    const char *s = line.c_str();
    int key = 0;
    char end = 0;
    if (line == "trace idle") e.kind = TraceEvent::Idle;
    else if (line == "trace frame") e.kind = TraceEvent::Frame;
    else if (line == "trace no frame") e.kind = TraceEvent::NoFrame;
    else if (std::sscanf(s, "trace key %d%c", &key, &end) == 1) {
        e.kind = TraceEvent::Key;
        e.key = key;
    } else if (std::sscanf(s, "trace detect %d%c", &key, &end) == 1) {
        e.kind = TraceEvent::Detect;
        e.markers = key;
    } else if (line.compare(0, 15, "trace one-shot ") == 0) {
        if (readPoseLine(s + 15, false, e)) e.kind = TraceEvent::OneShot;
    } else if (line.compare(0, 17, "trace continuous ") == 0) {
        if (readPoseLine(s + 17, true, e)) e.kind = TraceEvent::Continuous;
    }
    return e;
}

std::vector<TraceEvent> readTrace(const std::string &out)
{
    std::vector<TraceEvent> trace;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) trace.push_back(readLine(line));
    return trace;
}

int countTrace(const std::vector<TraceEvent> &trace, TraceEvent::Kind kind)
{
    int n = 0;
    for (const TraceEvent &e : trace) n += e.kind == kind;
    return n;
}

std::vector<KeyAnswer> keyAnswers(const std::vector<TraceEvent> &trace)
{
    std::vector<KeyAnswer> answers;
    bool open = false;
    for (const TraceEvent &e : trace) {
        if (e.kind == TraceEvent::Key) {
            answers.push_back(KeyAnswer{e.key, {}});
            open = true;
        } else if (e.kind != TraceEvent::Text) {
            open = false;
        } else if (open) {
            answers.back().lines.push_back(e.text);
        }
    }
    return answers;
}

} // namespace mvtest
