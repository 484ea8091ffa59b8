#include "modelfix/facet_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "tests/program_run.h"

namespace ftx {
namespace {

point at(float x, float y, float z) {
  return {real::exactly(x), real::exactly(y), real::exactly(z)};
}

uint32_t bits(float value) {
  uint32_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

// Equal to the 7 significant digits that a report prints.
void expect_printed_equal(float actual, float expected, const char* what) {
  if (expected == 0.0f) {
    EXPECT_EQ(actual, 0.0f) << what;
  } else {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 5e-7f) << what;
  }
}

// The first triangle of a facet whose corners are p1, p2 and p3: its area
// (added to a total of 0, which it is then exactly) and its unit normal.
void first_triangle(const point& p1, const point& p2, const point& p3, real& area,
                    unit_normal& normal) {
  const real x[] = {p1.x, p2.x, p3.x};
  const real y[] = {p1.y, p2.y, p3.y};
  const real z[] = {p1.z, p2.z, p3.z};
  const int32_t corners[] = {1, 2, 3};
  area = 0.0f;
  add_first_triangle(corners, node_positions{x, y, z}, area, normal);
}

struct triangle_case {
  const char* what;
  point p1, p2, p3;
  float area, ux, uy, uz;
};

void PrintTo(const triangle_case& c, std::ostream* os) { *os << c.what; }

class TriangleTest : public ::testing::TestWithParam<triangle_case> {};

TEST_P(TriangleTest, AreaAndUnitNormal) {
  const triangle_case& c = GetParam();
  real area;
  unit_normal normal{real::exactly(7.0f), real::exactly(7.0f), real::exactly(7.0f)};
  first_triangle(c.p1, c.p2, c.p3, area, normal);
  expect_printed_equal(area.value(), c.area, "area");
  EXPECT_EQ(normal.ux.value(), c.ux);
  EXPECT_EQ(normal.uy.value(), c.uy);
  EXPECT_EQ(normal.uz.value(), c.uz);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, TriangleTest,
    ::testing::Values(
        triangle_case{"UnitRightTriangle", at(0, 0, 0), at(1, 0, 0), at(0, 1, 0), 0.5f,
                      0, 0, 1},
        triangle_case{"TheSameClockwise", at(0, 0, 0), at(0, 1, 0), at(1, 0, 0), 0.5f, 0,
                      0, -1},
        triangle_case{"FacingPlusX", at(1, 0, 0), at(1, 1, 0), at(1, 0, 1), 0.5f, 1, 0, 0},
        triangle_case{"ShortEdgeP1P2", at(0, 0, 0), at(9.9e-6f, 0, 0), at(0, 1, 0), 0, 0,
                      0, 0},
        triangle_case{"ShortEdgeP1P3", at(0, 0, 0), at(0, 1, 0), at(0, 0, 9.9e-6f), 0, 0,
                      0, 0},
        triangle_case{"EdgeP1P2AtTheLimit", at(0, 0, 0), at(1.0e-5f, 0, 0),
                      at(0, 1, 0), 5.0e-6f, 0, 0, 1},
        triangle_case{"ShortEdgeP2P3Alone", at(0, 0, 0),
                      at(2.0e-5f, 0, 0), at(2.0e-5f, 1.0e-6f, 0), 9.999932e-12f, 0, 0, 1},
        triangle_case{"OnOneLineP1AtAnEnd", at(0, 0, 0), at(1, 0, 0), at(2, 0, 0),
                      0, 0, 0, 0},
        triangle_case{"P2EqualToP3", at(0, 0, 0), at(1, 1, 1), at(1, 1, 1), 0, 0, 0, 0},
        // cos_a is stored as 0.99999988; the exact area would be 250.
        triangle_case{"LongAndThin", at(0, 0, 0),
                      at(1000, 0, 0), at(1000, 0.5f, 0), 244.1406f, 0, 0, 1},
        // The cross product is zero while the rounded edges still give an
        // angle at P1: the normal is zero, the area stays as computed.
        triangle_case{"OnOneLineP1Inside", at(0, 0, 0), at(-0.3f, 0, 0), at(1, 0, 0),
                      1.035801e-04f, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FirstTriangleTest, RoundsAtEveryStore) {
  // A triangle whose results change by one unit in the last place when h,
  // sin_a, the cross product or d is left in extended precision.
  real area;
  unit_normal normal;
  first_triangle(at(-0x1.590c7cp+2f, 0x1.9df04p+0f, 0x1.97721p+1f),
                 at(-0x1.0fb49p+0f, -0x1.d66eecp+2f, 0x1.7d8b5p+2f),
                 at(-0x1.612deap+2f, 0x1.c558p-1f, 0x1.7f4bep+0f), area, normal);
  EXPECT_EQ(bits(area.value()), 0x4117fdfau);
  EXPECT_EQ(bits(normal.ux.value()), 0x3f6718f6u);
  EXPECT_EQ(bits(normal.uy.value()), 0x3ebb374cu);
  EXPECT_EQ(bits(normal.uz.value()), 0xbe681ed1u);
}

// The nodes of the frustum of height 2 and radii 1 as a model file holds
// them, and its facets in file order.
const real FRUSTUM_X[] = {0.0f, -1.0f, 5.000001E-01f, 4.999999E-01f,
                          -1.0f, 5.000001E-01f, 4.999999E-01f, 0.0f};
const real FRUSTUM_Y[] = {0.0f, -0.0f, -8.660254E-01f, 8.660254E-01f,
                          0.0f, -8.660254E-01f, 8.660254E-01f, 0.0f};
const real FRUSTUM_Z[] = {0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 2.0f};
const node_positions FRUSTUM{FRUSTUM_X, FRUSTUM_Y, FRUSTUM_Z};

struct fan_step {
  std::vector<int32_t> vertex_list;
  float dot;
  float total_area;
};

TEST(FanTest, SumsTheFrustumFacetByFacetInFileOrder) {
  const fan_step steps[] = {
      {{3, 2, 1}, 0.0f, 0.43301263f},        {{4, 3, 1}, 0.0f, 0.86602533f},
      {{2, 4, 1}, 0.0f, 1.2990379f},         {{6, 5, 2, 3}, 0.49999997f, 4.7631397f},
      {{7, 6, 3, 4}, 0.5f, 8.2272415f},      {{5, 7, 4, 2}, 0.5f, 11.691343f},
      {{8, 5, 6}, 2.0f, 12.124356f},         {{8, 6, 7}, 2.0f, 12.557369f},
      {{8, 7, 5}, 2.0f, 12.990382f},
  };
  real total_area = 0.0f;
  for (const fan_step& step : steps) {
    unit_normal normal;
    add_first_triangle(step.vertex_list, FRUSTUM, total_area, normal);
    real dot = orientation_dot(FRUSTUM.at(step.vertex_list[0]), normal);
    add_rest_of_fan(step.vertex_list, FRUSTUM, total_area);
    EXPECT_EQ(dot.value(), step.dot) << "facet " << step.vertex_list[0];
    EXPECT_FALSE(is_reversed(dot));
    EXPECT_EQ(total_area.value(), step.total_area) << "facet " << step.vertex_list[0];
  }
}

TEST(FanTest, AFacetListedTheOtherWayRoundIsReversed) {
  real total_area = 0.0f;
  unit_normal normal;
  std::vector<int32_t> facet_4 = {1, 3, 2, 5, 6};
  std::span<const int32_t> corners(facet_4.data() + 1, 4);
  add_first_triangle(corners, FRUSTUM, total_area, normal);
  real dot = orientation_dot(FRUSTUM.at(corners[0]), normal);
  EXPECT_EQ(dot.value(), -0.49999997f);
  EXPECT_TRUE(is_reversed(dot));
}

TEST(FanTest, EachTriangleIsAddedAndStoredOnItsOwn) {
  // Two right triangles of area 0.75 * 2^-24 each: added one by one to 1.0
  // each is below half a unit in the last place and the total stays 1.0; a
  // subtotal per facet would reach 1 + 2^-23.
  const float leg = 0x1p-12f, long_leg = 0x1.8p-12f;
  const real x[] = {0.0f, long_leg, 0.0f, -long_leg};
  const real y[] = {0.0f, 0.0f, leg, 0.0f};
  const real z[] = {0.0f, 0.0f, 0.0f, 0.0f};
  node_positions nodes{x, y, z};
  std::vector<int32_t> quadrilateral = {1, 2, 3, 4};
  unit_normal normal;

  real area = 0.0f;
  add_first_triangle(quadrilateral, nodes, area, normal);
  EXPECT_EQ(area.value(), 0x1.8p-25f);
  add_rest_of_fan(quadrilateral, nodes, area);
  EXPECT_EQ(area.value(), 0x1.8p-24f);

  real total_area = 1.0f;
  add_first_triangle(quadrilateral, nodes, total_area, normal);
  add_rest_of_fan(quadrilateral, nodes, total_area);
  EXPECT_EQ(total_area.value(), 1.0f);
}

TEST(FanTest, FacetsOfFewerThanThreeCornersAddNothingAndHaveNoNormal) {
  const real x[] = {0.0f, 1.0f, 0.0f};
  const real y[] = {0.0f, 0.0f, 1.0f};
  const real z[] = {5.0f, 5.0f, 5.0f};
  node_positions nodes{x, y, z};
  std::vector<int32_t> earlier = {1, 2, 3};
  for (size_t n = 0; n < 3; ++n) {
    real total_area = 2.0f;
    unit_normal normal{real::exactly(7.0f), real::exactly(7.0f), real::exactly(7.0f)};
    std::span<const int32_t> corners(earlier.data(), n);
    add_first_triangle(corners, nodes, total_area, normal);
    add_rest_of_fan(corners, nodes, total_area);
    EXPECT_EQ(total_area.value(), 2.0f);
    EXPECT_EQ(normal.ux.value(), 0.0f);
    EXPECT_EQ(normal.uy.value(), 0.0f);
    EXPECT_EQ(normal.uz.value(), 0.0f);
    EXPECT_FALSE(is_reversed(orientation_dot(at(0, 0, 5), normal)));
  }
}

// Every quadrilateral below must come out of the facet steps with deferred
// checks to the bit as the checked steps give it, whichever way its
// triangles end; a stop flag must send it to the checked replay, with the
// flags cleared and nothing changed.
TEST(FanTest, QuadrilateralsRunDeferredAsTheCheckedStepsRunThem) {
  std::vector<point> corners = {
      // A square, a kite and a bent quadrilateral.
      at(0, 0, 0), at(1, 0, 0), at(1, 1, 0), at(0, 1, 0),
      at(1, 2, 3), at(2, 2, 3.5f), at(1.5f, 3, 4), at(0.5f, 2.5f, 3),
      // The second triangle has a short edge, then the first.
      at(0, 0, 1), at(1, 0, 1), at(0, 1e-6f, 1), at(0, 5e-6f, 1),
      at(0, 0, 1), at(5e-6f, 0, 1), at(1, 1, 1), at(0, 1, 1),
      // Three corners on one line: no angle at the first, or a zero cross
      // product.
      at(0, 0, 0), at(1, 0, 0), at(2, 0, 0), at(0, 1, 0),
      at(0, 0, 0), at(1, 1, 1), at(0, 1, 0), at(-0.3f, 0, 0),
      // The corners all in one place.
      at(4, 4, 4), at(4, 4, 4), at(4, 4, 4), at(4, 4, 4),
  };
  // And quadrilaterals of every size and place.
  uint32_t seed = 2463534242u;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  for (int k = 0; k < 4000; ++k) {
    float scale = std::ldexp(1.0f, int(next() % 60) - 30);
    for (int corner = 0; corner < 4; ++corner) {
      auto coordinate = [&] { return scale * (float(next() % 20001) / 10000.0f - 1.0f); };
      corners.push_back(at(coordinate(), coordinate(), coordinate()));
    }
  }
  std::vector<real> x, y, z;
  for (const point& p : corners) {
    x.push_back(p.x);
    y.push_back(p.y);
    z.push_back(p.z);
  }
  node_positions nodes{x, y, z};
  clear_stop_flags();
  for (size_t first = 0; first + 4 <= corners.size(); first += 4) {
    int32_t n = int32_t(first) + 1;
    std::vector<int32_t> quadrilateral = {n, n + 1, n + 2, n + 3};
    real checked_total = 1.5f;
    unit_normal normal;
    add_first_triangle(quadrilateral, nodes, checked_total, normal);
    real checked_dot = orientation_dot(nodes.at(n), normal);
    add_rest_of_fan(quadrilateral, nodes, checked_total);

    real total = 1.5f;
    real dot;
    ASSERT_TRUE(facet_steps_deferred(quadrilateral, nodes, total, &dot)) << "corner " << n;
    EXPECT_EQ(bits(total.value()), bits(checked_total.value())) << "corner " << n;
    EXPECT_EQ(bits(dot.value()), bits(checked_dot.value())) << "corner " << n;
  }

  // A normal beyond the range in the second triangle alone.
  const real big_x[] = {0.0f, 1.0f, 3.0e38f, 0.0f};
  const real big_y[] = {0.0f, 0.0f, 1.0e-30f, 3.0e38f};
  const real big_z[] = {0.0f, 0.0f, 0.0f, 0.0f};
  node_positions big{big_x, big_y, big_z};
  std::vector<int32_t> quadrilateral = {1, 2, 3, 4};
  real total = 1.0f;
  real dot = 2.0f;
  EXPECT_FALSE(facet_steps_deferred(quadrilateral, big, total, &dot));
  EXPECT_EQ(total.value(), 1.0f);
  EXPECT_EQ(dot.value(), 2.0f);
  EXPECT_EQ(raised_exceptions() & STOP_EXCEPTIONS, 0);
}

struct dot_case {
  point p1, p2, p3;
  float dot;
};

TEST(OrientationDotTest, BelowZeroWhenTheNormalFacesTheOrigin) {
  const dot_case cases[] = {
      {at(0, 0, 1), at(1, 0, 1), at(0, 1, 1), 1.0f},
      {at(0, 0, 1), at(0, 1, 1), at(1, 0, 1), -1.0f},
      // First point at the origin, or a plane through it.
      {at(0, 0, 0), at(0, 1, 1), at(1, 0, 1), 0.0f},
      {at(1, 0, 0), at(0, 1, 0), at(-1, -1, 0), 0.0f},
      {at(1, 0, 0), at(-1, -1, 0), at(0, 1, 0), 0.0f},
  };
  for (const dot_case& c : cases) {
    real area;
    unit_normal normal;
    first_triangle(c.p1, c.p2, c.p3, area, normal);
    real dot = orientation_dot(c.p1, normal);
    EXPECT_EQ(dot.value(), c.dot);
    EXPECT_EQ(is_reversed(dot), c.dot < 0.0f);
  }
  EXPECT_FALSE(is_reversed(real::exactly(-0.0f)));
  EXPECT_TRUE(is_reversed(real::exactly(-1.0e-45f)));
}

TEST(ExtentsTest, StartAtPlusAndMinus1e30) {
  model_extents e;
  start_extents(e);
  EXPECT_EQ(bits(e.x_min.value()), bits(1.0e30f));
  EXPECT_EQ(e.y_min.value(), 1.0e30f);
  EXPECT_EQ(e.z_min.value(), 1.0e30f);
  EXPECT_EQ(e.x_max.value(), -1.0e30f);
  EXPECT_EQ(e.y_max.value(), -1.0e30f);
  EXPECT_EQ(e.z_max.value(), -1.0e30f);
}

TEST(ExtentsTest, WidenByStrictComparisons) {
  model_extents e;
  start_extents(e);
  update_extents(e, -0.0f, 3.0f, 0.0f);
  update_extents(e, 0.0f, -3.0f, -0.0f);  // equal values leave the earlier one
  update_extents(e, 0.0f, 1.0f, -0.0f);
  EXPECT_EQ(bits(e.x_min.value()), bits(-0.0f));
  EXPECT_EQ(bits(e.x_max.value()), bits(-0.0f));
  EXPECT_EQ(e.y_min.value(), -3.0f);
  EXPECT_EQ(e.y_max.value(), 3.0f);
  EXPECT_EQ(bits(e.z_min.value()), bits(0.0f));
  EXPECT_EQ(bits(e.z_max.value()), bits(0.0f));
}

TEST(ExtentsTest, BeyondTheStartValues) {
  model_extents e;
  start_extents(e);
  update_extents(e, 1.0e30f, -1.0e30f, 2.0e30f);
  update_extents(e, 3.0e30f, -2.0e30f, 1.0e30f);
  EXPECT_EQ(e.x_min.value(), 1.0e30f);  // never below the start
  EXPECT_EQ(e.x_max.value(), 3.0e30f);
  EXPECT_EQ(e.y_min.value(), -2.0e30f);
  EXPECT_EQ(e.y_max.value(), -1.0e30f);  // never above the start
  EXPECT_EQ(e.z_min.value(), 1.0e30f);
  EXPECT_EQ(e.z_max.value(), 2.0e30f);
}

// Values beyond the single-precision range end the program.
point g_corners[3];
void measure_corners() {
  real area;
  unit_normal normal;
  first_triangle(g_corners[0], g_corners[1], g_corners[2], area, normal);
}

TEST(FirstTriangleTest, OverflowIsTheFloatingPointErrorStop) {
  const point cases[][3] = {
      // The edge P1P2 is beyond the range.
      {at(-3.0e38f, 0, 0), at(3.0e38f, 0, 0), at(0, 1, 0)},
      // The edges are within it, the area is not.
      {at(0, 0, 0), at(2.0e38f, 0, 0), at(0, 2.0e38f, 0)},
  };
  for (const auto& corners : cases) {
    std::copy(corners, corners + 3, g_corners);
    testing::memory_platform sys;
    testing::run_result result = testing::run_in_memory(sys, measure_corners);
    EXPECT_EQ(result.exit_status, 132);
    EXPECT_EQ(result.error_output,
              "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
    EXPECT_EQ(result.standard_output, "");
  }
}

TEST(FirstTriangleTest, OnOneLineWithP1InsideIsNoStop) {
  g_corners[0] = at(0, 0, 0);
  g_corners[1] = at(-0.3f, 0, 0);
  g_corners[2] = at(1, 0, 0);
  testing::memory_platform sys;
  testing::run_result result = testing::run_in_memory(sys, measure_corners);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
}

}  // namespace
}  // namespace ftx
