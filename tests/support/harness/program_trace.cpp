/*
 * Turns a traced program's output into a list of events and answers questions about their order.
 * readTrace makes one event of each line, and the other functions work on that list or call it on
 * raw output. Lines that fit no trace form stay Text, so a malformed report shows up among the
 * program's own lines. The summaries walk the list once, and a key or idle event decides which
 * later events belong together. Output taken from a running program may end in the middle of a
 * line, which callers have to allow for.
 */
#include "program_trace.h"

#include "e2e_fixture.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace mvtest {

// Reads 12 numbers into pose from s, advancing s; false when they are not there.
static bool readPose(const char *&s, double pose[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) {
            // %n stores how many characters were read and is not part of sscanf's result, hence
            // the comparison with 1. On failure, s and pose keep what was read up to that point.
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
    // The arrow format has no conversion, so sscanf's result cannot tell whether the arrow was
    // there. used can: it stays 0 unless the match gets as far as %n, and must be cleared first
    // because it still holds the length of the position.
    used = 0;
    std::sscanf(s, " ->%n", &used);
    if (used == 0) return false;
    s += used;
    if (!readPose(s, e.pose)) return false;
    while (*s == ' ') s++;
    // Anything but spaces after the last number makes the line unreadable.
    return *s == '\0';
}

static TraceEvent readLine(const std::string &line)
{
    // The kind starts as Text and changes only when the whole line fits. A pose line that fails
    // halfway stays Text, though its position or pose fields may be partly filled.
    TraceEvent e;
    e.text = line;
    const char *s = line.c_str();
    int key = 0;
    // Catches a character after the number. "trace key 27" converts one item and is accepted;
    // "trace key 27x" converts two and stays Text.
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
        // The offset is the length of the prefix compared above it, 15 here, and has to change
        // with that text; 17 and 11 below work the same way.
        if (readPoseLine(s + 15, false, e)) e.kind = TraceEvent::OneShot;
    } else if (line.compare(0, 17, "trace continuous ") == 0) {
        if (readPoseLine(s + 17, true, e)) e.kind = TraceEvent::Continuous;
    } else if (line.compare(0, 11, "trace call ") == 0 && line.size() > 11) {
        e.kind = TraceEvent::Call;
        e.call = line.substr(11);
    }
    return e;
}

std::vector<TraceEvent> readTrace(const std::string &out)
{
    std::vector<TraceEvent> trace;
    std::istringstream in(out);
    // getline also delivers a last line that has no newline yet, so "trace fra" is a Text event
    // until the rest arrives.
    std::string line;
    while (std::getline(in, line)) trace.push_back(readLine(line));
    return trace;
}

std::string printedText(const std::string &out)
{
    // Trace lines that could not be read are included as well, and an unfinished last line gets a
    // newline.
    std::string text;
    for (const TraceEvent &e : readTrace(out))
        if (e.kind == TraceEvent::Text) text += e.text + "\n";
    return text;
}

int countTrace(const std::vector<TraceEvent> &trace, TraceEvent::Kind kind)
{
    int n = 0;
    for (const TraceEvent &e : trace) n += e.kind == kind;
    return n;
}

bool waitForTrace(Program &prog, TraceEvent::Kind kind, int count, double seconds)
{
    return prog.waitForOutputWhere(
        [&](const std::string &out) { return countTrace(readTrace(out), kind) >= count; }, seconds);
}

int countTraceToRateLine(const std::vector<TraceEvent> &trace, int n, TraceEvent::Kind counted)
{
    // keys numbers the keys from 0, and events stays -1 until the n-th one. For n = 1 and key,
    // frame, key, rate, frame, frame, rate, the second key sets events to 0, the first rate line
    // is passed over because nothing has been counted yet, and the last one returns 2.
    int keys = 0, events = -1;
    for (const TraceEvent &e : trace) {
        if (e.kind == TraceEvent::Key && keys++ == n) events = 0;
        else if (events < 0) continue;
        else if (e.kind == counted) events++;
        else if (events > 0 && isRateLine(e.text)) return events;
    }
    return -1;
}

std::vector<KeyAnswer> keyAnswers(const std::vector<TraceEvent> &trace)
{
    std::vector<KeyAnswer> answers;
    // True while Text lines still belong to the latest key, which also guarantees that answers is
    // not empty when back() is used. After key, call, "a", idle, "b" the answer holds only "a":
    // the call is skipped, but the idle event closes it.
    bool open = false;
    for (const TraceEvent &e : trace) {
        if (e.kind == TraceEvent::Key) {
            answers.push_back(KeyAnswer{e.key, {}});
            open = true;
        } else if (e.kind == TraceEvent::Call) {
            continue;
        } else if (e.kind != TraceEvent::Text) {
            open = false;
        } else if (open) {
            answers.back().lines.push_back(e.text);
        }
    }
    return answers;
}

std::vector<Steps> callbackSteps(const std::vector<TraceEvent> &trace)
{
    std::vector<Steps> calls;
    bool open = false;
    for (const TraceEvent &e : trace) {
        if (e.kind == TraceEvent::Key) {
            // What follows a key, up to the next idle event, belongs to no frame callback and is
            // dropped.
            open = false;
            continue;
        }
        if (e.kind == TraceEvent::Idle) {
            calls.emplace_back();
            open = true;
            continue;
        }
        if (!open) continue;
        Steps &s = calls.back();
        switch (e.kind) {
        case TraceEvent::Frame:
            s.push_back("frame");
            break;
        case TraceEvent::NoFrame:
            s.push_back("no frame");
            break;
        case TraceEvent::Detect:
            s.push_back("detect " + std::to_string(e.markers));
            break;
        case TraceEvent::OneShot:
            s.push_back("one-shot");
            break;
        case TraceEvent::Continuous:
            s.push_back("continuous");
            break;
        case TraceEvent::Call:
            // Reports beginning with "modes " are left out, so expected steps need not list them.
            if (e.call.compare(0, 6, "modes ") != 0) s.push_back(e.call);
            break;
        default:
            // Key and idle events were dealt with above, so only Text gets here.
            s.push_back("print " + e.text);
            break;
        }
    }
    // The last call is dropped even if it was complete, as nothing after it proves that. A trace
    // with one idle event gives an empty list.
    if (!calls.empty()) calls.pop_back();
    return calls;
}

std::vector<Steps> callbackStepsAfterKeys(const std::vector<TraceEvent> &trace)
{
    size_t from = 0;
    // Escape (27) is passed over because it usually ends the run, and starting after it would
    // leave hardly any calls. With keys 99 and 27, the steps start after 99.
    for (size_t i = 0; i < trace.size(); i++)
        if (trace[i].kind == TraceEvent::Key && trace[i].key != 27) from = i + 1;
    return callbackSteps(std::vector<TraceEvent>(trace.begin() + from, trace.end()));
}

bool stepsMatch(const Steps &got, const Steps &want, std::string *why)
{
    auto list = [](const Steps &s) {
        std::string all;
        for (const std::string &step : s) all += "\n    " + step;
        return all;
    };
    // The loop runs to the end of the longer list, so a missing or surplus step is a mismatch too.
    for (size_t i = 0; i < got.size() || i < want.size(); i++) {
        bool same = false;
        if (i < got.size() && i < want.size()) {
            const std::string &w = want[i];
            // "detect *" compares the first 7 characters and so accepts "detect 2"; a lone "*"
            // accepts any step.
            same = !w.empty() && w.back() == '*'
                       ? got[i].compare(0, w.size() - 1, w, 0, w.size() - 1) == 0
                       : got[i] == w;
        }
        if (same) continue;
        // why may be null, and it is left untouched when the lists match.
        if (why)
            *why = "step " + std::to_string(i) + ": got " +
                   (i < got.size() ? "\"" + got[i] + "\"" : "nothing") + ", want " +
                   (i < want.size() ? "\"" + want[i] + "\"" : "nothing") + "\n  got:" + list(got) +
                   "\n  want:" + list(want);
        return false;
    }
    return true;
}

} // namespace mvtest
