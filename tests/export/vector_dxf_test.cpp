// The vectoriser's DXF writer, its reader, arc recognition and the save route.
#include "export/vector_arcs.h"
#include "export/vector_dxf.h"
#include "export/vector_dxf_read.h"
#include "export/vectoriser.h"

#include "dxf_test_support.h"
#include "vector_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace halvora {
namespace {

using testing::DxfLines;
using testing::EntityLines;
using testing::InkPicture;

// A rectangle 10 wide and 100 high, y counted downwards; its last point repeats the first, which
// the closed and the mid-line form handle differently.
const VecPolyline kOutline{{10, 100}, {10, 200}, {20, 200}, {20, 100}, {10, 100}};

TEST(VectorDxf, TablesAndOnePolylinePerOutline) {
    // The factor turns pixels into drawing units: at 0.01 an x of 10 is written as 0.1.
    const double f = VectorDxfFactor(100, false, 0, 1000);
    EXPECT_DOUBLE_EQ(f, 0.01);
    const std::vector<std::string> lines = DxfLines(VectorDxfText({kOutline}, false, f, 1000));
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::string>{" 0", "SECTION", "  2", "TABLES", " 0", "TABLE", " 2", "LTYPE"}));
    // The y axis is turned over against the height 1000: y 100 gives (1000 - 100) * 0.01 = 9 and y
    // 200 gives 8. Five points give four vertices, because group 70 with value 1 closes the
    // polyline and the repeated last point is dropped.
    EXPECT_EQ(EntityLines(lines),
              (std::vector<std::string>{"0",  "POLYLINE", "8",  "0",      "66", "1",  "70",     "1",  "0",  "VERTEX",
                                        "8",  "0",        "10", "0.1",    "20", "9",  "0",      "VERTEX", "8", "0",
                                        "10", "0.1",      "20", "8",      "0",  "VERTEX", "8",  "0",  "10", "0.2",
                                        "20", "8",        "0",  "VERTEX", "8",  "0",  "10",     "0.2", "20", "9",
                                        "0",  "SEQEND"}));
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"  0", "ENDSEC", "  0", "EOF"}));
}

TEST(VectorDxf, MidLinesWriteEveryPointAndAreNotClosed) {
    // With mid lines the repeated end point is written as a fifth vertex and no group 70 appears,
    // so a reader takes the line as open.
    const std::vector<std::string> entities = EntityLines(DxfLines(VectorDxfText({kOutline}, true, 0.01, 1000)));
    EXPECT_EQ(std::count(entities.begin(), entities.end(), "VERTEX"), 5);
    EXPECT_EQ(std::count(entities.begin(), entities.end(), "70"), 0);
    // In mid-line mode the 0.25 passed in comes back as the factor, where the outline call above
    // gave 0.01 for the same first and last arguments.
    EXPECT_DOUBLE_EQ(VectorDxfFactor(100, true, 0.25, 1000), 0.25);
}

TEST(VectorDxfRead, ReadsPolylinesAndCopiesTheRestUnchanged) {
    // Factor 1 keeps pixel sizes, so only the turned y axis shows in the numbers: y 200 becomes
    // 800 and y 100 becomes 900.
    const std::string text = VectorDxfText({kOutline, {{0, 0}, {5, 5}}}, false, 1, 1000);
    const std::vector<tpoly> polys = LoadDxfText(text);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_TRUE(polys[0].isclosed);
    ASSERT_EQ(polys[0].ps.size(), 4u);
    EXPECT_DOUBLE_EQ(polys[0].ps[1].x, 10);
    EXPECT_DOUBLE_EQ(polys[0].ps[1].y, 800);
    EXPECT_DOUBLE_EQ(polys[0].rausx, 10);  // closed: the first vertex
    EXPECT_DOUBLE_EQ(polys[0].rausy, 900);
    // The two-point outline is written without its last point, whether or not that equals the
    // first, so one vertex comes back.
    EXPECT_EQ(polys[1].ps.size(), 1u);
    EXPECT_EQ(polys[0].code.front(), "0");
    EXPECT_EQ(polys[0].code2, (std::vector<std::string>{"0", "SEQEND"}));
    // Writing unchanged polylines back must reproduce the text exactly; this holds the writer, the
    // reader and the saver to the same line format.
    EXPECT_EQ(SavedDxfText(text, polys), text);

    // Blanks, LF line ends, unreadable numbers and a stray entity.
    const std::string odd = "0\nSECTION\n2\nENTITIES\n  0  \nPOLYLINE\n70\nx\n0\nVERTEX\n10\n1.5\n20\nabc\n"
                            "0\nVERTEX\n10\n-2E1\n20\n+3\n0\nSEQEND\n0\nLINE\n0\nENDSEC\n0\nEOF\n";
    const std::vector<tpoly> read = LoadDxfText(odd);
    ASSERT_EQ(read.size(), 1u);
    // The value of group 70 is "x", which is no number, so the closed flag stays off.
    EXPECT_FALSE(read[0].isclosed);
    ASSERT_EQ(read[0].ps.size(), 2u);
    // The unreadable "abc" counts as 0 and the vertex is kept; exponents and a leading plus sign,
    // as in the second vertex, are read as numbers.
    EXPECT_DOUBLE_EQ(read[0].ps[0].y, 0);
    EXPECT_DOUBLE_EQ(read[0].ps[1].x, -20);
    EXPECT_DOUBLE_EQ(read[0].ps[1].y, 3);
    EXPECT_TRUE(LoadDxfText("0\nPOLYLINE\n0\nVERTEX\n").empty());  // outside ENTITIES
}

TEST(VectorArcs, CircleFit) {
    const double r = 10;
    // The arguments are start, middle and end of the arc, here at 0, 45 and 90 degrees. A bulge is
    // the tangent of a quarter of the turn, so 90 degrees give tan(22.5°) = 0.4142, positive for
    // counterclockwise.
    const CircleFit quarter = FitCircle(r, 0, r * std::cos(std::numbers::pi / 4), r * std::sin(std::numbers::pi / 4), 0, r);
    ASSERT_TRUE(quarter.ok);
    EXPECT_NEAR(quarter.bulge, 0.414213562, 1e-6);
    EXPECT_NEAR(quarter.cx, 0, 1e-9);
    EXPECT_NEAR(quarter.radius, r, 1e-9);
    // The same run the other way round turns clockwise.
    const CircleFit back = FitCircle(0, r, r * std::cos(std::numbers::pi / 4), r * std::sin(std::numbers::pi / 4), r, 0);
    EXPECT_NEAR(back.bulge, -0.414213562, 1e-6);
    // Three points on a straight line have no circle: ok is false and the bulge is 0, which is
    // also what a straight piece has.
    EXPECT_FALSE(FitCircle(0, 0, 1, 1, 2, 2).ok);
    EXPECT_EQ(FitCircle(0, 0, 1, 1, 2, 2).bulge, 0);
    // Three quarters of a circle: the bulge of the arc through the middle point, not of the
    // short arc between the ends.
    const CircleFit most = FitCircle(r, 0, -r, 0, 0, -r);
    ASSERT_TRUE(most.ok);
    // The turn from 0 over 180 to 270 degrees is counterclockwise, so the bulge is tan(67.5°) =
    // 2.414; the short arc between the same ends would give -0.414.
    EXPECT_NEAR(most.bulge, std::tan(3 * std::numbers::pi / 8), 1e-9);
}

// Builds an entity directly from points, without DXF text. The code lines of a vertex match the
// VERTEX groups that SavedTextCarriesTheBulges puts in its text; the coordinates for the arc
// search are in x and y.
tpoly Polyline(const std::vector<std::pair<double, double>>& points) {
    tpoly p;
    for (const auto& [x, y] : points) {
        Tmypoi v;
        v.x = x;
        v.y = y;
        v.code = {"0", "VERTEX", "8", "0", "10", "x", "20", "y"};
        p.ps.push_back(v);
    }
    return p;
}

// Gives n + 1 points, both ends included: a quarter with n = 6 has 7 points 15 degrees apart. When
// `to` is less than `from` the points run clockwise.
std::vector<std::pair<double, double>> ArcPoints(double cx, double cy, double r, double from, double to, int n) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= n; ++i) {
        const double a = from + (to - from) * i / n;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points;
}

// Arc points are 100 to an arc: with a radius of 5 they lie closer together than twice the
// deviation 0.1, and six pieces to a quarter circle stay within it.
TEST(VectorArcs, RunsOnAnArcBecomeOneBulgeAndStraightRunsStay) {
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        bool arc;
        double bulge;
    };
    std::vector<std::pair<double, double>> line;
    for (int i = 0; i < 8; ++i) line.emplace_back(i * 3.0, i * 1.5);
    // The three arcs each turn by a quarter, so their bulges differ in sign alone. The one across
    // the left side runs from 135 to 225 degrees, over the place where atan2 jumps from pi to -pi.
    const std::vector<Case> cases = {
        {"quarter", ArcPoints(0, 0, 5, 0, pi / 2, 6), true, std::tan(pi / 8)},
        {"clockwise quarter", ArcPoints(0, 0, 5, pi / 2, 0, 6), true, -std::tan(pi / 8)},
        {"across the left side", ArcPoints(0, 0, 5, 3 * pi / 4, 5 * pi / 4, 6), true, std::tan(pi / 8)},
        {"collinear", line, false, 0},
    };
    RecognitionSink sink;
    for (const Case& c : cases) {
        std::vector<tpoly> polys{Polyline(c.points)};
        ASSERT_TRUE(RecogniseArcs(polys, {0.1, 100, 100}, sink));
        const std::vector<Tmypoi>& ps = polys[0].ps;
        EXPECT_EQ(ps[0].writebulge, c.arc) << c.name;
        if (!c.arc) {
            // A straight run must come back untouched, with no vertex marked for removal and no
            // bulge.
            for (const Tmypoi& v : ps) EXPECT_FALSE(v.delit || v.writebulge) << c.name;
            continue;
        }
        EXPECT_NEAR(ps[0].bulge, c.bulge, 1e-6) << c.name;
        // The bulge sits on the start vertex. Inner vertices are marked, not erased, so indices
        // still match the input points; the last one stays because it is the arc's end.
        for (size_t i = 1; i + 1 < ps.size(); ++i) EXPECT_TRUE(ps[i].delit) << c.name << " " << i;
        EXPECT_FALSE(ps.back().delit) << c.name;
    }
}

// The largest distance, both ways, between each bulge arc and the pieces it replaced: the arc
// rebuilt from its ends and bulge as a DXF reader does, sampled finely.
double ArcFitDistance(const std::vector<std::pair<double, double>>& points, const std::vector<Tmypoi>& ps) {
    // Distance from p to the piece a-b. Clamping t keeps the nearest point on the piece: for p
    // (5,3) and the piece (0,0)-(2,0), t is 2.5, cut to 1, so the distance is taken to (2,0). A
    // piece of no length is treated as the point a.
    auto pieceDistance = [](std::pair<double, double> p, std::pair<double, double> a, std::pair<double, double> b) {
        const double dx = b.first - a.first, dy = b.second - a.second, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / l2, 0.0, 1.0) : 0;
        return std::hypot(a.first + t * dx - p.first, a.second + t * dy - p.second);
    };
    // The nearest of all pieces counts; a line of fewer than two points has no piece and gives
    // 1e300, which fails a limit check.
    auto polyDistance = [&](std::pair<double, double> p, const std::vector<std::pair<double, double>>& line) {
        double d = 1e300;
        for (size_t i = 0; i + 1 < line.size(); ++i) d = std::min(d, pieceDistance(p, line[i], line[i + 1]));
        return d;
    };
    // Stays 0 when no vertex carries a bulge, so the caller must check separately whether an arc
    // was expected.
    double worst = 0;
    for (size_t s = 0; s < ps.size(); ++s) {
        if (!ps[s].writebulge) continue;
        // The arc ends at the next vertex not marked as deleted. points and ps share their
        // indices, so s to j also selects the original points that the arc replaced.
        size_t j = s + 1;
        while (j < ps.size() && ps[j].delit) ++j;
        // An arc without an end vertex cannot be rebuilt; the huge distance makes the test fail.
        if (j >= ps.size()) return 1e300;
        const std::vector<std::pair<double, double>> run(points.begin() + static_cast<std::ptrdiff_t>(s),
                                                         points.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        const double x0 = ps[s].x, y0 = ps[s].y, x1 = ps[j].x, y1 = ps[j].y;
        // The bulge gives the signed turn, and the chord equals 2 r sin(turn / 2). For a quarter
        // of radius 5 the bulge 0.4142 gives 90 degrees and the chord 7.071, hence r = 5. The two
        // ends must differ, since the chord is a divisor below.
        const double theta = 4 * std::atan(ps[s].bulge), chord = std::hypot(x1 - x0, y1 - y0);
        const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
        // The centre lies left of the chord for a positive bulge below a half turn.
        const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2, h = r * std::cos(theta / 2) * (theta > 0 ? 1 : -1);
        // The unit normal to the left of the chord. Past a half turn cos(theta / 2) is negative,
        // so h changes sign and the centre moves to the other side.
        const double nx = -(y1 - y0) / chord, ny = (x1 - x0) / chord;
        // From (5,0) to (0,5) the chord's middle is (2.5,2.5), the normal (-0.707,-0.707) and h
        // 3.536, which puts the centre at (0,0).
        const double cx = mx + nx * h, cy = my + ny * h;
        const double a0 = std::atan2(y0 - cy, x0 - cx);
        std::vector<std::pair<double, double>> arc;
        for (int k = 0; k <= 2000; ++k) {
            // Theta is signed, so adding its fractions walks the arc in its own direction, also
            // across pi and past a half turn.
            const double a = a0 + theta * k / 2000;
            arc.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        // First direction: every sample of the arc against the original pieces. This finds an arc
        // that sweeps through places the run does not visit.
        for (const auto& p : arc) worst = std::max(worst, polyDistance(p, run));
        // Second direction: 21 samples on every original piece against the arc. This finds parts
        // of the run that the arc leaves out, such as the far end of a hairpin.
        for (size_t q = 0; q + 1 < run.size(); ++q) {
            for (int k = 0; k <= 20; ++k) {
                const std::pair<double, double> p{run[q].first + (run[q + 1].first - run[q].first) * k / 20,
                                                  run[q].second + (run[q + 1].second - run[q].second) * k / 20};
                worst = std::max(worst, polyDistance(p, arc));
            }
        }
    }
    return worst;
}

// Runs that lie near a circle only one way round: the arc must stay near them and they near it.
TEST(VectorArcs, ArcsStayWithinTheDeviationBothWays) {
    const double pi = std::numbers::pi, e = 0.1;
    // Leaves out the first point of b, which for the hairpin lies 0.05 from the last point of a,
    // so the turn is made in one step.
    auto join = [](std::vector<std::pair<double, double>> a, const std::vector<std::pair<double, double>>& b) {
        a.insert(a.end(), b.begin() + 1, b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        bool arcs;  // at least one arc expected
    };
    // Out along a circle and back a hair inside it: the circle through start, turn and end is a loop.
    const auto hairpin = join(ArcPoints(0, 0, 5, 0, pi / 2, 8), ArcPoints(0, 0, 4.95, pi / 2, 0, 8));
    // Round a whole circle and on past the start.
    const auto beyond = ArcPoints(0, 0, 5, 0, 2.4 * pi, 30);
    // A zigzag between two circles farther apart than the deviation.
    std::vector<std::pair<double, double>> zigzag;
    for (int i = 0; i <= 12; ++i) {
        // The radii differ by 0.3. Even a circle midway between them would be 0.15 from the
        // points, more than the deviation 0.1, so no arc may come out.
        const double r = i % 2 ? 5.3 : 5.0, a = pi / 2 * i / 12;
        zigzag.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    // A large gentle arc with a sharp bend in the middle of it.
    auto bent = ArcPoints(0, 0, 40, 0, pi / 8, 10);
    // Index 5 is the middle of the 11 points. Moving it by 2, twenty times the deviation, means no
    // arc may pass over it, while the gentle stretches beside it can still become arcs.
    bent[5].first += 2;
    const std::vector<Case> cases = {
        {"hairpin", hairpin, true},
        {"past its start", beyond, true},
        {"zigzag", zigzag, false},
        {"bend", bent, true},
        {"half circle", ArcPoints(3, 1, 5, pi / 3, pi * 4 / 3, 12), true},
        {"three quarters clockwise", ArcPoints(0, 0, 5, pi, -pi / 2, 18), true},
    };
    RecognitionSink sink;
    for (const Case& c : cases) {
        std::vector<tpoly> polys{Polyline(c.points)};
        ASSERT_TRUE(RecogniseArcs(polys, {e, 100, 100}, sink));
        const std::vector<Tmypoi>& ps = polys[0].ps;
        // The distance check below passes when there are no arcs at all, so whether any were found
        // is checked on its own.
        const bool any = std::any_of(ps.begin(), ps.end(), [](const Tmypoi& v) { return v.writebulge; });
        if (c.arcs) EXPECT_TRUE(any) << c.name;
        else EXPECT_FALSE(any) << c.name;
        // The one percent on top allows for the arc being compared as 2000 short chords instead of
        // a true curve.
        EXPECT_LE(ArcFitDistance(c.points, ps), e * 1.01) << c.name;
    }
}

TEST(VectorArcs, SavedTextCarriesTheBulges) {
    std::vector<tpoly> polys{Polyline(ArcPoints(0, 0, 5, 0, std::numbers::pi / 2, 6))};
    RecognitionSink sink;
    ASSERT_TRUE(RecogniseArcs(polys, {0.1, 100, 100}, sink));
    // Rebuild the text from the entity and write it back.
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n8\r\n0\r\n";
    // Seven vertices, one for each point of the six-piece quarter, so that the text and the entity
    // describe the same polyline.
    for (int i = 0; i < 7; ++i) text += "0\r\nVERTEX\r\n8\r\n0\r\n10\r\nx\r\n20\r\ny\r\n";
    text += "0\r\nSEQEND\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    // Polyline() fills in just the vertices. The lines before the first vertex go into code and
    // those from SEQEND on into code2, as LoadDxfText splits them.
    polys[0].code = {"0", "POLYLINE", "8", "0"};
    polys[0].code2 = {"0", "SEQEND"};
    const std::vector<std::string> lines = DxfLines(SavedDxfText(text, polys));
    // The five inner vertices marked as deleted are left out of the saved text; the two ends
    // remain.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "VERTEX"), 2);
    // Group 42 holds a vertex's bulge in DXF, and the line after the group code is its value.
    // Comparing six characters leaves the number of further decimals open.
    const auto bulge = std::find(lines.begin(), lines.end(), "42");
    ASSERT_NE(bulge, lines.end());
    EXPECT_EQ(bulge[1].substr(0, 6), "0.4142");
}

// Gives each test a folder of its own, removed in the destructor, which also runs after a failed
// ASSERT. The process id in the name keeps test programs running at the same time apart.
class VectorSave : public ::testing::Test {
protected:
    VectorSave() {
        folder = std::filesystem::temp_directory_path() / ("halvora-vector-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~VectorSave() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    RecognitionSink sink;
};

TEST_F(VectorSave, RecognisesWhenNeededAndWritesTheFile) {
    Vectoriser v;
    ASSERT_TRUE(v.UseScannedDib(InkPicture(100, 50, {{10, 10, 29, 19}})));
    const auto file = folder / "out.dxf";
    // No recognition is started beforehand: SaveDxf has to do it itself. The single ink rectangle
    // yields one outline with four vertices.
    const VectorSaveReport report = v.SaveDxf(false, file, sink);
    EXPECT_EQ(report.result, VectorSaveResult::Written);
    EXPECT_EQ(report.polylines, 1u);
    EXPECT_EQ(report.vertices, 4u);
    const std::vector<tpoly> back = [&] {
        std::vector<tpoly> polys;
        EXPECT_TRUE(LoadDxf(file, polys));
        return polys;
    }();
    ASSERT_EQ(back.size(), 1u);
    // Saving mid lines discards the outlines and recognises again.
    EXPECT_EQ(v.SaveDxf(true, file, sink).result, VectorSaveResult::Written);
    EXPECT_TRUE(v.wasmidlines());
}

TEST_F(VectorSave, ArcsWithNothingRecognisedAndUnwritableTargetsLeaveNoFile) {
    Vectoriser v;
    ASSERT_TRUE(v.UseScannedDib(InkPicture(40, 40)));
    v.settings.arcs = true;
    const auto file = folder / "none.dxf";
    // An empty picture ends the save before a file is created, even with arc recognition switched
    // on.
    EXPECT_EQ(v.SaveDxf(false, file, sink).result, VectorSaveResult::NothingRecognised);
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(v.UseScannedDib(InkPicture(40, 40, {{5, 5, 9, 9}})));
    // The parent folder does not exist and is not created by the save, so the result is
    // CannotWrite.
    EXPECT_EQ(v.SaveDxf(false, folder / "missing" / "x.dxf", sink).result, VectorSaveResult::CannotWrite);
    // A file that stays because the new one could not be written.
    const auto kept = folder / "kept.dxf";
    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // folder is locked.
    std::ofstream(kept) << "old";
    // Without write permission on the folder no entry can be added or replaced, though kept.dxf
    // itself stays writable. CannotWrite therefore shows that the save does not simply overwrite
    // the target in place.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root is not bound by the permission bits, so the save would succeed there and the check is
    // skipped.
    if (::geteuid() != 0) {
        EXPECT_EQ(v.SaveDxf(false, kept, sink).result, VectorSaveResult::CannotWrite);
        std::ifstream in(kept);
        std::string content;
        in >> content;
        EXPECT_EQ(content, "old");
    }
    // The permissions must be back before the fixture's destructor runs, or remove_all could not
    // delete the folder's contents. The checks above are EXPECTs, so a failure still reaches this
    // line.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace halvora
