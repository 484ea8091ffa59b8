#include "transform/transform.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "model/stop.h"
#include "tests/program_run.h"
#include "tests/expect_stop.h"
#include "tests/sample_models.h"

namespace ftx {
namespace {

using testing::expect_io_stop;
using testing::file_of;
using testing::memory_platform;
using testing::run_result;

// Lines as copied: blank-padded (or cut) to 80 columns, then CR LF.
std::string copied(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    std::string padded = line.substr(0, 80);
    padded.resize(80, ' ');
    text += padded + "\r\n";
  }
  return text;
}

std::string lines_of(const std::vector<std::string>& lines, size_t from, size_t to) {
  return copied(std::vector<std::string>(lines.begin() + from, lines.begin() + to));
}

// A node line: the three texts right-aligned in 15 columns after a blank.
std::string node_line(const std::string& x, const std::string& y, const std::string& z) {
  std::string line;
  for (const std::string* v : {&x, &y, &z}) line += " " + std::string(15 - v->size(), ' ') + *v;
  return line + "\r\n";
}

// Standard output (not a terminal) after the given questions and an
// error stop: the open line is ended by the end-of-program closing.
std::string questions_of(const std::vector<std::string>& questions) {
  std::string text;
  for (const std::string& q : questions) text += (text.empty() ? "" : "\r\n") + q;
  return text + "\r\n";
}

// The same with a normal end.
std::string console_of(const std::vector<std::string>& questions) {
  return questions_of(questions) + "Stop - Program terminated.\r\n\r\n";
}

const std::string DILATION = "X, Y, AND Z DILATION FACTORS?";
const std::string SHIFT = "X, Y, AND Z SHIFT AMOUNTS?";
const std::string ABOUT_X = "ROTATION ANGLE (DEGREES) ABOUT X-AXIS?";
const std::string ABOUT_Y = "ROTATION ANGLE (DEGREES) ABOUT Y-AXIS?";
const std::string ABOUT_Z = "ROTATION ANGLE (DEGREES) ABOUT Z-AXIS?";

const std::string IDENTITY = "1 1 1\n0 0 0\n0\n0\n0\n";

const std::vector<std::string>& FRUSTRUM = testing::FRUSTRUM_LINES;

const std::vector<std::string>& TETRAHEDRON = testing::TETRAHEDRON_LINES;

const std::string ZERO = "0.000000E+00";
const std::string ONE = "1.000000";

// The four tetrahedron nodes, unchanged.
const std::string TETRAHEDRON_NODES = node_line(ZERO, ZERO, ZERO) + node_line(ONE, ZERO, ZERO) +
                                      node_line(ZERO, ONE, ZERO) + node_line(ZERO, ZERO, ONE);

// A model of one surface and the given node lines, then one facet line.
std::vector<std::string> model_of(int node_count, const std::vector<std::string>& nodes) {
  std::vector<std::string> lines = {"MODEL", "3", "1 " + std::to_string(node_count) + " 1 3 0",
                                    "SURFACE"};
  lines.insert(lines.end(), nodes.begin(), nodes.end());
  lines.push_back("3 1 1 2 3");
  return lines;
}

class TransformTest : public ::testing::Test {
 protected:
  // Runs transform MODEL OUT on MODEL.FTX holding `model` and the answers
  // `input`.
  run_result run(const std::string& model, const std::string& input,
                 const std::vector<std::string>& arguments = {"MODEL", "OUT"},
                 const std::string& model_name = "MODEL.FTX") {
    sys.files[model_name] = model;
    return run_on_files(input, arguments);
  }
  // A fresh console on the files as they are.
  run_result run_on_files(const std::string& input, const std::vector<std::string>& arguments,
                          void (*body)() = transform_main) {
    std::map<std::string, std::string> files = std::move(sys.files);
    sys = memory_platform();
    sys.files = std::move(files);
    sys.standard_input = input;
    return testing::run_in_memory(sys, body, arguments);
  }
  std::string out() { return sys.files["OUT.FTX"]; }

  memory_platform sys;
};

TEST_F(TransformTest, WorkedExampleNinetyDegreesAboutX) {
  run_result r =
      run(file_of(FRUSTRUM), "1 1 1\n0 0 0\n90\n", {"FRUSTRUM", "ROTATED"}, "FRUSTRUM.FTX");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.standard_output, console_of({DILATION, SHIFT, ABOUT_X}));
  EXPECT_EQ(r.error_output, "");
  std::string rotated = sys.files["ROTATED.FTX"];
  // Header lines, 8 node lines, facet lines.
  std::string header = lines_of(FRUSTRUM, 0, 4);
  std::string facets = lines_of(FRUSTRUM, 12, 21);
  ASSERT_EQ(rotated.substr(0, header.size()), header);
  ASSERT_EQ(rotated.substr(rotated.size() - facets.size()), facets);
  std::string nodes = rotated.substr(header.size(), rotated.size() - header.size() - facets.size());
  ASSERT_EQ(nodes.size(), 8 * 50u);
  EXPECT_EQ(nodes.substr(0, 50), node_line(ZERO, ZERO, ZERO));
  EXPECT_EQ(nodes.substr(7 * 50), node_line(ZERO, "-2.000000", "-8.742278E-08"));
  // The ring at z = 2, turned to y = -2.
  EXPECT_EQ(nodes.substr(4 * 50, 50), node_line("-1.000000", "-2.000000", "-8.742278E-08"));
}

TEST_F(TransformTest, TetrahedronSeventeenLines) {
  run_result r = run(file_of(TETRAHEDRON), IDENTITY);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.standard_output, console_of({DILATION, SHIFT, ABOUT_X, ABOUT_Y, ABOUT_Z}));
  EXPECT_EQ(out(), lines_of(TETRAHEDRON, 0, 7) + TETRAHEDRON_NODES + lines_of(TETRAHEDRON, 13, 19));
}

// Which angle questions are asked, and which rotation the node (1, 2, 3)
// then receives.
TEST_F(TransformTest, AngleQuestionsAndTheirConditions) {
  const std::string unturned = node_line(ONE, "2.000000", "3.000000");
  const std::string about_x = node_line(ONE, "-3.000000", "2.000000");
  const std::string about_y = node_line("3.000000", "2.000000", "-1.000000");
  const std::string about_z = node_line("-2.000000", "9.999999E-01", "3.000000");
  struct row {
    std::string answers;
    std::vector<std::string> asked;
    std::string node;
  };
  const row rows[] = {
      {"90\n", {ABOUT_X}, about_x},
      {"0\n90\n", {ABOUT_X, ABOUT_Y}, about_y},
      {"0\n0\n90\n", {ABOUT_X, ABOUT_Y, ABOUT_Z}, about_z},
      {"-0\n-0.0\n0\n", {ABOUT_X, ABOUT_Y, ABOUT_Z}, unturned},  // -0 counts as 0
      {",\n,\n90\n", {ABOUT_X, ABOUT_Y, ABOUT_Z}, about_z},       // empty answers leave 0
      {"0 45\n90\n", {ABOUT_X, ABOUT_Y}, about_y},                // only the first value counts
      {"5.0E-6\n", {ABOUT_X}, unturned},                          // not 0, but too small to turn
      {"0\n-9.9E-6\n", {ABOUT_X, ABOUT_Y}, unturned},
      {"0\n\n\n90\n", {ABOUT_X, ABOUT_Y}, about_y},               // empty lines are passed over
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.answers);
    run_result r = run(file_of(model_of(1, {"1 2 3"})), "1 1 1\n0 0 0\n" + w.answers);
    EXPECT_EQ(r.exit_status, 0) << r.error_output;
    std::vector<std::string> asked = {DILATION, SHIFT};
    asked.insert(asked.end(), w.asked.begin(), w.asked.end());
    EXPECT_EQ(r.standard_output, console_of(asked));
    std::vector<std::string> lines = model_of(1, {"1 2 3"});
    EXPECT_EQ(out(), lines_of(lines, 0, 4) + w.node + lines_of(lines, 5, 6));
  }
}

// An angle of exactly the single-precision 1.0E-5 still turns.
TEST_F(TransformTest, SmallestAngleThatTurns) {
  run_result r = run(file_of(model_of(1, {"0 1000000 0"})), "1 1 1\n0 0 0\n1.0E-5\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out().substr(4 * 82, 50), node_line(ZERO, "1000000.000000", "1.745329E-01"));
  r = run(file_of(model_of(1, {"0 1000000 0"})), "1 1 1\n0 0 0\n9.9999E-6\n");
  EXPECT_EQ(out().substr(4 * 82, 50), node_line(ZERO, "1000000.000000", ZERO));
}

TEST_F(TransformTest, ShiftComesBeforeScaling) {
  run_result r = run(file_of(model_of(2, {"1 4 1.5", "-1 0 2"})), "3 2 0.5\n1 -1 0.5\n0\n0\n0\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out().substr(4 * 82, 100),
            node_line("6.000000", "6.000000", ONE) + node_line(ZERO, "-2.000000", "1.250000"));
}

TEST_F(TransformTest, NegativeDilationMirrorsAndKeepsTheFacets) {
  run_result r = run(file_of(TETRAHEDRON), "-1 1 1\n0 0 0\n0\n0\n0\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out(), lines_of(TETRAHEDRON, 0, 7) + node_line(ZERO, ZERO, ZERO) +
                       node_line("-1.000000", ZERO, ZERO) + node_line(ZERO, ONE, ZERO) +
                       node_line(ZERO, ZERO, ONE) + lines_of(TETRAHEDRON, 13, 19));
}

// node_count 1 or less, or a format_version of 0 or less, which reads no
// counts: node 1 alone is transformed, and the copy begins after it.
TEST_F(TransformTest, NodeOneAlone) {
  struct row {
    size_t line;
    std::string text;
  };
  const row rows[] = {
      {5, "1 0 4 3 0"}, {5, "1 1 4 3 0"}, {5, "1 -7 4 3 0"}, {4, "0"}, {4, "-2"},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.text);
    std::vector<std::string> lines = TETRAHEDRON;
    lines[w.line] = w.text;
    run_result r = run(file_of(lines), IDENTITY);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(out(), lines_of(lines, 0, 7) + node_line(ZERO, ZERO, ZERO) + lines_of(lines, 9, 19));
  }
  // format_version 7 reads the counts in the layout of version 3.
  std::vector<std::string> lines = TETRAHEDRON;
  lines[4] = "7";
  run_result r = run(file_of(lines), IDENTITY);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out(), lines_of(lines, 0, 7) + TETRAHEDRON_NODES + lines_of(lines, 13, 19));
}

TEST_F(TransformTest, TheCountsAreTrusted) {
  std::vector<std::string> lines = TETRAHEDRON;
  // Smaller than the node records: the others are copied as text.
  lines[5] = "1 2 4 3 0";
  run_result r = run(file_of(lines), IDENTITY);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out(), lines_of(lines, 0, 7) + node_line(ZERO, ZERO, ZERO) +
                       node_line(ONE, ZERO, ZERO) + lines_of(lines, 10, 19));
  // Larger: facet lines are read as nodes, three values each.
  lines[5] = "1 6 4 3 0";
  r = run(file_of(lines), IDENTITY);
  EXPECT_EQ(r.exit_status, 0);
  const std::string three = "3.000000";
  EXPECT_EQ(out(), lines_of(lines, 0, 7) + TETRAHEDRON_NODES + node_line(three, ONE, ONE) +
                       node_line(three, ONE, ONE) + lines_of(lines, 15, 19));
  // Until a value is no number.
  lines[5] = "1 20 4 3 0";
  r = run(file_of(lines), IDENTITY);
  expect_io_stop(r, "F6103: READ(MODEL.FTX)");
  EXPECT_EQ(out(), lines_of(lines, 0, 7) + TETRAHEDRON_NODES + node_line(three, ONE, ONE) +
                       node_line(three, ONE, ONE) + node_line(three, ONE, ONE) +
                       node_line(three, ONE, "2.000000"));
  // Or the file ends.
  lines.pop_back();
  r = run(file_of(lines), IDENTITY);
  expect_io_stop(r, "F6501: READ(MODEL.FTX)");
}

TEST_F(TransformTest, BlankLinesAmongTheNodesAreLeftOut) {
  std::vector<std::string> lines = TETRAHEDRON;
  lines.insert(lines.begin() + 12, {"", "   "});
  lines.insert(lines.begin() + 10, "");
  run_result r = run(file_of(lines), IDENTITY);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out(), lines_of(lines, 0, 7) + TETRAHEDRON_NODES + lines_of(lines, 16, 22));

  lines.insert(lines.begin() + 10, "*   COMMENT");
  r = run(file_of(lines), IDENTITY);
  expect_io_stop(r, "F6502: READ(MODEL.FTX)");
}

// A line of an asterisk, one blank and a word is no comment line for
// transform, wherever it stands in the header.
TEST_F(TransformTest, AsteriskAndOneBlankInEachHeaderPlace) {
  struct row {
    size_t before;        // inserted before this line of the tetrahedron
    std::string message;  // the error stop, or "" for none
    size_t copied;        // lines of the changed model copied before it
  };
  const row rows[] = {
      {2, "F6101: READ(MODEL.FTX)", 4},  // the title; TETRAHEDRON is then the version line
      {4, "F6502: READ(MODEL.FTX)", 5},  // the version line
      {5, "F6502: READ(MODEL.FTX)", 6},  // the counts line
      {8, "F6502: READ(MODEL.FTX)", 7},  // node 1 (the lines before it are left out)
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.before);
    std::vector<std::string> lines = TETRAHEDRON;
    lines.insert(lines.begin() + w.before, "* WORD");
    run_result r = run(file_of(lines), IDENTITY);
    expect_io_stop(r, w.message);
    EXPECT_EQ(out(), lines_of(lines, 0, w.copied));
  }
  // The first surface record: then the surface line of the model is taken
  // for node 1, and the comment after it for node 2.
  std::vector<std::string> lines = TETRAHEDRON;
  lines.insert(lines.begin() + 6, "* WORD");
  run_result r = run(file_of(lines), IDENTITY);
  expect_io_stop(r, "F6502: READ(MODEL.FTX)");
  EXPECT_EQ(out(), lines_of(lines, 0, 7) + node_line(ONE, ONE, ONE));
}

// Node values typed in the forms of free-form input come out in the one
// layout of a free-form record; a null value keeps the previous node's.
TEST_F(TransformTest, IdentityRewritesEveryNodeValue) {
  std::vector<std::string> nodes = {
      ",2,3",                     // x stays 0
      "1.5+3 .5 -2",
      "2*7 1D1 99 TEXT",          // the rest of the line is not read
      "0.123456789 1E-50 -0.0",
      "1,,3",                     // y as the previous node left it
      "5/",
      "3*",
      "-4.5", "", "2", "6",       // one record over several lines
      "9999999. 1e7 -3.4028234E+38",
  };
  run_result r = run(file_of(model_of(9, nodes)), IDENTITY);
  EXPECT_EQ(r.exit_status, 0) << r.error_output;
  const std::string three = "3.000000";
  EXPECT_EQ(out(), lines_of(model_of(9, nodes), 0, 4) +
                       node_line(ZERO, "2.000000", three) +
                       node_line("1500.000000", "5.000000E-01", "-2.000000") +
                       node_line("7.000000", "7.000000", "10.000000") +
                       node_line("1.234568E-01", ZERO, ZERO) +
                       node_line(ONE, ZERO, three) +
                       node_line("5.000000", ZERO, three) +
                       node_line("5.000000", ZERO, three) +
                       node_line("-4.500000", "2.000000", "6.000000") +
                       node_line("9999999.000000", "1.000000E+07", "-3.402823E+38") +
                       copied({"3 1 1 2 3"}));
}

// A facet record of 40 node numbers on one line of 120 columns reaches the
// output whole and reads back.
TEST_F(TransformTest, LongLinesAfterTheNodesAreCopiedWhole) {
  std::string facet = "40 1";
  for (int k = 1; k <= 40; ++k) facet += " " + std::to_string(k);
  facet = std::string(120 - facet.size(), ' ') + facet;
  std::vector<std::string> lines = {"T" + std::string(90, 'T'), "3", "1 1 1 40 0", "S", "0 0 0",
                                    facet};
  run_result r = run(file_of(lines), IDENTITY);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out(), copied({lines[0], "3", "1 1 1 40 0", "S"}) + node_line(ZERO, ZERO, ZERO) +
                       facet + "\r\n");

  static std::array<int32_t, 40> vertices;
  static facet_record read_back;
  vertices.fill(0);
  read_back = {0, 0, vertices};
  sys.files["MODEL.FTX"] = out();
  r = run_on_files("", {}, [] {
    stream& model = open_must_exist("MODEL.FTX");
    for (int k = 0; k < 5; ++k) {
      model_line line;
      read_model_line(model, line);
    }
    read_facet_record(model, read_back, [](int32_t) { stop_program("REFUSED.", 1); });
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(read_back.vertex_count, 40);
  EXPECT_EQ(read_back.surface_number, 1);
  EXPECT_EQ(vertices[0], 1);
  EXPECT_EQ(vertices[39], 40);
}

TEST_F(TransformTest, FileNamesAreAskedWhenAbsent) {
  run_result r = run(file_of(TETRAHEDRON), "MODEL\n\n" + IDENTITY, {});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.standard_output, console_of({"FACETRIX INPUT FILE NAME?", "OUTPUT FILE NAME?",
                                           DILATION, SHIFT, ABOUT_X, ABOUT_Y, ABOUT_Z}));
  // A blank output name becomes .FTX.
  EXPECT_EQ(sys.files[".FTX"],
            lines_of(TETRAHEDRON, 0, 7) + TETRAHEDRON_NODES + lines_of(TETRAHEDRON, 13, 19));

  r = run(file_of(TETRAHEDRON), "OTHER.DAT\n" + IDENTITY, {"MODEL"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(sys.files.count("OTHER.DAT"));
}

TEST_F(TransformTest, ConsoleAnswersThatDoNotRead) {
  struct row {
    std::string input;
    std::string message;
  };
  const row rows[] = {
      {"1 X 1\n", "F6103: READ(CON)"},
      {"1 1 1\n0 0 0\n", "F6501: READ(CON)"},
      {"1 1 1\n0 0 0\n0\n0\n1E39\n", "F6104: READ(CON)"},
      {"", "F6501: READ(CON)"},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.input);
    sys.files.erase("OUT.FTX");
    run_result r = run(file_of(TETRAHEDRON), w.input);
    expect_io_stop(r, w.message);
    EXPECT_FALSE(sys.files.count("OUT.FTX"));
    EXPECT_EQ(sys.open_handles(), 0);
  }
}

TEST_F(TransformTest, FilesThatCannotBeUsed) {
  // A missing input, after every question; no output is created.
  run_result r = run_on_files(IDENTITY, {"NONE", "OUT"});
  expect_io_stop(r, "F6416: OPEN(NONE.FTX)");
  EXPECT_EQ(r.standard_output, questions_of({DILATION, SHIFT, ABOUT_X, ABOUT_Y, ABOUT_Z}));
  EXPECT_FALSE(sys.files.count("OUT.FTX"));

  // The same file twice: nothing written.
  r = run(file_of(TETRAHEDRON), IDENTITY, {"MODEL", "MODEL.FTX"});
  expect_io_stop(r, "F6413: OPEN(MODEL.FTX)");
  EXPECT_EQ(sys.files["MODEL.FTX"], file_of(TETRAHEDRON));

  // An empty input: the output is opened but receives no line.
  sys.files["OUT.FTX"] = "FORMER CONTENT\r\n";
  r = run("", IDENTITY);
  expect_io_stop(r, "F6501: READ(MODEL.FTX)");
  EXPECT_EQ(out(), "FORMER CONTENT\r\n");
}

TEST_F(TransformTest, ShortHeaderAndNodeRecords) {
  struct row {
    size_t line;
    std::string text;
    std::string message;
    size_t copied;
  };
  const row rows[] = {
      {4, "3.", "F6101: READ(MODEL.FTX)", 5},
      {5, "1 4 4 3", "F6501: READ(MODEL.FTX)", 6},
      {8, "0. 0.", "F6501: READ(MODEL.FTX)", 7},
      {8, "\t", "F6501: READ(MODEL.FTX)", 7},
      {9, "1. 0. X", "F6103: READ(MODEL.FTX)", 7},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.text);
    std::vector<std::string> lines = TETRAHEDRON;
    lines[w.line] = w.text;
    run_result r = run(file_of(lines), IDENTITY);
    expect_io_stop(r, w.message);
    EXPECT_TRUE(out().starts_with(lines_of(lines, 0, w.copied))) << out();
  }
  // The input ends within the header.
  run_result r = run(file_of({"*   ONLY A COMMENT", "TITLE", ""}), IDENTITY);
  expect_io_stop(r, "F6501: READ(MODEL.FTX)");
  EXPECT_EQ(out(), copied({"*   ONLY A COMMENT", "TITLE", ""}));
}

TEST_F(TransformTest, OverflowInANode) {
  std::vector<std::string> lines = model_of(2, {"1 1 1", "1E10 0 0"});
  run_result r = run(file_of(lines), "1E30 1 1\n0 0 0\n0\n0\n0\n");
  EXPECT_EQ(r.exit_status, 132);
  EXPECT_EQ(r.error_output,
            "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
  EXPECT_EQ(out(), lines_of(lines, 0, 4) + node_line("1.000000E+30", ONE, ONE));
}

TEST_F(TransformTest, AngleTooLargeForTheCosine) {
  std::vector<std::string> lines = model_of(1, {"1 2 3"});
  // 1.3E11 degrees are above 2^31 radians; 1.2E11 below.
  run_result r = run(file_of(lines), "1 1 1\n0 0 0\n1.3E11\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.error_output, "\r\nrun-time error M6205: MATH\r\n- cos: TLOSS error\r\n");
  EXPECT_EQ(out(), lines_of(lines, 0, 4));

  r = run(file_of(lines), "1 1 1\n0 0 0\n1.2E11\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.error_output, "");
}

// A node turned about one axis, the other angles 0.
struct turned {
  float x, y, z;
};
turned turn_node(float x, float y, float z, real about_x, real about_z) {
  transformation t;
  t.dilation_factors = {1.0f, 1.0f, 1.0f};
  t.rotation_angles = {about_x, 0.0f, about_z};
  real nx = x, ny = y, nz = z;
  transform_node(t, nx, ny, nz);
  return {nx.value(), ny.value(), nz.value()};
}

TEST(TransformNodeTest, RotatesRightHandedFromTheOldValues) {
  real pi, half;
  pi = 4.0f * ext_atan(1.0f);
  half = pi / 2.0f;
  EXPECT_EQ(half.value(), 1.5707963705062866f);
  // 90 degrees about X take (y, z) = (0, 2) to (-2, 2 cos): the stored
  // angle is not exactly pi/2.
  turned about_x = turn_node(0.0f, 0.0f, 2.0f, half, 0.0f);
  EXPECT_EQ(about_x.x, 0.0f);
  EXPECT_EQ(about_x.y, -2.0f);
  EXPECT_EQ(about_x.z, -8.7422776573475858E-08f);
  // Both results from the old values: y is not made from the new x.
  turned about_z = turn_node(2.0f, 0.0f, 0.0f, 0.0f, half);
  EXPECT_EQ(about_z.x, -8.7422776573475858E-08f);
  EXPECT_EQ(about_z.y, 2.0f);
  EXPECT_EQ(about_z.z, 0.0f);
  // Angles of 0 change nothing.
  turned still = turn_node(3.5f, -2.25f, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(still.x, 3.5f);
  EXPECT_EQ(still.y, -2.25f);
  EXPECT_EQ(still.z, 1.0f);
}

}  // namespace
}  // namespace ftx
