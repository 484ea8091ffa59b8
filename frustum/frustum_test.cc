/*
 * Runs the frustum program on typed answers and compares the model file, console text and exit
 * status with expected text spelled out byte by byte. Small helpers build fixed-width records, and
 * these build one complete nine-facet model that several tests share. Most tests run the program
 * in memory, where the test sets up input and files beforehand and inspects them afterwards; one
 * runs the executable in a scratch directory. The refused and unreadable requests also show that
 * an existing model survives when a run stops before opening its output.
 */
#include "frustum/frustum.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;

// Right-aligns the text in the width. The text must not be longer than the width, since the
// unsigned subtraction would wrap and the string constructor would throw.
std::string field(const std::string& text, size_t width) {
  return std::string(width - text.size(), ' ') + text;
}

// A node record is always 50 bytes: three times a blank and 15 columns, then the line end. The
// height-zero test counts on this.
std::string node(const char* x, const char* y, const char* z) {
  return " " + field(x, 15) + " " + field(y, 15) + " " + field(z, 15) + "\r\n";
}

// The first value follows the lead directly, and later ones get a separating blank before their 11
// columns. With lead "1 ", two values and tail " 4 2" the record has 1 + 2 + 11 + 1 + 11 + 4 = 30
// characters before its line end.
std::string integers(const std::string& lead, std::initializer_list<int> values,
                     const std::string& tail = "") {
  std::string record = " " + lead;
  bool numeric = false;
  for (int v : values) {
    record += (numeric ? " " : "") + field(std::to_string(v), 11);
    numeric = true;
  }
  return record + tail + "\r\n";
}

// FRUSTRUM.FTX for height 2, radii 1 and 1, 9 facets.
std::string worked_example() {
  // Node 1 is the base centre, 2 to 4 the base ring, 5 to 7 the top ring and 8 the top centre; the
  // facet records below refer to these numbers.
  const char* zero = "0.000000E+00";
  return " FRUSTRUM\r\n"
         " 4\r\n" +
         integers("1 ", {8, 9}, " 4 2") + " 1. 1. 1. 1 1.\r\n" + node(zero, zero, zero) +
         node("-1.000000", zero, zero) + node("5.000001E-01", "-8.660254E-01", zero) +
         node("4.999999E-01", "8.660254E-01", zero) + node("-1.000000", zero, "2.000000") +
         node("5.000001E-01", "-8.660254E-01", "2.000000") +
         node("4.999999E-01", "8.660254E-01", "2.000000") + node(zero, zero, "2.000000") +
         integers("3 1 ", {3, 2}, " 1") + integers("3 1 ", {4, 3}, " 1") +
         integers("3 1 2 ", {4}, " 1") + integers("4 1 ", {6, 5, 2, 3}) +
         integers("4 1 ", {7, 6, 3, 4}) + integers("4 1 ", {5, 7, 4}, " 2") +
         integers("3 1 ", {8, 5, 6}) + integers("3 1 ", {8, 6, 7}) + integers("3 1 ", {8, 7, 5});
}

const char* const QUESTIONS = "FRUSTRUM HEIGHT?\r\nBASE AND TOP RADII?\r\nNUMBER OF FACETS?\r\n";

TEST(FrustumTest, WorkedExampleInProcess) {
  memory_platform m;
  m.standard_input = "2\n1 1\n9\n";
  auto r = run_in_memory(m, frustum_main);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.standard_output, std::string(QUESTIONS) + "Stop - Program terminated.\r\n\r\n");
  EXPECT_EQ(r.error_output, "");
  std::string expected = worked_example();
  // Checks the helpers themselves: 63 bytes before the nodes, 8 nodes of 50 bytes and 364 bytes of
  // facets.
  EXPECT_EQ(expected.size(), 827u);
  EXPECT_EQ(m.files["FRUSTRUM.FTX"], expected);
}

TEST(FrustumTest, WorkedExampleAtTheConsole) {
  testing::scratch_directory dir;
  auto piped = testing::run_executable("frustum", dir.path(), "2\n1 1\n9\n");
  EXPECT_EQ(piped.exit_status, 0);
  EXPECT_EQ(piped.standard_output, std::string(QUESTIONS) + "Stop - Program terminated.\r\n\r\n");
  EXPECT_EQ(piped.error_output, "");
  std::string file;
  ASSERT_TRUE(dir.read("FRUSTRUM.FTX", &file));
  EXPECT_EQ(file, worked_example());

  dir.write("FRUSTRUM.FTX", "an older model, replaced\r\n");
  auto typed = testing::run_executable_on_terminal("frustum", dir.path(), "2\n1 1\n9\n");
  EXPECT_EQ(typed.exit_status, 0);
  EXPECT_EQ(typed.standard_output, std::string(QUESTIONS) + "Stop - Program terminated.\r\n");
  ASSERT_TRUE(dir.read("FRUSTRUM.FTX", &file));
  EXPECT_EQ(file, worked_example());
}

// The counts line of FRUSTRUM.FTX after the given request.
std::string counts_after(const std::string& request) {
  memory_platform m;
  m.standard_input = "2\n1 1\n" + request + "\n";
  auto r = run_in_memory(m, frustum_main);
  if (r.exit_status != 0) return "exit " + std::to_string(r.exit_status);
  const std::string& f = m.files["FRUSTRUM.FTX"];
  // Skips two line ends to reach the third record, which holds the counts.
  size_t start = f.find("\r\n", f.find("\r\n") + 2) + 2;
  return f.substr(start, f.find("\r\n", start) - start);
}

// The added 0.001 moves each step slightly below its exact facet count: 14.99 gives 1.9993 and
// stays at 9 facets, while 14.995 gives 2.0002 and yields 15.
TEST(FrustumTest, RequestedFacets) {
  struct request_case {
    const char* request;
    int nodes, facets;
  };
  const request_case cases[] = {
      {"-100", 8, 9},     {"0", 8, 9},       {"8.9", 8, 9},    {"9", 8, 9},
      {"9.5", 8, 9},      {"14.99", 8, 9},   {"14.995", 12, 15}, {"15", 12, 15},
      {"20", 12, 15},     {"20.99", 12, 15}, {"21", 16, 21},   {"27", 20, 27},
      {"100", 68, 99},    {"1000", 668, 999}, {"-1.0E30", 8, 9}, {"-1.0E20", 8, 9},
  };
  for (const request_case& c : cases)
    EXPECT_EQ(counts_after(c.request), integers("1 ", {c.nodes, c.facets}, " 4 2").substr(0, 30))
        << c.request;
}

TEST(FrustumTest, RequestsTooLarge) {
  // The smallest request here gives about 357913983 half-ring steps, above the limit of 357913940.
  for (const char* request : {"2147483904", "25769803776", "1.0E20", "3.0E38"}) {
    memory_platform m;
    m.files["FRUSTRUM.FTX"] = "kept\r\n";
    m.standard_input = std::string("2\n1 1\n") + request + "\n";
    auto r = run_in_memory(m, frustum_main);
    EXPECT_EQ(r.exit_status, 1) << request;
    EXPECT_EQ(r.standard_output, std::string(QUESTIONS) + "NUMBER OF FACETS TOO LARGE.\r\n\r\n");
    EXPECT_EQ(m.files["FRUSTRUM.FTX"], "kept\r\n");
  }
}

TEST(FrustumTest, HeightZeroStopsAfterNodeOne) {
  for (const char* height : {"0", "/"}) {
    memory_platform m;
    m.standard_input = std::string(height) + "\n1 1\n9\n";
    auto r = run_in_memory(m, frustum_main);
    EXPECT_EQ(r.exit_status, 129);
    EXPECT_EQ(r.error_output,
              "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n");
    // Five records precede the ring points, whose radius needs 0 / 0 at height zero.
    std::string five = worked_example().substr(0, 9 + 2 + 4 + 30 + 2 + 14 + 2 + 50);
    EXPECT_EQ(m.files["FRUSTRUM.FTX"], five);
  }
}

TEST(FrustumTest, UnreadableAnswerLeavesTheFileAlone) {
  memory_platform m;
  m.files["FRUSTRUM.FTX"] = "kept\r\n";
  m.standard_input = "2\nabc\n9\n";
  auto r = run_in_memory(m, frustum_main);
  EXPECT_EQ(r.exit_status, 1);
  // The first 35 characters are the error's heading line; the detail after it is not compared.
  EXPECT_EQ(r.error_output.substr(0, 35), "\r\nrun-time error F6103: READ(CON)\r\n");
  EXPECT_EQ(r.standard_output, "FRUSTRUM HEIGHT?\r\nBASE AND TOP RADII?\r\n");
  EXPECT_EQ(m.files["FRUSTRUM.FTX"], "kept\r\n");

  memory_platform short_input;
  short_input.standard_input = "2\n1 1\n";
  r = run_in_memory(short_input, frustum_main);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.error_output.substr(0, 35), "\r\nrun-time error F6501: READ(CON)\r\n");
  EXPECT_FALSE(short_input.files.count("FRUSTRUM.FTX"));
}

// At the top ring the radius is 0 * (0 - 1) / -2 + 0 = 0, so nodes 5 to 7 coincide with the top
// centre, yet fixed-width fields keep the file size unchanged.
TEST(FrustumTest, NegativeHeightAndCone) {
  memory_platform m;
  m.standard_input = "-2\n1 0\n9\n";
  auto r = run_in_memory(m, frustum_main);
  EXPECT_EQ(r.exit_status, 0);
  const std::string& f = m.files["FRUSTRUM.FTX"];
  // The top ring shrinks to the apex at z = -2; node 5 lies there.
  EXPECT_NE(f.find(node("0.000000E+00", "0.000000E+00", "-2.000000")), std::string::npos);
  EXPECT_EQ(f.size(), 827u);
}

}  // namespace
}  // namespace ftx
