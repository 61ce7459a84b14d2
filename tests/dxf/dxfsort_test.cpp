// Ordering of the collected objects into a cutting path.

#include "dxfobjects.h"
#include "dxfreader.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace dxfobjects;

namespace {

// Hands the objects to the reader the way dxflib does.
void feed(DxfReader &reader, const std::vector<DxfObj> &objs)
{
    // An object of a kind without a case is not handed over, so it would leave the queue shorter
    // than the input. Only what each dxflib record carries gets through: an arc arrives as centre,
    // radius and angles, without end points or flags.
    for (const DxfObj &o : objs) {
        switch (o.type) {
        case DxfObjType::Line:
            reader.addLine(DL_LineData(o.x1, o.y1, o.z1, o.x2, o.y2, o.z2));
            break;
        case DxfObjType::Arc:
            reader.addArc(DL_ArcData(o.cx, o.cy, o.cz, o.radius, o.angle1, o.angle2));
            break;
        case DxfObjType::Circle:
            reader.addCircle(DL_CircleData(o.cx, o.cy, o.cz, o.radius));
            break;
        case DxfObjType::Point:
            reader.addPoint(DL_PointData(o.x1, o.y1, o.z1));
            break;
        }
    }
}

// Runs one drawing through a fresh reader and returns the cutting order, after checking that
// sorting moved everything out of the object list. The check is an EXPECT because a gtest ASSERT
// returns without a value and so cannot stand in a function that returns one.
DxfObjList sorted(const std::vector<DxfObj> &objs)
{
    DxfReader reader;
    feed(reader, objs);
    reader.sortObj();
    EXPECT_TRUE(reader.objList().isEmpty());
    return reader.queue();
}

// Comparing bytes also tells 0.0 from -0.0, which == would not.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;  // exact, and NaN equals NaN
}

// Compares the type and the twelve numbers; a field added to DxfObj counts only once it is listed
// here.
bool sameObj(const DxfObj &a, const DxfObj &b)
{
    return a.type == b.type && sameBits(a.x1, b.x1) && sameBits(a.y1, b.y1)
        && sameBits(a.z1, b.z1) && sameBits(a.x2, b.x2) && sameBits(a.y2, b.y2)
        && sameBits(a.z2, b.z2) && sameBits(a.radius, b.radius) && sameBits(a.cx, b.cx)
        && sameBits(a.cy, b.cy) && sameBits(a.cz, b.cz) && sameBits(a.angle1, b.angle1)
        && sameBits(a.angle2, b.angle2);
}

std::string describe(const DxfObj &o)
{
    // Seventeen significant digits identify a double exactly. Such a number takes at most 24
    // characters, so six of them, the type and the punctuation stay below 200.
    char buf[200];
    std::snprintf(buf, sizeof buf, "type %d (%.17g, %.17g, %.17g) -> (%.17g, %.17g, %.17g)", o.type,
                  o.x1, o.y1, o.z1, o.x2, o.y2, o.z2);
    return buf;
}

struct OrderCase
{
    // Becomes part of the gtest name, so it has to be unique among the cases and made of letters,
    // digits or underscores.
    const char *name;
    std::vector<DxfObj> objs;
    // Expected cutting order: file positions, "r" marking a reversed object.
    const char *order;
};

// gtest finds this function by argument lookup and prints the case's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class OrderingTest : public ::testing::TestWithParam<OrderCase>
{
};

// Rebuilds each expected object from the input and compares it bit for bit. In "0 2r 3 1" the
// second item loses its "r", picks objs[2], gets its end points filled in and is then reversed.
TEST_P(OrderingTest, GivesTheCuttingOrder)
{
    const OrderCase &c = GetParam();
    const DxfObjList queue = sorted(c.objs);
    const QStringList expected =
        QString::fromLatin1(c.order).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Has to stop the test on a mismatch, since the loop below indexes the queue by expected
    // position.
    ASSERT_EQ(queue.size(), expected.size());
    for (int k = 0; k < expected.size(); ++k) {
        QString item = expected[k];
        const bool reversed = item.endsWith(QLatin1Char('r'));
        if (reversed)
            item.chop(1);
        DxfObj want = c.objs[static_cast<size_t>(item.toInt())];
        // Fills in the end points before any reversal, because an arc or circle is listed with
        // centre, radius and angles and has no ends to exchange until then.
        want.completeEnds();
        if (reversed)
            want = want.reversed();
        EXPECT_TRUE(sameObj(queue[k], want))
            << "position " << k << ": got " << describe(queue[k]) << ", want "
            << describe(want);
    }
}

// Any difference with NaN is NaN and compares false against the tolerance, so an end point holding
// it connects to nothing, not even to itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A line far away from everything else: it only moves up when the object
// after it connects.
const DxfObj kFar = L(500, 500, 0, 600, 600, 0);

// In the cases with kFar as object 1, a result of "0 1 2" means object 2 did not connect, while "0
// 2 1" means it did and moved ahead. DuplicatesAlternate shows the exchange: the first line ends
// at x = 10, the second is entered at its end there and leads back to 0, where the third starts in
// its own direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderingTest,
    ::testing::Values(
        OrderCase{"OneObject", {L(1, 2, 3, 4, 5, 6)}, "0"},
        OrderCase{"ExchangedCopy", {L(0, 0, 0, 10, 0, 0), L(20, 0, 0, 10, 0, 0)}, "0 1r"},
        OrderCase{"ChainAcrossFileOrder",
                  {L(0, 0, 0, 10, 0, 0), L(30, 0, 0, 40, 0, 0), L(10, 0, 0, 30, 0, 0)},
                  "0 2 1"},
        OrderCase{"UnconnectedFollowsAtTailUnexchanged",
                  {L(0, 0, 0, 10, 0, 0), L(6, 6, 0, 5, 5, 0), L(10, 0, 0, 20, 0, 0)}, "0 2 1"},
        OrderCase{"FirstBreakKeepsFileOrder",
                  {L(0, 0, 0, 10, 0, 0), L(50, 0, 0, 60, 0, 0), L(70, 0, 0, 80, 0, 0),
                   L(60, 0, 0, 70, 0, 0)},
                  "0 1 2 3"},
        OrderCase{"EarlierCandidateWinsEvenWhenExchanged",
                  {L(0, 0, 0, 10, 0, 0), L(20, 0, 0, 10, 0, 0), L(10, 0, 0, 30, 0, 0)},
                  "0 1r 2"},
        OrderCase{"NothingGoesInFrontOfTheFirst", {L(10, 0, 0, 20, 0, 0), L(0, 0, 0, 10, 0, 0)},
                  "0 1"},
        OrderCase{"DuplicatesAlternate",
                  {L(0, 0, 0, 10, 0, 0), L(0, 0, 0, 10, 0, 0), L(0, 0, 0, 10, 0, 0)}, "0 1r 2"},
        OrderCase{"Within0009OnEveryAxis",
                  {L(0, 0, 0, 10, 0, 0), kFar, L(10.0009, 0.0009, 0.0009, 20, 0, 0)}, "0 2 1"},
        OrderCase{"WithinMinus0009OnEveryAxis",
                  {L(0, 0, 0, 10, 0, 0), kFar, L(9.9991, -0.0009, -0.0009, 20, 0, 0)}, "0 2 1"},
        OrderCase{"Off0011OnX", {L(0, 0, 0, 10, 0, 0), kFar, L(10.0011, 0, 0, 20, 0, 0)},
                  "0 1 2"},
        OrderCase{"Off0011OnY", {L(0, 0, 0, 10, 0, 0), kFar, L(10, -0.0011, 0, 20, 0, 0)},
                  "0 1 2"},
        OrderCase{"Off0011OnZ", {L(0, 0, 0, 10, 0, 0), kFar, L(10, 0, 0.0011, 20, 0, 0)},
                  "0 1 2"},
        OrderCase{"Off0011OnZWhenExchanged",
                  {L(0, 0, 0, 10, 0, 0), kFar, L(20, 0, 0, 10, 0, 0.0011)}, "0 1 2"},
        OrderCase{"NotANumberNeverConnects",
                  {L(0, 0, 0, 10, 0, 0), L(10, kNaN, 0, 20, 0, 0), L(10, 0, 0, 30, 0, 0)},
                  "0 2 1"},
        OrderCase{"PointConnectsInItsOwnOrientation",
                  {L(0, 0, 0, 10, 0, 0), kFar, P(10, 0, 0), L(10, 0, 0, 0, 5, 0)}, "0 2 3 1"},
        OrderCase{"LineIntoArcWithSameZ",
                  {L(0, 0, 0, 10, 0, 0), kFar, A(0, 0, 0, 10, 0, 90), L(0, 10, 0, -5, 10, 0)},
                  "0 2 3 1"},
        OrderCase{"LineIntoArcWithOtherZ",
                  {L(0, 0, 0, 10, 0, 0), kFar, A(0, 0, 3, 10, 0, 90)}, "0 1 2"},
        OrderCase{"ArcEntersAtItsEndWhenExchanged",
                  {L(-5, 10, 0, 0, 10, 0), kFar, A(0, 0, 0, 10, 0, 90), L(10, 0, 0, 10, -5, 0)},
                  "0 2r 3 1"},
        OrderCase{"CircleStartsAtAngleZero",
                  {L(0, 0, 0, 6, 2, 0), kFar, C(1, 2, 0, 5), L(6, 2, 0, 9, 9, 0)}, "0 2 3 1"},
        // The path ends at (0, 0) among several points that are close but
        // do not touch; a start 0.0005 away comes later in the file than
        // the point itself but earlier than the object starting exactly
        // there, so it wins.
        OrderCase{"NearStartAmongManyPointsWins",
                  {L(5, 5, 0, 0, 0, 0), L(0.002, 0.003, 0, 0.004, 0.003, 0),
                   L(0.006, 0.003, 0, -0.002, 0.003, 0), L(-0.004, 0.003, 0, -0.006, 0.003, 0),
                   L(0.002, -0.003, 0, 0.004, -0.003, 0), L(0.0005, 0, 0, 9, 9, 0),
                   L(0, 0, 0, 7, 7, 0)},
                  "0 5 1 2 3 4 6"}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return info.param.name; });

// The expected x2 follows from the shortened pi: it is 6.54e-7 too small, so the 90 degree angle
// is 3.27e-7 short in radians, and radius 10 turns that into 3.27e-6.
TEST(Ordering, ArcEndsUseTheShortPiAndFloatPrecision)
{
    const DxfObjList queue = sorted({A(0, 0, 2.5, 10, 0, 90)});
    ASSERT_EQ(queue.size(), 1);
    const DxfObj &a = queue[0];
    EXPECT_EQ(a.x1, 10.0);
    EXPECT_EQ(a.y1, 0.0);
    // pi taken as 3.141592 leaves about 3.3e-6 where exact pi gives 6e-16.
    EXPECT_NEAR(a.x2, 3.2679e-6, 1e-9);
    EXPECT_EQ(a.x2, static_cast<double>(static_cast<float>(a.x2)));  // float-rounded
    // The sine falls short of 1 by about 5e-14, which would leave y2 just under 10 in double;
    // rounding to float brings it to exactly 10.
    EXPECT_EQ(a.y2, 10.0);
    EXPECT_EQ(a.z1, 2.5);
    EXPECT_EQ(a.z2, 2.5);
    EXPECT_EQ(a.angle1, 0.0);  // centre, radius and angles untouched
    EXPECT_EQ(a.angle2, 90.0);
    EXPECT_EQ(a.radius, 10.0);
}

// Centre (1, 2) and radius 5 give (6, 2) for both ends, so a circle leaves the path where it
// entered it.
TEST(Ordering, CircleStartAndEndAreThePointAtAngleZero)
{
    const DxfObjList queue = sorted({C(1, 2, -4, 5)});
    ASSERT_EQ(queue.size(), 1);
    const DxfObj &c = queue[0];
    EXPECT_EQ(c.x1, 6.0);
    EXPECT_EQ(c.y1, 2.0);
    EXPECT_EQ(c.z1, -4.0);
    EXPECT_EQ(c.x2, 6.0);
    EXPECT_EQ(c.y2, 2.0);
    EXPECT_EQ(c.z2, -4.0);
}

TEST(Ordering, EmptyListStaysEmpty)
{
    EXPECT_TRUE(sorted({}).isEmpty());
}

// ---------------------------------------------------------------------------
// The indexed ordering against the plain walk over the remaining list after
// every placement.

bool near(double a, double b)
{
    // The limit itself is outside. NaN on either side gives false.
    return std::fabs(a - b) < 0.001;
}

// Tests each axis on its own, not the distance: an offset of 0.0009 on all three axes connects
// although the points lie about 0.00156 apart.
bool connects(const DxfObj &last, double x, double y, double z)
{
    return near(last.x2, x) && near(last.y2, y) && near(last.z2, z);
}

// The reference the reader is measured against: after each placement it searches the remaining
// objects from the front, so the earliest in file order that connects wins. Its cost grows with
// the square of the size. The list is taken by value because it is completed and erased from here.
DxfObjList rescanningOrder(std::vector<DxfObj> list)
{
    DxfObjList queue;
    if (list.empty())
        return queue;
    // Has to come before any connecting: arcs and circles have no usable end points until they are
    // filled in.
    for (DxfObj &o : list)
        o.completeEnds();
    queue.append(list.front());
    list.erase(list.begin());
    while (!list.empty()) {
        bool placed = false;
        for (size_t i = 0; i < list.size() && !placed; ++i) {
            const DxfObj &o = list[i];
            // The start is tried before the end, so an object that fits both ways keeps its own
            // direction.
            if (connects(queue.constLast(), o.x1, o.y1, o.z1)) {
                queue.append(o);
                placed = true;
            } else if (connects(queue.constLast(), o.x2, o.y2, o.z2)) {
                queue.append(o.reversed());
                placed = true;
            }
            // The object was copied into the queue above. Erasing invalidates o and shifts the
            // indices, which does no harm because placed ends the inner loop and the next search
            // starts again from 0.
            if (placed)
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The first break ends the search for good: the rest follows in file order and
        // unexchanged, even where objects in it would connect to one another.
        if (!placed) {
            for (const DxfObj &o : list)
                queue.append(o);
            break;
        }
    }
    return queue;
}

// Random drawings full of coinciding and nearly coinciding end points.
class DrawingGenerator
{
public:
    // The offset shifts every coordinate away from zero, and gridSteps is the number of positions
    // on the X and Y axes; fewer positions mean more coinciding ends.
    DrawingGenerator(unsigned seed, double offset, int gridSteps)
        : m_rng(seed), m_offset(offset), m_steps(gridSteps)
    {
    }

    // px, py and pz hold the end of the previous object, from which half of the objects start. Out
    // of 100 picks, 10 repeat an earlier object, 50 are such connecting lines, 18 unrelated lines,
    // 8 points, 8 arcs, 5 circles and 1 a line with NaN. With nothing to repeat yet, a first pick
    // below 10 gives a connecting line.
    std::vector<DxfObj> make(int n)
    {
        std::vector<DxfObj> objs;
        objs.reserve(static_cast<size_t>(n));
        double px = grid(), py = grid(), pz = level();
        for (int i = 0; i < n; ++i) {
            const unsigned pick = m_rng() % 100;
            DxfObj o;
            if (pick < 10 && !objs.empty()) {
                o = objs[m_rng() % objs.size()];  // duplicate
            } else if (pick < 60) {
                // The compiler chooses the order in which arguments are evaluated, so a seed may
                // give another drawing elsewhere. The comparison holds regardless, as both
                // orderings get the same objects.
                o = L(px + jitter(), py + jitter(), pz + jitter(), grid(), grid(), level());
            } else if (pick < 78) {
                o = L(grid(), grid(), level(), grid(), grid(), level());
            } else if (pick < 86) {
                o = P(grid(), grid(), level());
            } else if (pick < 94) {
                // The angles are multiples of 90 from -360 to 630, so the end may equal the start,
                // lie below it or pass 360. Radii of 0.5 and 1 match the grid step, which brings
                // arc ends close to where other objects start.
                o = A(grid(), grid(), level(), (m_rng() % 2) ? 0.5 : 1.0,
                      90.0 * static_cast<int>(m_rng() % 12) - 360.0,
                      90.0 * static_cast<int>(m_rng() % 12) - 360.0);
            } else if (pick < 99) {
                o = C(grid(), grid(), level(), (m_rng() % 2) ? 0.5 : 1.0);
            } else {
                o = L(grid(), std::numeric_limits<double>::quiet_NaN(), level(), grid(), grid(),
                      level());
            }
            // Only lines are exchanged here, since feed() passes an arc on without its end points
            // and the exchange would be lost. A reversed NaN line ends in NaN, which a connecting
            // line after it then inherits.
            if (o.type == DxfObjType::Line && m_rng() % 10 < 3)
                o = o.reversed();
            // The ends are worked out on a copy, so the stored object stays as it was made and
            // both orderings have to complete it themselves.
            DxfObj ends = o;
            ends.completeEnds();
            px = ends.x2;
            py = ends.y2;
            pz = ends.z2;
            objs.push_back(o);
        }
        return objs;
    }

private:
    double grid()
    {
        // With 4 steps the values are -1, -0.5, 0 and 0.5 plus the offset. The cast to int comes
        // before the subtraction, which would wrap around in unsigned arithmetic.
        return m_offset + 0.5 * (static_cast<int>(m_rng() % static_cast<unsigned>(m_steps))
                                 - m_steps / 2);
    }
    // Just two heights, so ends that agree in X and Y still differ in Z about half the time.
    double level() { return m_offset + static_cast<double>(m_rng() % 2); }
    // Offsets around the tolerance, most of the time none.
    double jitter()
    {
        // Six of the 15 entries are exactly zero. With 0.001 itself, rounding at the given
        // coordinate decides on which side of the limit the difference falls; 1e-12 disappears
        // altogether at an offset of 1e6.
        static const double steps[] = {0, 0, 0, 0, 0, 0, 0.0009, -0.0009, 0.0011, -0.0011,
                                       0.000999, -0.000999, 0.001, -0.001, 1e-12};
        return steps[m_rng() % (sizeof steps / sizeof steps[0])];
    }

    std::mt19937 m_rng;
    double m_offset;
    int m_steps;
};

// Runs 120 drawings with seeds 1 to 120, sizes changing fastest. A reported seed therefore gives
// the rest: 47 is 1 + 30 + 10 + 6, the second offset, 12 steps and size 200.
TEST(Ordering, IndexedOrderEqualsRescanningOrder)
{
    const int sizes[] = {2, 3, 5, 8, 20, 60, 200, 700, 1500, 3000};
    const double offsets[] = {0, -1234.5678, 1e6, 3e9};
    unsigned seed = 1;
    for (double offset : offsets) {
        for (int steps : {4, 12, 40}) {
            for (int n : sizes) {
                DrawingGenerator gen(seed++, offset, steps);
                const std::vector<DxfObj> objs = gen.make(n);
                const DxfObjList want = rescanningOrder(objs);
                const DxfObjList got = sorted(objs);
                ASSERT_EQ(got.size(), want.size());
                for (int k = 0; k < want.size(); ++k) {
                    ASSERT_TRUE(sameObj(got[k], want[k]))
                        << "seed " << seed - 1 << " size " << n << " position " << k
                        << ": got " << describe(got[k]) << ", want " << describe(want[k]);
                }
            }
        }
    }
}

// End points crowded into few cells of the index: on a lattice whose step
// lies around the tolerance, most points are near one another without
// touching; far out (1e13) every point falls into the same clamped cell.
TEST(Ordering, IndexedOrderEqualsRescanningOrderOnCrowdedEndPoints)
{
    struct Crowd
    {
        double offset;
        double step;
        int side;
    };
    // At step 0.0011 lattice neighbours just miss each other; at 0.0009 they touch, but those two
    // steps apart do not. At 1e13 doubles lie about 0.00195 apart, so only equal coordinates
    // connect and the 0.0005 added below is rounded away.
    const Crowd crowds[] = {{0, 0.0011, 6}, {0, 0.0009, 6}, {-3.5, 0.0015, 10}, {1e13, 0.004, 8}};
    unsigned seed = 1000;
    for (const Crowd &crowd : crowds) {
        for (int n : {50, 400, 2500}) {
            std::mt19937 rng(seed++);
            const auto at = [&]() {
                return crowd.offset + crowd.step * static_cast<int>(rng() % crowd.side);
            };
            std::vector<DxfObj> objs;
            double x = at(), y = at();
            for (int i = 0; i < n; ++i) {
                // Mostly a walk over the lattice, now and then a jump.
                const double nx = rng() % 8 ? at() : at() + 0.0005, ny = at();
                DxfObj o = rng() % 10 ? L(x, y, 0, nx, ny, 0) : P(nx, ny, 0);
                // Exchanges about a third of the objects, so the path also has to enter lines at
                // their ends. The walk itself goes on from nx and ny either way.
                if (rng() % 3 == 0)
                    o = o.reversed();
                objs.push_back(o);
                x = nx;
                y = ny;
            }
            // Scatters the walk so that file order no longer gives the chain. The first object
            // stays in place because the cutting order always begins with it. How the shuffle uses
            // the generator depends on the standard library.
            std::shuffle(objs.begin() + 1, objs.end(), rng);
            const DxfObjList want = rescanningOrder(objs);
            const DxfObjList got = sorted(objs);
            ASSERT_EQ(got.size(), want.size());
            for (int k = 0; k < want.size(); ++k) {
                ASSERT_TRUE(sameObj(got[k], want[k]))
                    << "seed " << seed - 1 << " size " << n << " position " << k << ": got "
                    << describe(got[k]) << ", want " << describe(want[k]);
            }
        }
    }
}

// Drawings large enough that the reader indexes their end points on a
// thread of its own while it reads: the entity boundaries dxflib reports
// through the raw groups hand the collected objects over in batches.
TEST(Ordering, IndexBuiltWhileReadingGivesTheRescanningOrder)
{
    // The drawings differ in crowding: 4 steps leave 32 grid positions for 6000 objects, while 400
    // steps spread 12000 objects over 320000.
    struct Drawing
    {
        unsigned seed;
        double offset;
        int steps;
        int size;
    };
    const Drawing drawings[] = {
        {71, 0, 12, 4097}, {72, -1234.5678, 40, 9000}, {73, 1e6, 4, 6000}, {74, 0, 400, 12000}};
    for (const Drawing &d : drawings) {
        DrawingGenerator gen(d.seed, d.offset, d.steps);
        const std::vector<DxfObj> objs = gen.make(d.size);
        DxfReader reader;
        for (const DxfObj &o : objs) {
            // Group code 0 opens an entity in DXF. The same name is sent whatever the object's
            // kind, as feed() then makes the call that fits it.
            reader.processCodeValuePair(0, "LINE");
            feed(reader, {o});
        }
        reader.processCodeValuePair(0, "EOF");
        // sorted() is not used here because it sends no groups and never calls finish(), which has
        // to succeed before the objects are ordered.
        ASSERT_TRUE(reader.finish());
        reader.sortObj();
        const DxfObjList &got = reader.queue();
        const DxfObjList want = rescanningOrder(objs);
        ASSERT_EQ(got.size(), want.size());
        for (int k = 0; k < want.size(); ++k) {
            ASSERT_TRUE(sameObj(got[k], want[k]))
                << "seed " << d.seed << " position " << k << ": got " << describe(got[k])
                << ", want " << describe(want[k]);
        }
    }
}

}  // namespace
