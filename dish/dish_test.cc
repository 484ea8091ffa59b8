/*
 * Runs dish_main on scripted answers and compares the model file, the console text and the exit
 * status with values written out here. Small helpers build the expected records column by column,
 * and the records of one worked example serve again, whole or in slices, wherever another run
 * should give the same lines. The DishTest cases run inside the test process on a memory_platform,
 * whose members supply the input and keep the files. The two DishProgramTest cases start the built
 * program in a scratch directory instead, once through a pipe and once on a terminal.
 */
#include "dish/dish.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_executable;
using testing::run_executable_on_terminal;
using testing::run_in_memory;
using testing::run_result;
using testing::scratch_directory;

// The questions and the stop message are spelled out here and not shared with the program, so a
// changed wording there fails these tests.
constexpr std::string_view QUESTION_1 = "DIAMETER AND FOCAL LENGTH OF PARABOLA?";
constexpr std::string_view QUESTION_2 = "NUMBER OF FACETS IN PARABOLA?";
constexpr std::string_view QUESTION_3 =
    "INPUT AN INTEGER 1 IF YOU WANT A PYRAMIDAL HORN AT THE FOCAL POINT.";
constexpr std::string_view QUESTION_4 =
    "INPUT ANOTHER INTEGER 1 IF YOU WANT THE BACK OF THE HORN COVERED.";
constexpr std::string_view NORMAL_STOP = "Stop - Program terminated.";

// Pads on the left to `width`. The text must not be longer than that: the subtraction is unsigned
// and would wrap round to a huge count of blanks.
std::string right(std::string_view text, size_t width) {
  return std::string(width - text.size(), ' ') + std::string(text);
}

// A node record: three reals, each in its 15 columns.
std::string node(std::string_view x, std::string_view y, std::string_view z) {
  return " " + right(x, 15) + " " + right(y, 15) + " " + right(z, 15);
}

// A record of a text and the integers that follow it, each in its 11
// columns, with the extra blank between two of them.
std::string numbers(std::string_view text, std::initializer_list<int> values) {
  // The leading blank begins the record. `text` brings its own trailing blank where there is one,
  // so the first integer follows it without the extra blank that later integers get.
  std::string record = " " + std::string(text);
  bool after_number = false;
  for (int value : values) {
    record += (after_number ? " " : "") + right(std::to_string(value), 11);
    after_number = true;
  }
  return record;
}

// The counts line ends in the fixed tail " 4 2". Its length is 1 + 11 + 1 + 11 + 1 + 11 + 4 = 40
// characters as long as each count fits its 11 columns.
std::string counts(int surfaces, int nodes, int facets) {
  return numbers("", {surfaces, nodes, facets}) + " 4 2";
}

// The reverse of records_of: each record, the last one too, ends in CR LF.
std::string file_of(const std::vector<std::string>& records) {
  std::string file;
  for (const std::string& record : records) file += record + "\r\n";
  return file;
}

// Splits a model file at CR LF. An empty file gives an empty list. A last piece without its CR LF
// fails the test and is left out of the list, so a later check of the number of records fails as
// well.
std::vector<std::string> records_of(const std::string& file) {
  std::vector<std::string> records;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line without CR LF: " << file.substr(start);
      break;
    }
    records.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

// Answers 2 1, 4, 1, 1: R = 1, f = 1, two rings of two points, the horn
// with its back.
const std::vector<std::string>& worked_example_records() {
  // Built at the first call and then shared, so callers may keep the reference but must copy
  // before they change a record. Other tests slice it by position: 0 to 4 are title, version,
  // counts and the two surfaces, 5 is the apex, 6 to 9 the rings, 10 to 17 the horn corners, 18 to
  // 26 the facets. A record added or moved here shifts all those slices.
  static const std::vector<std::string> records = {
      " PARABOLIC DISH WITH PYRAMIDAL HORN FEED",
      " 4",
      "           2          13           9 4 2",
      " .8 2. .1 3 .2",
      " 1. 1. 1. 1 1.",
      " 0. 0. 0.",
      node("5.000000E-01", "0.000000E+00", "6.250000E-02"),
      node("-5.000000E-01", "-4.371139E-08", "6.250000E-02"),
      node("1.000000", "0.000000E+00", "2.500000E-01"),
      node("-1.000000", "-8.742278E-08", "2.500000E-01"),
      node("-1.000000E-01", "-1.000000E-01", "1.000000"),
      node("1.000000E-01", "-1.000000E-01", "1.000000"),
      node("1.000000E-01", "1.000000E-01", "1.000000"),
      node("-1.000000E-01", "1.000000E-01", "1.000000"),
      node("-3.333334E-02", "-3.333334E-02", "1.300000"),
      node("3.333334E-02", "-3.333334E-02", "1.300000"),
      node("3.333334E-02", "3.333334E-02", "1.300000"),
      node("-3.333334E-02", "3.333334E-02", "1.300000"),
      numbers("3 1 1 ", {3, 2}),
      numbers("3 1 1 2 ", {3}),
      numbers("4 1 ", {2, 3, 5, 4}),
      numbers("4 1 ", {3, 2, 4, 5}),
      numbers("4 2 ", {6, 10, 13, 9}),
      numbers("4 2 ", {7, 11, 10, 6}),
      numbers("4 2 ", {7, 8, 12, 11}),
      numbers("4 2 ", {9, 13, 12, 8}),
      numbers("4 2 ", {10, 11, 12, 13}),
  };
  return records;
}

constexpr const char* WORKED_EXAMPLE_INPUT = "2 1\n4\n1\n1\n";

// Puts CR LF between lines, not after the last, so the closing line ends are asked for with empty
// strings: a list ending in "", "" gives text ending in two CR LF. An empty string at the front
// adds nothing, because the separator waits until there is some text.
std::string console_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// Checks a model against its own counts line: the header, node 1, then
// exactly node_count - 1 node records and facet_count facet records, every
// facet naming nodes that exist and a surface that exists.
void expect_consistent(const std::vector<std::string>& records) {
  // Title, version, counts, one surface and the apex are the least a complete model can have. The
  // check must come first, since records[2] is read next. A failed ASSERT leaves only this helper;
  // the calling test goes on.
  ASSERT_GE(records.size(), 5u);
  std::istringstream counts_line(records[2]);
  int surfaces = 0, nodes = 0, facets = 0, most = 0, tail = 0;
  counts_line >> surfaces >> nodes >> facets >> most >> tail;
  // Three records stand before the surfaces. For the worked example this is 3 + 2 + 13 + 9 = 27.
  // It has to hold before the loops below, which index by these counts.
  ASSERT_EQ(records.size(), size_t(3 + surfaces + nodes + facets));
  size_t first_facet = 3 + surfaces + nodes;
  // Starts one past the apex, which is written as the short text "0. 0. 0." and not in columns.
  // The other nodes have three fields of a blank and 15 columns, 48 characters in all.
  for (size_t r = 3 + surfaces + 1; r < first_facet; ++r)
    EXPECT_EQ(records[r].size(), 48u) << "record " << r + 1 << " is no node: " << records[r];
  for (size_t r = first_facet; r < records.size(); ++r) {
    std::istringstream facet(records[r]);
    int vertex_count = 0, surface = 0;
    facet >> vertex_count >> surface;
    EXPECT_TRUE(vertex_count == 3 || vertex_count == 4) << records[r];
    EXPECT_TRUE(surface >= 1 && surface <= surfaces) << records[r];
    for (int k = 0; k < vertex_count; ++k) {
      int vertex = 0;
      // An ASSERT, because after a failed read the stream would give no further vertices and each
      // later check would only repeat the same failure.
      ASSERT_TRUE(facet >> vertex) << records[r];
      EXPECT_TRUE(vertex >= 1 && vertex <= nodes) << "record " << r + 1 << ": " << records[r];
    }
  }
}

// GoogleTest makes a new fixture for each test, so `sys` starts fresh there. Within one test it
// keeps its files from run to run, which is why tests that loop over cases assign a new
// memory_platform before each run.
class DishTest : public ::testing::Test {
 protected:
  run_result run(const std::string& input) {
    sys.standard_input = input;
    return run_in_memory(sys, dish_main);
  }
  bool written() const { return sys.files.count(DISH_FILE_NAME) != 0; }
  std::vector<std::string> records() {
    // Checks first that the file exists, so a run that wrote nothing is reported as that and not
    // just as a wrong number of records.
    EXPECT_TRUE(written());
    return records_of(sys.files[DISH_FILE_NAME]);
  }

  memory_platform sys;
};

TEST_F(DishTest, WorkedExample) {
  run_result result = run(WORKED_EXAMPLE_INPUT);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  EXPECT_EQ(result.standard_output,
            console_lines({QUESTION_1, QUESTION_2, QUESTION_3, QUESTION_4, NORMAL_STOP, "", ""}));
  EXPECT_EQ(sys.files[DISH_FILE_NAME], file_of(worked_example_records()));
  EXPECT_EQ(records()[2].size(), 40u);
  EXPECT_EQ(sys.open_handles(), 0);
}

TEST_F(DishTest, EarlierFileIsReplaced) {
  // The old content is longer than the whole new model, so a file that was overwritten without
  // being cut would still show a tail of x characters.
  sys.files[DISH_FILE_NAME] = std::string(5000, 'x') + "\r\n";
  ASSERT_EQ(run(WORKED_EXAMPLE_INPUT).exit_status, 0);
  EXPECT_EQ(sys.files[DISH_FILE_NAME], file_of(worked_example_records()));
}

TEST_F(DishTest, ThreeRings) {
  ASSERT_EQ(run("2 1\n9\n1\n1\n").exit_status, 0);
  std::vector<std::string> got = records();
  // Nine facets give n = 3: 1 + 9 + 8 = 18 nodes and 9 + 4 + 1 = 14 facets, so 3 + 2 + 18 + 14 =
  // 37 records. Three is the smallest n for which the fan has more than one triangle before its
  // closing one and a band has more than one quadrilateral before its closing one.
  ASSERT_EQ(got.size(), 37u);
  EXPECT_EQ(got[2], counts(2, 18, 14));
  // Point 1 of ring 1 and of ring 3, the rim.
  EXPECT_EQ(got[6].substr(0, 16), " " + right("3.333333E-01", 15));
  EXPECT_EQ(got[12], node("1.000000", "0.000000E+00", "2.500000E-01"));
  // The horn sits where it sits for two rings; only its node numbers move.
  const std::vector<std::string>& two_rings = worked_example_records();
  // Nine ring nodes follow the apex at index 5, so the horn starts at 15, against 10 with the four
  // ring nodes of the example. Its size comes from the dish radius and the focal length alone.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(got[15 + k], two_rings[10 + k]);
  std::vector<std::string> facets(got.begin() + 23, got.end());
  EXPECT_EQ(facets, (std::vector<std::string>{
                        numbers("3 1 1 ", {3, 2}),
                        numbers("3 1 1 ", {4, 3}),
                        numbers("3 1 1 2 ", {4}),
                        numbers("4 1 ", {2, 3, 6, 5}),
                        numbers("4 1 ", {3, 4, 7, 6}),
                        numbers("4 1 ", {4, 2, 5, 7}),
                        numbers("4 1 ", {5, 6, 9, 8}),
                        numbers("4 1 ", {6, 7, 10, 9}),
                        numbers("4 1 ", {7, 5, 8, 10}),
                        numbers("4 2 ", {11, 15, 18, 14}),
                        numbers("4 2 ", {12, 16, 15, 11}),
                        numbers("4 2 ", {12, 13, 17, 16}),
                        numbers("4 2 ", {14, 18, 17, 13}),
                        numbers("4 2 ", {15, 16, 17, 18}),
                    }));
  expect_consistent(got);
}

TEST_F(DishTest, RequestGivesTheSquareBelow) {
  struct request_case {
    const char* request;
    int rings;
  };
  // The ring count is the whole part of the root plus 0.001. For 3.99 that is 1.9975 + 0.001 =
  // 1.9985, so 1; for 3.997 it is 1.99925 + 0.001 = 2.00025, so 2. In the same way 0.999 already
  // gives one ring and 99.99 gives ten. A lone slash leaves the value at its starting zero.
  for (request_case c : std::initializer_list<request_case>{
           {"0", 0}, {"-0", 0}, {"/", 0}, {"0.5", 0}, {"0.999", 1}, {"1", 1},
           {"3.99", 1}, {"3.997", 2}, {"4", 2}, {"8.99", 2}, {"9", 3},
           {"99.9", 9}, {"99.99", 10}, {"120", 10}, {"121", 11}}) {
    SCOPED_TRACE(c.request);
    sys = memory_platform();
    ASSERT_EQ(run(std::string("2 1\n") + c.request + "\n0\n").exit_status, 0);
    std::vector<std::string> got = records();
    int square = c.rings * c.rings;
    // Without the horn there are five header records, then one node and one facet for each unit of
    // the square.
    ASSERT_EQ(got.size(), size_t(5 + 2 * square));
    EXPECT_EQ(got[2], counts(1, square + 1, square));
    expect_consistent(got);
  }
}

TEST_F(DishTest, HornAndBackAnswers) {
  struct answer_case {
    const char* answers;  // to questions 3 and 4
    bool horn;
    bool back;
  };
  // Only the value 1 counts as yes, for both questions; other integers become 0. An empty value,
  // given by a slash or a comma, leaves the zero the run started with.
  for (answer_case c : std::initializer_list<answer_case>{
           {"0\n", false, false},
           {"2\n", false, false},
           {"-1\n", false, false},
           {"/\n", false, false},
           {"1\n1\n", true, true},
           {"1\n0\n", true, false},
           {"1\n2\n", true, false},
           {"1\n-1\n", true, false},
           {"1\n,\n", true, false},
           {"1 1\n1\n", true, true},  // the rest of a line is not read
       }) {
    SCOPED_TRACE(c.answers);
    sys = memory_platform();
    run_result result = run(std::string("2 1\n4\n") + c.answers);
    ASSERT_EQ(result.exit_status, 0);
    // Question 4 may appear only after a yes to question 3. With a no, the input ends there, so
    // asking it anyway would also fail the read.
    EXPECT_EQ(result.standard_output.find(QUESTION_4) != std::string::npos, c.horn);
    std::vector<std::string> got = records();
    // Thirteen records without the horn: five of header, four nodes and four facets. The horn adds
    // another thirteen, namely one surface, eight corners and four sides, and its covered back one
    // more.
    ASSERT_EQ(got.size(), size_t(13 + 13 * c.horn + c.back));
    EXPECT_EQ(got[0], c.horn ? " PARABOLIC DISH WITH PYRAMIDAL HORN FEED" : " PARABOLA");
    EXPECT_EQ(got[2], counts(1 + c.horn, 5 + 8 * c.horn, 4 + 4 * c.horn + c.back));
    EXPECT_EQ(got[3], " .8 2. .1 3 .2");
    if (c.horn) {
      EXPECT_EQ(got[4], " 1. 1. 1. 1 1.");
    }
    EXPECT_EQ(got.back(), !c.horn  ? numbers("4 1 ", {3, 2, 4, 5})
                          : c.back ? numbers("4 2 ", {10, 11, 12, 13})
                                   : numbers("4 2 ", {9, 13, 12, 8}));
    expect_consistent(got);
  }
}

TEST_F(DishTest, OneRingOfOnePoint) {
  // With n = 1 the loops for the fan and the bands have nothing to do, and only the closing
  // triangle remains. The single point lies on the rim at radius 1, and the horn numbers start
  // from dish_node_count = 2.
  ASSERT_EQ(run("2 1\n1\n1\n0\n").exit_status, 0);
  // The horn of the worked example, numbered from node 3 on.
  const std::vector<std::string>& example = worked_example_records();
  std::vector<std::string> expected(example.begin(), example.begin() + 6);
  expected[2] = counts(2, 10, 5);
  expected.push_back(node("1.000000", "0.000000E+00", "2.500000E-01"));
  expected.insert(expected.end(), example.begin() + 10, example.begin() + 18);
  expected.push_back(numbers("3 1 1 2 ", {2}));
  // The first list names its type so that the compiler can deduce the element type of the outer
  // list; the plain braces after it could not supply it.
  for (std::initializer_list<int> corners :
       {std::initializer_list<int>{3, 7, 10, 6}, {4, 8, 7, 3}, {4, 5, 9, 8}, {6, 10, 9, 5}})
    expected.push_back(numbers("4 2 ", corners));
  EXPECT_EQ(records(), expected);
}

// The node records of a two-ring dish with the horn and its back, whose
// facets are those of the worked example.
void expect_nodes(const std::vector<std::string>& got, const std::vector<std::string>& nodes) {
  // Must hold before the slices below, which would otherwise reach past the end. The helper fits
  // only runs with a request of 4 and both horn answers 1, since it also compares the header and
  // the facets with the example: changing the sizes may move nodes, but not the counts or the
  // numbering.
  ASSERT_EQ(got.size(), 27u);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 6, got.begin() + 18), nodes);
  const std::vector<std::string>& example = worked_example_records();
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 6),
            std::vector<std::string>(example.begin(), example.begin() + 6));
  EXPECT_EQ(std::vector<std::string>(got.begin() + 18, got.end()),
            std::vector<std::string>(example.begin() + 18, example.end()));
}

TEST_F(DishTest, FocalLengthFrom1e30OnGivesAFlatDisc) {
  ASSERT_EQ(run("2 1.0E30\n4\n1\n1\n").exit_status, 0);
  // The horn stays at the focus; 1.0E30 + 0.3 is 1.0E30 in single precision.
  expect_nodes(records(), {
                              node("5.000000E-01", "0.000000E+00", "0.000000E+00"),
                              node("-5.000000E-01", "-4.371139E-08", "0.000000E+00"),
                              node("1.000000", "0.000000E+00", "0.000000E+00"),
                              node("-1.000000", "-8.742278E-08", "0.000000E+00"),
                              node("-1.000000E-01", "-1.000000E-01", "1.000000E+30"),
                              node("1.000000E-01", "-1.000000E-01", "1.000000E+30"),
                              node("1.000000E-01", "1.000000E-01", "1.000000E+30"),
                              node("-1.000000E-01", "1.000000E-01", "1.000000E+30"),
                              node("-3.333334E-02", "-3.333334E-02", "1.000000E+30"),
                              node("3.333334E-02", "-3.333334E-02", "1.000000E+30"),
                              node("3.333334E-02", "3.333334E-02", "1.000000E+30"),
                              node("-3.333334E-02", "3.333334E-02", "1.000000E+30"),
                          });

  // Just below, the rim still rises by its 2.5E-31.
  sys = memory_platform();
  // Without the horn there is one surface record, so the apex is at index 4, ring 1 at 5 and 6,
  // and point 1 of the rim at 7. Its height is 1 / 4 / 9.99999E29, about 2.5E-31, which shows that
  // the flat case starts exactly at 1.0E30.
  ASSERT_EQ(run("2 9.99999E29\n4\n0\n").exit_status, 0);
  EXPECT_EQ(records()[7], node("1.000000", "0.000000E+00", "2.500002E-31"));
}

TEST_F(DishTest, NegativeFocalLengthOpensTheDishDownward) {
  // The ring heights change sign with the focal length, but the horn length comes from the radius
  // and stays positive. The back therefore lies at -1 + 0.3 = -0.7, still above the mouth in Z.
  ASSERT_EQ(run("2 -1\n4\n1\n1\n").exit_status, 0);
  expect_nodes(records(), {
                              node("5.000000E-01", "0.000000E+00", "-6.250000E-02"),
                              node("-5.000000E-01", "-4.371139E-08", "-6.250000E-02"),
                              node("1.000000", "0.000000E+00", "-2.500000E-01"),
                              node("-1.000000", "-8.742278E-08", "-2.500000E-01"),
                              node("-1.000000E-01", "-1.000000E-01", "-1.000000"),
                              node("1.000000E-01", "-1.000000E-01", "-1.000000"),
                              node("1.000000E-01", "1.000000E-01", "-1.000000"),
                              node("-1.000000E-01", "1.000000E-01", "-1.000000"),
                              node("-3.333334E-02", "-3.333334E-02", "-7.000000E-01"),
                              node("3.333334E-02", "-3.333334E-02", "-7.000000E-01"),
                              node("3.333334E-02", "3.333334E-02", "-7.000000E-01"),
                              node("-3.333334E-02", "3.333334E-02", "-7.000000E-01"),
                          });
}

TEST_F(DishTest, NegativeDiameterTurnsEveryPointHalfRound) {
  // The dish radius is -1, so x and y change sign while the squared radius keeps the heights. The
  // horn length turns negative as well, -0.1 * 3 = -0.3, and puts the back at 0.7, between dish
  // and focus. A product such as 0 * -0.5 is a negative zero, and its record must show no minus
  // sign.
  ASSERT_EQ(run("-2 1\n4\n1\n1\n").exit_status, 0);
  expect_nodes(records(), {
                              node("-5.000000E-01", "0.000000E+00", "6.250000E-02"),
                              node("5.000000E-01", "4.371139E-08", "6.250000E-02"),
                              node("-1.000000", "0.000000E+00", "2.500000E-01"),
                              node("1.000000", "8.742278E-08", "2.500000E-01"),
                              node("1.000000E-01", "1.000000E-01", "1.000000"),
                              node("-1.000000E-01", "1.000000E-01", "1.000000"),
                              node("-1.000000E-01", "-1.000000E-01", "1.000000"),
                              node("1.000000E-01", "-1.000000E-01", "1.000000"),
                              node("3.333334E-02", "3.333334E-02", "7.000000E-01"),
                              node("-3.333334E-02", "3.333334E-02", "7.000000E-01"),
                              node("-3.333334E-02", "-3.333334E-02", "7.000000E-01"),
                              node("3.333334E-02", "-3.333334E-02", "7.000000E-01"),
                          });
}

TEST_F(DishTest, ZeroDiameterPutsEveryNodeOnTheAxis) {
  ASSERT_EQ(run("0 1\n4\n1\n1\n").exit_status, 0);
  const std::string apex = node("0.000000E+00", "0.000000E+00", "0.000000E+00");
  const std::string focus = node("0.000000E+00", "0.000000E+00", "1.000000");
  // Four ring points fall on the apex and all eight horn corners on the focus, because the horn
  // length is zero too. The nodes are still written one by one and the facets still refer to them
  // by number.
  expect_nodes(records(),
               {apex, apex, apex, apex, focus, focus, focus, focus, focus, focus, focus, focus});
}

TEST_F(DishTest, TooFewFacetsForARingGiveNoDishFacet) {
  // The root of 0.5 is about 0.707, which gives no ring. The dish is then its apex alone, node 1,
  // and the horn takes nodes 2 to 9.
  ASSERT_EQ(run("2 1\n0.5\n1\n1\n").exit_status, 0);
  std::vector<std::string> got = records();
  const std::vector<std::string>& example = worked_example_records();
  std::vector<std::string> expected(example.begin(), example.begin() + 6);
  expected[2] = counts(2, 9, 5);
  expected.insert(expected.end(), example.begin() + 10, example.begin() + 18);
  for (std::initializer_list<int> corners :
       {std::initializer_list<int>{2, 6, 9, 5}, {3, 7, 6, 2}, {3, 4, 8, 7}, {5, 9, 8, 4},
        {6, 7, 8, 9}})
    expected.push_back(numbers("4 2 ", corners));
  EXPECT_EQ(got, expected);
  expect_consistent(got);
}

// Answer 2 and a stop right after it: nothing else asked, no file touched.
void expect_stop_after_answer_2(memory_platform& sys, const run_result& result,
                                const std::string& earlier_file) {
  // Holds for both the program's own stop and the failed square root. The model file is opened
  // only after the last question, so the earlier file must come through unchanged.
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_output.find(QUESTION_3), std::string::npos);
  EXPECT_EQ(sys.files[DISH_FILE_NAME], earlier_file);
  EXPECT_EQ(sys.open_handles(), 0);
}

TEST_F(DishTest, TooManyFacetsStopBeforeQuestion3) {
  // The first request gives 46341 rings, one more than MAX_RING_COUNT. The larger ones check that
  // the limit is tested before the conversion to a 32-bit integer, which could not hold them.
  for (const char* request : {"2147488281",  // 46341 squared
                              "4.7E18",      // a ring count beyond 2^31
                              "1.0E30", "3.4E38"}) {
    SCOPED_TRACE(request);
    sys = memory_platform();
    sys.files[DISH_FILE_NAME] = "OLD\r\n";
    // The two answers after the request are there so that a run that failed to stop would go on to
    // ask question 3 and be caught.
    run_result result = run(std::string("2 1\n") + request + "\n1\n1\n");
    EXPECT_EQ(result.standard_output,
              console_lines({QUESTION_1, QUESTION_2, "NUMBER OF FACETS IN PARABOLA TOO LARGE.",
                             "", ""}));
    EXPECT_EQ(result.error_output, "");
    expect_stop_after_answer_2(sys, result, "OLD\r\n");
  }
}

TEST_F(DishTest, LargestRingCountPasses) {
  // 46340 rings; a focal length of 0 ends the run at the first ring, so
  // only the header is written.
  run_result result = run("2 0\n2147395600\n0\n");
  EXPECT_EQ(result.exit_status, 131);
  EXPECT_EQ(records(), (std::vector<std::string>{" PARABOLA", " 4",
                                                 counts(1, 2147395601, 2147395600),
                                                 " .8 2. .1 3 .2", " 0. 0. 0."}));
}

TEST_F(DishTest, NegativeRequestIsAMathErrorAfterAnswer2) {
  sys.files[DISH_FILE_NAME] = "OLD\r\n";
  run_result result = run("2 1\n-1\n1\n1\n");
  EXPECT_EQ(result.error_output, "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n");
  EXPECT_EQ(result.standard_output, console_lines({QUESTION_1, QUESTION_2, ""}));
  expect_stop_after_answer_2(sys, result, "OLD\r\n");
}

TEST_F(DishTest, UnreadableAnswerOpensNoFile) {
  struct answer_case {
    const char* input;
    const char* message;
  };
  // Covers each question with a bad or missing answer: a letter where a number belongs, a decimal
  // point in an integer answer, and input that ends too early. Only the start of the error output
  // is compared, so the table leaves open what follows.
  for (answer_case c : std::initializer_list<answer_case>{
           {"A 1\n", "\r\nrun-time error F6103: READ(CON)\r\n"},
           {"2\n", "\r\nrun-time error F6501: READ(CON)\r\n"},
           {"2 1\nX\n", "\r\nrun-time error F6103: READ(CON)\r\n"},
           {"2 1\n4\n1.\n", "\r\nrun-time error F6101: READ(CON)\r\n"},
           {"2 1\n4\n", "\r\nrun-time error F6501: READ(CON)\r\n"},
           {"2 1\n4\n1\n1.0\n", "\r\nrun-time error F6101: READ(CON)\r\n"},
       }) {
    SCOPED_TRACE(c.input);
    sys = memory_platform();
    sys.files[DISH_FILE_NAME] = "OLD\r\n";
    run_result result = run(c.input);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.error_output.substr(0, std::string_view(c.message).size()), c.message);
    EXPECT_EQ(sys.files[DISH_FILE_NAME], "OLD\r\n");
  }
}

TEST_F(DishTest, FailuresWhileWritingKeepWhatWasWritten) {
  struct failure_case {
    const char* input;
    int exit_status;
    const char* kind;
    int records;
  };
  // The counts are just the header, five records or six with the horn, because the failing value
  // is worked out before the first node that needs it is written. In the last case the radius is
  // 1.7E38 and the horn length 5.1E37, so the back would lie at 3.91E38, above the largest
  // single-precision value of about 3.4E38.
  for (failure_case c : std::initializer_list<failure_case>{
           {"2 0\n4\n0\n", 131, "divide by 0", 5},
           {"0 0\n4\n0\n", 129, "invalid", 5},
           {"2 0\n4\n1\n1\n", 131, "divide by 0", 6},
           {"2E38 1E-30\n1\n0\n", 132, "overflow", 5},     // the z of ring 1
           {"3.4E38 3.4E38\n0\n1\n0\n", 132, "overflow", 6},  // the horn's back
       }) {
    SCOPED_TRACE(c.input);
    sys = memory_platform();
    run_result result = run(c.input);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_NE(result.error_output.find(std::string("- floating-point error: ") + c.kind + "\r\n"),
              std::string::npos)
        << result.error_output;
    std::vector<std::string> got = records();
    ASSERT_EQ(got.size(), size_t(c.records));
    EXPECT_EQ(got.back(), " 0. 0. 0.");
    // The run ends before dish_main reaches close_file, yet the records must be in the file and no
    // handle may stay open.
    EXPECT_EQ(sys.open_handles(), 0);
  }
}

TEST_F(DishTest, FocalLength0WithoutARingIsNoFailure) {
  // The focal length is a divisor only inside the ring loop, which does not run for n = 0.
  ASSERT_EQ(run("2 0\n0\n0\n").exit_status, 0);
  EXPECT_EQ(records().size(), 5u);
}

TEST(DishProgramTest, WorkedExampleThroughAPipe) {
  scratch_directory dir;
  run_result result = run_executable("dish", dir.path(), WORKED_EXAMPLE_INPUT);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.error_output, "");
  // Through a pipe the output ends in two CR LF after the stop message, as in the in-memory runs;
  // the terminal test below expects just one.
  EXPECT_EQ(result.standard_output,
            console_lines({QUESTION_1, QUESTION_2, QUESTION_3, QUESTION_4, NORMAL_STOP, "", ""}));
  std::string file;
  ASSERT_TRUE(dir.read(DISH_FILE_NAME, &file));
  EXPECT_EQ(file, file_of(worked_example_records()));
}

TEST(DishProgramTest, WorkedExampleOnATerminal) {
  scratch_directory dir;
  run_result result = run_executable_on_terminal("dish", dir.path(), WORKED_EXAMPLE_INPUT);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output,
            console_lines({QUESTION_1, QUESTION_2, QUESTION_3, QUESTION_4, NORMAL_STOP, ""}));
  std::string file;
  ASSERT_TRUE(dir.read(DISH_FILE_NAME, &file));
  EXPECT_EQ(file, file_of(worked_example_records()));
}

}  // namespace
}  // namespace ftx
