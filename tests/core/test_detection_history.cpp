// Frame history of marker detection, on hand-made records.
#include <MV/mv.h>
#include <gtest/gtest.h>

#include <cstring>

#include "detection_internal.h"

namespace {

// Drives the marker history on hand-built records: the match test, the carry-over of id,
// confidence and direction, the per-frame update with its ageing, and the stereo store. Small
// builders make a record, wrap it with an age, or restart its corner list at another corner. Each
// test owns its history table and count and passes both to the calls, so what one call leaves
// there is the input of the next.
MVMarkerInfo make_record(int id, double cf, int area, double x, double y, int dir = 0)
{
    MVMarkerInfo m;
    // Fields not assigned below read as zero, which also gives the whole-record memcmp checks
    // defined values to compare.
    std::memset(&m, 0, sizeof m);
    m.id = id;
    m.cf = cf;
    m.dir = dir;
    m.area = area;
    m.pos[0] = x;
    m.pos[1] = y;
    // Corners of a square around the centre, clockwise.
    const double c[4][2] = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
    // The corners always span 80 by 80, whatever area is passed, so only records given area 6400
    // agree with their own corners.
    for (int k = 0; k < 4; k++) {
        m.vertex[k][0] = x + c[k][0];
        m.vertex[k][1] = y + c[k][1];
    }
    return m;
}

// Age 1 is also what an update gives an entry whose id is in the current frame.
MVTrackedMarker tracked(const MVMarkerInfo &m, int age = 1)
{
    MVTrackedMarker t;
    t.info = m;
    t.age = age;
    return t;
}

TEST(HistoryMatch, AreaRatioAndDistanceLimits)
{
    // The ratio is h_area / m_area. The row {100, 142, 8, 0} tells the divisors apart: 64 / 142 =
    // 0.45 matches, while dividing by the history area would give 0.64 and no match.
    struct Case {
        int h_area, m_area;
        double dx, dy;
        bool match;
    } cases[] = {
        {70, 100, 0, 0, true}, // ratio 0.7 is inside
        {69, 100, 0, 0, false},
        {143, 100, 0, 0, true}, // ratio 1.43 is inside
        {144, 100, 0, 0, false},
        {100, 70, 0, 0, true},   // 1/0.7 = 1.4286 is inside too
        {100, 69, 0, 0, false},  // 1.449
        {100, 100, 5, 5, false}, // d = 50 / 100 = 0.5 is outside
        {100, 100, 5, 4.9, true},
        {143, 100, 7, 0, true},   // scaled by the current record's area: 49 / 100
        {100, 142, 8, 0, true},   // 64 / 142
        {70, 100, 7.1, 0, false}, // 50.41 / 100
    };
    for (const Case &c : cases) {
        MVMarkerInfo h = make_record(1, 0.9, c.h_area, 100.0, 100.0);
        MVMarkerInfo m = make_record(1, 0.9, c.m_area, 100.0 + c.dx, 100.0 + c.dy);
        // A squared distance over an area cannot be negative, so a match that left d unwritten
        // would fail the check below.
        double d = -1.0;
        EXPECT_EQ(c.match, mvHistoryMatch(&h, &m, &d) != 0)
            << c.h_area << "/" << c.m_area << " at " << c.dx << "," << c.dy;
        if (c.match) { EXPECT_NEAR((c.dx * c.dx + c.dy * c.dy) / c.m_area, d, 1e-12); }
    }
}

// The new record sees the same square with its corner list started r places
// later: its corner (r + k) mod 4 is the old corner k.
MVMarkerInfo turned(const MVMarkerInfo &old, int r, int id, double cf, int dir)
{
    // Position and area stay as they were, so the pair matches for every r and only the corner
    // order differs.
    MVMarkerInfo m = old;
    for (int k = 0; k < 4; k++) {
        // The small shift keeps corners from coinciding exactly. Squared corner distances sum to 4
        // * (0.49 + 0.16) = 2.6 at the right turn, against about 25600 one place off.
        m.vertex[(r + k) % 4][0] = old.vertex[k][0] + 0.7;
        m.vertex[(r + k) % 4][1] = old.vertex[k][1] - 0.4;
    }
    m.id = id;
    m.cf = cf;
    m.dir = dir;
    return m;
}

TEST(HistoryCarryOver, WeakerRecordTakesIdConfidenceAndTurnedDir)
{
    for (int old_dir = 0; old_dir < 4; old_dir++) {
        for (int r = 0; r < 4; r++) {
            MVTrackedMarker h = tracked(make_record(3, 0.8, 6400, 200.0, 150.0, old_dir));
            MVMarkerInfo m = turned(h.info, r, 7, 0.3, 2);
            mvHistoryCarryOver(&h, 1, &m, 1);
            EXPECT_EQ(3, m.id);
            EXPECT_EQ(0.8, m.cf);
            // Adding 4 keeps the dividend non-negative, since % can give a negative result in C++.
            // Old dir 1 with r = 3 gives (1 - 3 + 4) % 4 = 2.
            EXPECT_EQ((old_dir - r + 4) % 4, m.dir) << "old dir " << old_dir << " turn " << r;
        }
    }
}

TEST(HistoryCarryOver, KeepsStrongerOrUnmatchedRecords)
{
    MVTrackedMarker h = tracked(make_record(3, 0.8, 6400, 200.0, 150.0, 1));
    MVMarkerInfo stronger = turned(h.info, 1, 7, 0.9, 2);
    MVMarkerInfo equal = turned(h.info, 1, 7, 0.8, 2);
    // Its confidence is the weaker one, so only distance protects it: 100^2 / 6400 = 1.56, beyond
    // the 0.5 limit.
    MVMarkerInfo far_away = make_record(7, 0.1, 6400, 300.0, 150.0, 2);
    MVMarkerInfo records[] = {stronger, equal, far_away};
    for (MVMarkerInfo &m : records) {
        MVMarkerInfo before = m;
        mvHistoryCarryOver(&h, 1, &m, 1);
        EXPECT_EQ(0, std::memcmp(&before, &m, sizeof m));
    }
}

TEST(HistoryCarryOver, PicksTheNearestRecordAndNoTurnBeyondTheLimit)
{
    MVTrackedMarker h = tracked(make_record(3, 0.8, 6400, 200.0, 150.0, 1));
    // Both records match, at 25 / 6400 and 4 / 6400. The farther one is listed first, so taking
    // the first match would fail.
    MVMarkerInfo records[2] = {make_record(-1, 0.2, 6400, 205.0, 150.0, 0),
                               make_record(-1, 0.2, 6400, 202.0, 150.0, 0)};
    mvHistoryCarryOver(&h, 1, records, 2);
    EXPECT_EQ(-1, records[0].id);
    EXPECT_EQ(3, records[1].id);
    EXPECT_EQ(1, records[1].dir);

    // Same centre and size, but every corner list is 1e8 or more away.
    MVMarkerInfo m = make_record(-1, 0.2, 6400, 200.0, 150.0, 0);
    // Matching reads pos and area, so the id is still taken. Even the unturned list is 4 * 5000^2
    // = 1e8 away, so no turn is accepted and dir becomes -1.
    for (int k = 0; k < 4; k++) m.vertex[k][0] += 5000.0;
    mvHistoryCarryOver(&h, 1, &m, 1);
    EXPECT_EQ(3, m.id);
    EXPECT_EQ(-1, m.dir);
}

TEST(HistoryUpdate, LostMarkerIsReportedForTwoMoreFrames)
{
    MVTrackedMarker history[MV_MAX_HISTORY];
    int history_num = 0;
    MVMarkerInfo records[MV_MAX_MARKERS];
    MVMarkerInfo seen = make_record(4, 0.9, 6400, 200.0, 150.0, 2);
    records[0] = seen;
    int num = 1;
    mvHistoryUpdate(history, &history_num, records, &num);
    ASSERT_EQ(1, history_num);
    EXPECT_EQ(1, num);
    EXPECT_EQ(1, history[0].age);

    int expected[] = {1, 1, 0, 0};
    for (int frame = 0; frame < 4; frame++) {
        // The call raises num when it appends a lost marker. Without this reset, that record would
        // enter the next frame as a fresh detection.
        num = 0;
        mvHistoryUpdate(history, &history_num, records, &num);
        ASSERT_EQ(expected[frame], num) << "frame t+" << frame + 1;
        if (num == 1) { EXPECT_EQ(0, std::memcmp(&seen, &records[0], sizeof seen)); }
    }
    EXPECT_EQ(0, history_num);
}

TEST(HistoryUpdate, StoresIdentifiedRecordsByIdAndReportsOnlyUnmatchedEntries)
{
    MVTrackedMarker history[MV_MAX_HISTORY];
    history[0] = tracked(make_record(1, 0.9, 6400, 100.0, 100.0), 2);
    history[1] = tracked(make_record(2, 0.9, 6400, 300.0, 100.0), 1);
    int history_num = 2;
    MVMarkerInfo records[MV_MAX_MARKERS];
    // The entry for id 2 must be overwritten before lost markers are sought: its old place is
    // (100^2 + 200^2) / 6400 = 7.8 away and would be reported as lost.
    records[0] = make_record(2, 0.7, 6400, 400.0, 300.0);  // id 2 moved far away
    records[1] = make_record(-1, 0.3, 6400, 100.0, 100.0); // unidentified, at id 1's place
    records[2] = make_record(5, 0.6, 6400, 500.0, 300.0);
    records[3] = make_record(5, 0.95, 6400, 500.0, 400.0); // the later record of id 5 wins
    int num = 4;
    mvHistoryUpdate(history, &history_num, records, &num);
    // Ids 1, 2 and 5 remain: the record with id -1 gets no entry, and the two records of id 5
    // share one.
    ASSERT_EQ(3, history_num);
    EXPECT_EQ(1, history[0].info.id);
    EXPECT_EQ(3, history[0].age);
    EXPECT_EQ(2, history[1].info.id);
    EXPECT_EQ(400.0, history[1].info.pos[0]);
    EXPECT_EQ(1, history[1].age);
    EXPECT_EQ(5, history[2].info.id);
    EXPECT_EQ(400.0, history[2].info.pos[1]);
    // Id 1 is matched by the unidentified record at its place: nothing appended.
    EXPECT_EQ(4, num);
}

TEST(HistoryUpdate, FullTablesStopAppending)
{
    MVTrackedMarker history[MV_MAX_HISTORY];
    int history_num = 0;
    for (int i = 0; i < MV_MAX_HISTORY; i++) {
        // Neighbours are 40^2 / 400 = 4 apart in match distance, so no entry can match another's
        // record.
        history[history_num++] = tracked(make_record(100 + i, 0.9, 400, 20.0 + 40.0 * i, 50.0));
    }
    MVMarkerInfo records[MV_MAX_MARKERS];
    int num = 0;
    for (int i = 0; i < 20; i++) records[num++] = make_record(i, 0.9, 400, 20.0 + 40.0 * i, 500.0);
    mvHistoryUpdate(history, &history_num, records, &num);
    // The history holds the 30 older entries; the new ids find no room.
    EXPECT_EQ(MV_MAX_HISTORY, history_num);
    EXPECT_EQ(100, history[0].info.id);
    // The frame's 20 records come first, then the first 10 lost markers.
    ASSERT_EQ(MV_MAX_MARKERS, num);
    EXPECT_EQ(19, records[19].id);
    EXPECT_EQ(100, records[20].id);
    // Slots 20 to 29 take history entries 0 to 9 in order, hence id 109 in the last one.
    EXPECT_EQ(109, records[29].id);
}

} // namespace

TEST(StereoHistoryStore, KeepsExactlyTheIdentifiedRecordsOfTheFrame)
{
    MVTrackedMarker history[MV_MAX_HISTORY];
    // Every slot gets id 9 and age 3, so a leftover entry would show in the checks below.
    for (int i = 0; i < MV_MAX_HISTORY; i++)
        history[i] = tracked(make_record(9, 0.9, 100, 0, 0), 3);
    int history_num = 5;
    MVMarkerInfo records[3] = {make_record(2, 0.8, 100, 10, 10), make_record(-1, 0.2, 100, 50, 50),
                               make_record(4, 0.6, 100, 90, 90)};
    mvsHistoryStore(history, &history_num, records, 3);
    // The count falls from 5 to 2 because the store replaces the table instead of ageing it.
    // Skipping id -1 leaves no gap, so id 4 lands at index 1.
    ASSERT_EQ(history_num, 2);
    EXPECT_EQ(history[0].info.id, 2);
    EXPECT_EQ(history[1].info.id, 4);
    EXPECT_EQ(history[0].age, 1);
    EXPECT_EQ(history[1].age, 1);
    EXPECT_EQ(records[1].id, -1);

    // More identified records than the history holds: the first ones are kept.
    MVMarkerInfo many[MV_MAX_HISTORY + 5];
    for (int i = 0; i < MV_MAX_HISTORY + 5; i++) many[i] = make_record(i, 0.9, 100, 10.0 * i, 0);
    mvsHistoryStore(history, &history_num, many, MV_MAX_HISTORY + 5);
    ASSERT_EQ(history_num, MV_MAX_HISTORY);
    EXPECT_EQ(history[MV_MAX_HISTORY - 1].info.id, MV_MAX_HISTORY - 1);

    // A frame without records empties even a full history at once, unlike the update, which keeps
    // lost markers for a while.
    mvsHistoryStore(history, &history_num, records, 0);
    EXPECT_EQ(history_num, 0);
}
