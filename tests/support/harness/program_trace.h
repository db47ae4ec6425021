// The trace of a traced program build (program_trace_hooks.cpp): its standard
// output, in which lines beginning "trace " report, in order with the
// program's own lines,
//     trace idle                        the frame callback is called
//     trace frame                       a frame was taken
//     trace no frame                    a frame was asked for and none came
//     trace key <code>                  the key callback got the key
//     trace detect <n>                  mvDetectMarker found n markers (-1: it failed)
//     trace one-shot <x> <y> -> <pose>  mvGetTransMat on the marker at (x, y)
//     trace continuous <x> <y> <previous pose> -> <pose>
//                                       mvGetTransMatCont from the previous pose
//     trace call <call> <arguments>     one of the calls that show the results
//                                       (program_trace_hooks.cpp), such as
//                                       "mvgDrawSquare 2 1" or "glutSolidCube 50"
// with poses as 12 numbers, row by row, written exactly.
#ifndef MV_TESTS_PROGRAM_TRACE_H
#define MV_TESTS_PROGRAM_TRACE_H

#include <string>
#include <vector>

namespace mvtest {

class Program;

struct TraceEvent {
    enum Kind { Idle, Frame, NoFrame, Key, Detect, OneShot, Continuous, Call, Text };
    Kind kind = Text;
    int key = 0;                // Key
    int markers = 0;            // Detect: the markers found
    double pos[2] = {0.0, 0.0}; // OneShot, Continuous: the marker's centre
    double prev[3][4] = {};     // Continuous: the previous pose handed in
    double pose[3][4] = {};     // OneShot, Continuous: the pose written
    std::string call;           // Call: the call and its arguments
    std::string text;           // the whole line, without its newline
};

// The lines of the output in order; lines that are no trace lines are Text.
// A trace line that cannot be read is Text too, so that checks on the
// trace see it as foreign.
std::vector<TraceEvent> readTrace(const std::string &out);

// The program's own lines of the output, without the trace lines.
std::string printedText(const std::string &out);

// How many events of the kind the trace holds.
int countTrace(const std::vector<TraceEvent> &trace, TraceEvent::Kind kind);
// Waits until the trace of the program's output holds `count` events of the
// kind; false when the program ends first or the time runs out.
bool waitForTrace(Program &prog, TraceEvent::Kind kind, int count, double seconds = 60.0);

// Events of the kind `counted` from the n-th key of the trace to the next
// frame-rate line (past the key's own lines), -1 when that line has not come
// yet.
int countTraceToRateLine(const std::vector<TraceEvent> &trace, int n, TraceEvent::Kind counted);

// What the program printed in answer to a key: the Text lines that follow the
// key's event up to the next trace event other than a call.
struct KeyAnswer {
    int key = 0;
    std::vector<std::string> lines;
};
// The answers to the keys of the trace, in order.
std::vector<KeyAnswer> keyAnswers(const std::vector<TraceEvent> &trace);

// What each call of the frame callback did, from its idle event up to the next
// idle or key event (the last call left out: it may be incomplete), step by
// step: "frame", "no frame", "detect <n>", "one-shot", "continuous", each call
// but the mode report by its text ("mvgSwapBuffers", "glutSolidCube 50"), and
// "print <line>" for each line the program printed.
using Steps = std::vector<std::string>;
std::vector<Steps> callbackSteps(const std::vector<TraceEvent> &trace);
// The same for the calls after the last key other than Escape (all calls when
// there is none); the first of them may have begun before the key.
std::vector<Steps> callbackStepsAfterKeys(const std::vector<TraceEvent> &trace);
// Whether `got` is `want` step by step, where a wanted step ending in '*'
// stands for any step that begins with the rest. When not, *why tells where
// the two part.
bool stepsMatch(const Steps &got, const Steps &want, std::string *why);

} // namespace mvtest

#endif
