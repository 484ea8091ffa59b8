/*
 * Runs the model file section reader over in-memory model files and compares what it reads, what
 * it copies and how it stops. SectionReaderTest::run stores the model text in sys.files, parks the
 * test's body in current_body and starts run_current_body, which opens the model and OUT.FTX and
 * hands both to that body. read_like_modelfix and read_like_transform chain the reader's calls in
 * file order and collect the values in a model_seen; other tests make just the few calls they are
 * about. The bodies capture test locals by reference, so values stored before a stop can still be
 * checked after the run. Expected output is built with copied, and I/O stops are matched by error
 * number and file name.
 */
#include "model/model_file.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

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

// A line as copied: blank-padded (or cut) to 80 columns, then CR LF.
std::string copied(const std::string& line) {
  std::string text = line.substr(0, 80);
  text.resize(80, ' ');
  return text + "\r\n";
}

std::string copied(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += copied(line);
  return text;
}

// Builds the line that read_model_line would give for `text`, without a file. The fill comes first
// because a model_line starts as zero characters, which is_blank_line does not take for blanks.
model_line line_of(std::string_view text) {
  model_line line;
  line.chars.fill(' ');
  // Cut before the copy, so that a text of more than 80 characters does not run past the array.
  text = text.substr(0, line.chars.size());
  std::copy(text.begin(), text.end(), line.chars.begin());
  return line;
}

// Drops the blank padding but keeps a trailing tab. On an all-blank line find_last_not_of gives
// npos, and npos + 1 wraps to 0, so the result is empty.
std::string trimmed(const model_line& line) {
  std::string_view text = line.text();
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// The model file and the body of the run in progress (a run takes a plain
// routine).
std::string current_model_name;
// Set by run just before it starts the routine. The references captured in it must outlive that
// run, which they do as long as they name locals of the test.
std::function<void(stream& model, stream& out)> current_body;

void run_current_body() {
  stream& model = open_must_exist(current_model_name);
  stream& out = open_create_or_overwrite("OUT.FTX");
  current_body(model, out);
}

// A run that opens the model file (MODEL.FTX, holding `model_text`) and
// OUT.FTX and then does `body`.
class SectionReaderTest : public ::testing::Test {
 protected:
  // Does one run; a test may call it several times. Files stay in `sys` between runs, so OUT.FTX
  // is erased and both outputs are cleared first, lest a check see what an earlier run wrote.
  run_result run(const std::string& model_text,
                 std::function<void(stream& model, stream& out)> body,
                 const std::string& model_name = "MODEL.FTX") {
    sys.files[model_name] = model_text;
    sys.files.erase("OUT.FTX");
    sys.standard_output.clear();
    sys.error_output.clear();
    current_model_name = model_name;
    current_body = std::move(body);
    return testing::run_in_memory(sys, run_current_body);
  }
  std::string out() { return sys.files["OUT.FTX"]; }

  memory_platform sys;
};

// A reference and not a copy, so that nothing here depends on which source file has its globals
// constructed first. A test that needs a variant changes its own copy.
const std::vector<std::string>& TETRAHEDRON = testing::TETRAHEDRON_LINES;

// Compared exactly, without a tolerance, so an expected value must be the very float that the read
// gives.
struct node {
  float x, y, z;
  bool operator==(const node&) const = default;
};

// Owns its node numbers, unlike facet_record, whose vertex list is a view of storage that the next
// facet overwrites.
struct facet {
  int32_t vertex_count, surface_number;
  std::vector<int32_t> vertices;
  bool operator==(const facet&) const = default;
};

// What a reader found in a model.
struct model_seen {
  // Filled step by step as the reading goes on. After a stop the fields read before it hold their
  // values and the others their defaults, which is how a test can check the title of a run that
  // failed at the version line.
  std::string title;
  int32_t format_version = 0;
  model_counts counts;
  std::vector<node> nodes;
  std::vector<facet> facets;
};

// For reads that must fit their storage. FAIL marks the test failed and returns from this
// function, so the read then goes on and drops the surplus node numbers.
void no_refusal(int32_t) { FAIL() << "vertex list refused"; }

// The fields of a counts line in their order in model_counts.
std::array<int32_t, 6> fields(const model_counts& c) {
  // Gives model_counts a form that can be compared and printed. The order is that of the struct
  // and not of the file: the version 1 line "1 4 3 4" gives {1, 4, 4, 3, 0, 0}, as that layout has
  // the nodes per facet before the facet count.
  return {c.surface_count,       c.node_count,   c.facet_count,
          c.max_nodes_per_facet, c.counts_extra, c.counts_tail};
}

// The header and node block, in the order of calls of both readers: the
// header lines go to `copy_to`, the lines before node 1 to `node_1_copy`.
void read_header_and_nodes(stream& model, stream* copy_to, stream* node_1_copy,
                           comment_rule rule, model_seen& seen) {
  // The order of these calls is the order of the records in the file, and later steps need earlier
  // values: the version picks the layout of the counts line, and the counts say how many surface
  // and node records follow.
  seen.title = trimmed(find_title_line(model, copy_to, rule));
  model_line line = next_record_line(model, copy_to, rule);
  scratch_parse(model, line, seen.format_version);
  line = next_record_line(model, copy_to, rule);
  read_counts(model, line, seen.format_version, seen.counts);
  copy_surface_records(model, copy_to, rule, seen.counts.surface_count);
  real x, y, z;
  // Node 1 is looked for as text because comment lines may stand before it. The later nodes come
  // from read_node_record, which passes over blank lines but stops at a comment line.
  line = next_record_line(model, node_1_copy, rule);
  scratch_parse(model, line, x, y, z);
  seen.nodes.push_back({x.value(), y.value(), z.value()});
  // Starts at 2 because node 1 has been read already, whatever node_count says.
  for (int32_t k = 2; k <= seen.counts.node_count; ++k) {
    read_node_record(model, x, y, z);
    seen.nodes.push_back({x.value(), y.value(), z.value()});
  }
}

// The reading of modelfix, with `out` as its corrected file.
void read_like_modelfix(stream& model, stream& out, model_seen& seen) {
  read_header_and_nodes(model, &out, &out, comment_rule::star_in_column_1, seen);
  std::array<int32_t, 9> storage{};
  facet_record f{0, 0, storage};
  // Takes a copy of the facet before the next read reuses `storage`. The max keeps a negative
  // vertex_count from making a range that ends before it begins.
  auto keep = [&] {
    seen.facets.push_back({f.vertex_count, f.surface_number,
                           {storage.begin(), storage.begin() + std::max(f.vertex_count, 0)}});
  };
  // The first facet is found like node 1, past comment and blank lines, but with no copy_to: the
  // output of this reading ends with the line of node 1.
  scratch_parse(model, next_record_line(model, nullptr, comment_rule::star_in_column_1), f,
                no_refusal);
  keep();
  for (int32_t k = 2; k <= seen.counts.facet_count; ++k) {
    read_facet_record(model, f, no_refusal);
    keep();
  }
}

// The reading of transform, with `out` as its output.
void read_like_transform(stream& model, stream& out, model_seen& seen) {
  // Passing nullptr for the node 1 copy leaves node 1 and the comments before it out of the
  // output. The lines after the node block are then copied as they stand.
  read_header_and_nodes(model, &out, nullptr, comment_rule::star_and_three_blanks, seen);
  copy_remaining_lines(model, out);
}

const std::vector<node> TETRAHEDRON_NODES = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST_F(SectionReaderTest, TetrahedronAsModelfixReadsIt) {
  model_seen seen;
  run_result r = run(file_of(TETRAHEDRON), [&](stream& model, stream& out) {
    read_like_modelfix(model, out, seen);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(seen.title, "TETRAHEDRON");
  EXPECT_EQ(seen.format_version, 3);
  // Format version 3 reads five values from the counts line, so counts_extra, the fifth field
  // here, keeps its 0.
  EXPECT_EQ(fields(seen.counts), (std::array<int32_t, 6>{1, 4, 4, 3, 0, 0}));
  EXPECT_EQ(seen.nodes, TETRAHEDRON_NODES);
  std::vector<facet> facets = {
      {3, 1, {1, 3, 2}}, {3, 1, {1, 2, 4}}, {3, 1, {1, 4, 3}}, {3, 1, {2, 4, 3}}};
  EXPECT_EQ(seen.facets, facets);
  // Lines 1 to 9, every one that was read up to node 1.
  EXPECT_EQ(out(), copied(std::vector<std::string>(TETRAHEDRON.begin(), TETRAHEDRON.begin() + 9)));
}

TEST_F(SectionReaderTest, TetrahedronAsTransformReadsIt) {
  model_seen seen;
  run_result r = run(file_of(TETRAHEDRON), [&](stream& model, stream& out) {
    read_like_transform(model, out, seen);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(seen.title, "TETRAHEDRON");
  EXPECT_EQ(seen.format_version, 3);
  EXPECT_EQ(seen.nodes, TETRAHEDRON_NODES);
  // Lines 1 to 7, then (after the node block, the comment before node 1
  // left out) lines 14 to 19.
  EXPECT_EQ(out(),
            copied(std::vector<std::string>(TETRAHEDRON.begin(), TETRAHEDRON.begin() + 7)) +
                copied(std::vector<std::string>(TETRAHEDRON.begin() + 13, TETRAHEDRON.end())));
}

// Shows where the two comment rules part: the same file stops one reader and is read to the end by
// the other.
TEST_F(SectionReaderTest, CommentWithOneBlankIsTitleForTransform) {
  std::vector<std::string> lines = TETRAHEDRON;
  // Columns 2 to 4 now hold " FO" and not three blanks, so this line is a comment for modelfix
  // alone.
  lines[1] = "* FOUR NODES AND FOUR FACETS";
  model_seen seen;
  run_result r = run(file_of(lines), [&](stream& model, stream& out) {
    read_like_transform(model, out, seen);
  });
  EXPECT_EQ(seen.title, "* FOUR NODES AND FOUR FACETS");
  // TETRAHEDRON is then taken for the version line.
  expect_io_stop(r, "F6101: READ(MODEL.FTX)");
  // The third line is in the output although it ended the run: a line is copied before it is
  // tested or parsed.
  EXPECT_EQ(out(), copied({lines[0], lines[1], lines[2]}));

  model_seen fixed;
  r = run(file_of(lines), [&](stream& model, stream& out) {
    read_like_modelfix(model, out, fixed);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(fixed.title, "TETRAHEDRON");
  EXPECT_EQ(fixed.facets.size(), 4u);
}

TEST(CommentAndBlankLinesTest, TestsOfBothRules) {
  // One line of text with the answer expected from each of the three tests. A lone "*" counts as a
  // comment under both rules because the padding supplies the three blanks, while "*\t  TAB" fails
  // the stricter rule because a tab is not a blank.
  struct row {
    std::string text;
    bool star_in_column_1, star_and_three_blanks, blank;
  };
  const row rows[] = {
      {"*", true, true, false},
      {"*   EXAMPLE MODEL", true, true, false},
      {"*    FIVE", true, true, false},
      {"* TEXT", true, false, false},
      {"*  TWO", true, false, false},
      {"**", true, false, false},
      {"*TEXT", true, false, false},
      {"*\t  TAB", true, false, false},
      {" *   INDENTED", false, false, false},
      {"", false, false, true},
      {"     ", false, false, true},
      {std::string(80, ' ') + "X", false, false, true},  // column 81 is not seen
      {std::string(79, ' ') + "X", false, false, false},
      {"\t", false, false, false},
      {"TITLE", false, false, false},
  };
  for (const row& r : rows) {
    model_line line = line_of(r.text);
    EXPECT_EQ(is_comment_line(line, comment_rule::star_in_column_1), r.star_in_column_1) << r.text;
    EXPECT_EQ(is_comment_line(line, comment_rule::star_and_three_blanks), r.star_and_three_blanks)
        << r.text;
    EXPECT_EQ(is_blank_line(line), r.blank) << r.text;
  }
}

// Comment and blank lines in every place of the header where both readers
// skip them, with the lines that each copies.
TEST_F(SectionReaderTest, CommentAndBlankLinesInEveryPlace) {
  // The counts line "3 3 1 0 3 0" is in the version 2 layout: 3 surfaces, 3 nodes, 1 facet,
  // counts_extra 0, 3 nodes per facet, tail 0. Surface records 2 and 3 are the comment-like line
  // and the blank line after "SURFACE 1", since those past the first are taken without a test.
  // Node 3 is spread over "7" and "8 9".
  const std::vector<std::string> lines = {
      "*   LEADING", "*", "TITLE",                     // before the title
      "*   A", "", "   ", "2",                         // before the version line
      "*", "", "3 3 1 0 3 0",                          // before the counts line
      "", "*   S", "SURFACE 1", "*   SURFACE 2", "",   // before surface 1; 2 and 3 are taken whole
      "*   BEFORE NODE 1", "", "1 2 3",                // before node 1
      "", "4 5 6", "", "", "7", "8 9",                 // blank lines among the nodes
      "*   AFTER THE NODES", "", "FACETS",           // copied by transform
  };
  model_seen seen;
  run_result r = run(file_of(lines), [&](stream& model, stream& out) {
    read_like_transform(model, out, seen);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(seen.title, "TITLE");
  EXPECT_EQ(seen.format_version, 2);
  EXPECT_EQ(fields(seen.counts), (std::array<int32_t, 6>{3, 3, 1, 3, 0, 0}));
  EXPECT_EQ(seen.nodes, (std::vector<node>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  // The first 15 lines end with the third surface record. The next nine, from the comment before
  // node 1 to "8 9", are left out.
  EXPECT_EQ(out(), copied(std::vector<std::string>(lines.begin(), lines.begin() + 15)) +
                       copied({"*   AFTER THE NODES", "", "FACETS"}));

  // modelfix copies the lines before node 1 and node 1 too.
  std::vector<std::string> with_facet = lines;
  // The single facet that the counts line announces takes the place of "FACETS", which would not
  // read as integers.
  with_facet.back() = "3 1 1 2 3";
  model_seen fixed;
  r = run(file_of(with_facet), [&](stream& model, stream& out) {
    read_like_modelfix(model, out, fixed);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(fixed.facets, (std::vector<facet>{{3, 1, {1, 2, 3}}}));
  // Three lines more than transform copies from the front: the comment, the blank line and node 1.
  // The changed last line lies beyond them, so `lines` serves for the comparison.
  EXPECT_EQ(out(), copied(std::vector<std::string>(lines.begin(), lines.begin() + 18)));
}

// Before the title only comment lines are skipped, so a blank line is itself the title. "TITLE" is
// then parsed as the version and stops the run at its T, before "3" is read or copied.
TEST_F(SectionReaderTest, BlankFirstLineIsTheTitle) {
  model_seen seen;
  run_result r = run(file_of({"*   NOTE", "", "TITLE", "3"}), [&](stream& model, stream& out) {
    read_like_transform(model, out, seen);
  });
  EXPECT_EQ(seen.title, "");
  expect_io_stop(r, "F6101: READ(MODEL.FTX)");
  EXPECT_EQ(out(), copied({"*   NOTE", "", "TITLE"}));
}

TEST_F(SectionReaderTest, CountsLayouts) {
  struct row {
    std::string version_line, counts_line;
    int32_t version;
    model_counts counts;
  };
  // The rows cover each layout and its limits. Versions above 3 share the layout of 3, so "6 5 4 3
  // 2 1" under version 7 gives a tail of 2 and ignores the 1. Under version 2 the 7 in "1 4 4 7 3
  // 9" goes to counts_extra. Under 0 or less the line is not parsed at all, so text or a lone tab
  // does no harm.
  const row rows[] = {
      {"3", "1 4 4 3 0", 3, {1, 4, 4, 3, 0, 0}},
      {"4 99", "1 8 9 4 2", 4, {1, 8, 9, 4, 0, 2}},
      {"5", "1 8 9 4 2", 5, {1, 8, 9, 4, 0, 2}},
      {"7", "6 5 4 3 2 1", 7, {6, 5, 4, 3, 0, 2}},
      {"2", "1 4 4 7 3 9", 2, {1, 4, 4, 3, 7, 9}},
      {"1", "1 4 3 4", 1, {1, 4, 4, 3, 0, 0}},
      {"0", "ANYTHING AT ALL", 0, {}},
      {"-3", "", -3, {}},
      {"-2147483647", "\t", -2147483647, {}},
      {"3", "-1 -5 0 2147483647 -2147483647", 3, {-1, -5, 0, 2147483647, 0, -2147483647}},
  };
  for (const row& w : rows) {
    int32_t version = 0;
    model_counts counts;
    // Uses read_model_line and not next_record_line, which would skip the empty counts line of the
    // version -3 row and run into the end of the file.
    run_result r = run(file_of({w.version_line, w.counts_line}), [&](stream& model, stream&) {
      model_line line;
      read_model_line(model, line);
      scratch_parse(model, line, version);
      read_model_line(model, line);
      read_counts(model, line, version, counts);
    });
    SCOPED_TRACE(w.version_line + " / " + w.counts_line);
    EXPECT_EQ(r.exit_status, 0) << r.error_output;
    EXPECT_EQ(version, w.version);
    EXPECT_EQ(fields(counts), fields(w.counts));
  }
}

TEST_F(SectionReaderTest, SurfaceRecordsAreTakenWhole) {
  struct row {
    int32_t surface_count;
    int lines_taken;
  };
  // A count of 0 or less still takes one line, because the first record is read before the
  // counting loop. The lowest 32-bit value is there for the loop's bound: less 1 it is -2147483649
  // in 64 bits, where 32 bits could not hold it. It is written as a difference because 2147483648
  // does not fit an int.
  const row rows[] = {{3, 3}, {1, 1}, {0, 1}, {-5, 1}, {-2147483647 - 1, 1}};
  for (const row& w : rows) {
    model_line after;
    run_result r = run(file_of({"*   C", "", "S1", "*   S2", "", "NEXT"}),
                       [&](stream& model, stream& out) {
                         copy_surface_records(model, &out, comment_rule::star_and_three_blanks,
                                              w.surface_count);
                         read_model_line(model, after);
                       });
    SCOPED_TRACE(w.surface_count);
    EXPECT_EQ(r.exit_status, 0);
    const std::vector<std::string> all = {"*   C", "", "S1", "*   S2", "", "NEXT"};
    // The 2 stands for the comment and the blank line before "S1", which are copied as well. With
    // a count of 3 that makes five lines, and the next line read is "NEXT"; with 1 it makes three,
    // and the next is "*   S2".
    EXPECT_EQ(out(),
              copied(std::vector<std::string>(all.begin(), all.begin() + 2 + w.lines_taken)));
    EXPECT_EQ(trimmed(after), all[2 + w.lines_taken]);
  }
  // Without a copy_to nothing is written.
  run_result r = run(file_of({"S1", "S2"}), [&](stream& model, stream&) {
    copy_surface_records(model, nullptr, comment_rule::star_in_column_1, 2);
  });
  EXPECT_EQ(r.exit_status, 0);
  // OUT.FTX was opened by the run, so this checks that no record was written to it.
  EXPECT_EQ(out(), "");
}

TEST_F(SectionReaderTest, ScratchParseTakesTheLineAlone) {
  struct row {
    std::string text;
    node seen;
  };
  // A slash ends the read, so "7/ 8 9" leaves y and z alone, and "2*4" stands for two values of 4.
  // In the last row 70 blanks leave ten columns, which hold "1. 2. 3.45"; the digits 67 are cut
  // off.
  const row rows[] = {
      {"1. 2. 3.", {1, 2, 3}},
      {"1 2 3 4 5 6", {1, 2, 3}},                               // values after z ignored
      {"1,2,3 TEXT", {1, 2, 3}},
      {"\t-1.5E1\t2.5D-1  +3", {-15, 0.25f, 3}},
      {"1 , , 3", {1, 0, 3}},                                     // a null value leaves 0
      {"2*4 5", {4, 4, 5}},
      {"7/ 8 9", {7, 0, 0}},
      {std::string(70, ' ') + "1. 2. 3.4567", {1, 2, 3.45f}},     // columns 81 on unseen
  };
  for (const row& w : rows) {
    // Declared anew for each row, so that a value the line leaves out shows as 0 and not as the
    // one from the row before.
    real x, y, z;
    // The model is empty because a scratch parse takes no line from it; it supplies the name for
    // an error message.
    run_result r = run("", [&](stream& model, stream&) {
      scratch_parse(model, line_of(w.text), x, y, z);
    });
    SCOPED_TRACE(w.text);
    EXPECT_EQ(r.exit_status, 0) << r.error_output;
    EXPECT_EQ((node{x.value(), y.value(), z.value()}), w.seen);
  }
}

TEST_F(SectionReaderTest, ScratchParseFailuresNameTheModelFile) {
  struct row {
    std::string text;
    std::string message;
  };
  // In the third row 75 blanks leave five columns, enough for "1. 2." alone, so z is missing just
  // as in the first row. A letter in place of a real gives F6103, while the integer parse further
  // down reports its bad character as F6101.
  const row rows[] = {
      {"1. 2.", "F6501: READ(MODEL.FTX)"},                         // short of values
      {"\t", "F6501: READ(MODEL.FTX)"},                            // only a tab
      {std::string(75, ' ') + "1. 2. 3.", "F6501: READ(MODEL.FTX)"},  // z beyond column 80
      {"1. 2. Z", "F6103: READ(MODEL.FTX)"},
  };
  for (const row& w : rows) {
    real x, y, z;
    run_result r = run("", [&](stream& model, stream&) {
      scratch_parse(model, line_of(w.text), x, y, z);
    });
    SCOPED_TRACE(w.text);
    expect_io_stop(r, w.message);
  }
  // An integer with a point.
  int32_t version = 0;
  run_result r = run("", [&](stream& model, stream&) {
    scratch_parse(model, line_of("4."), version);
  });
  expect_io_stop(r, "F6101: READ(MODEL.FTX)");
}

// A record continued on the next line cannot be scratch-parsed; read
// from the file, it reads.
TEST_F(SectionReaderTest, SplitRecordsReadOnlyFromTheFile) {
  // The counts, the node and the facet are each split over two lines.
  const std::string text = file_of({"1 4", "4 3 0", "0. 1.", "0.", "3 1 1 3", "2"});
  model_counts counts;
  run_result r = run(text, [&](stream& model, stream&) {
    model_line line;
    read_model_line(model, line);
    read_counts(model, line, 3, counts);
  });
  expect_io_stop(r, "F6501: READ(MODEL.FTX)");
  // Values are stored one by one as they are read, so the two on the first line are in place when
  // the third is found missing.
  EXPECT_EQ(counts.surface_count, 1);
  EXPECT_EQ(counts.node_count, 4);

  std::vector<node> nodes;
  std::vector<facet> facets;
  r = run(text, [&](stream& model, stream&) {
    model_line line;
    // These two reads pass over the split counts record, so that the node read starts at "0. 1.".
    read_model_line(model, line);
    read_model_line(model, line);
    real x, y, z;
    read_node_record(model, x, y, z);
    nodes.push_back({x.value(), y.value(), z.value()});
    std::array<int32_t, 3> storage{};
    facet_record f{0, 0, storage};
    // The first line holds four integers, but 3 corners need five, so the one-pass read does not
    // apply. The line is put back and the free-form read takes the missing 2 from the next line.
    read_facet_record(model, f, no_refusal);
    facets.push_back({f.vertex_count, f.surface_number, {storage.begin(), storage.end()}});
  });
  EXPECT_EQ(r.exit_status, 0) << r.error_output;
  EXPECT_EQ(nodes, (std::vector<node>{{0, 1, 0}}));
  EXPECT_EQ(facets, (std::vector<facet>{{3, 1, {1, 3, 2}}}));
}

TEST_F(SectionReaderTest, NoScratchFileIsEverUsed) {
  sys.files["GARBAGE.FIL"] = "SOMEONE'S DATA\r\n";
  model_seen seen;
  run_result r = run(file_of(TETRAHEDRON), [&](stream& model, stream& out) {
    read_like_modelfix(model, out, seen);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(sys.files["GARBAGE.FIL"], "SOMEONE'S DATA\r\n");
  // The three are the model, OUT.FTX and GARBAGE.FIL; a scratch file left behind would make a
  // fourth.
  EXPECT_EQ(sys.files.size(), 3u);

  // A model file of that name is read like any other, and its errors
  // name it.
  sys.files.erase("GARBAGE.FIL");
  // The counts line has two of the five values that version 3 needs, so the run stops there with
  // the name of the file it was given.
  const std::string garbage = file_of({"TITLE", "3", "1 2"});
  int32_t version = 0;
  model_counts counts;
  r = run(garbage, [&](stream& model, stream&) {
    find_title_line(model, nullptr, comment_rule::star_in_column_1);
    scratch_parse(model, next_record_line(model, nullptr, comment_rule::star_in_column_1), version);
    read_counts(model, next_record_line(model, nullptr, comment_rule::star_in_column_1), version,
                counts);
  }, "GARBAGE.FIL");
  EXPECT_EQ(version, 3);
  expect_io_stop(r, "F6501: READ(GARBAGE.FIL)");
  EXPECT_EQ(sys.files["GARBAGE.FIL"], garbage);
}

TEST_F(SectionReaderTest, FacetFormOfTheScratchParse) {
  struct row {
    std::string text;
    facet seen;  // vertices: the first five entries of the storage
  };
  // The zeros in the lists mark entries that were not written. A count of 0 or less reads no node
  // number, and in "2,,3 4" the null value leaves surface_number at its 0.
  const row rows[] = {
      {"3 1 1 3 2", {3, 1, {1, 3, 2, 0, 0}}},
      {"4 2 5 6 7 8 99 100", {4, 2, {5, 6, 7, 8, 0}}},  // values after the list ignored
      {"0 1 9 9 9", {0, 1, {0, 0, 0, 0, 0}}},
      {"-4 7", {-4, 7, {0, 0, 0, 0, 0}}},
      {"2,,3 4", {2, 0, {3, 4, 0, 0, 0}}},
  };
  for (const row& w : rows) {
    std::array<int32_t, 5> storage{};
    facet_record f{0, 0, storage};
    run_result r = run("", [&](stream& model, stream&) {
      scratch_parse(model, line_of(w.text), f, no_refusal);
    });
    SCOPED_TRACE(w.text);
    EXPECT_EQ(r.exit_status, 0) << r.error_output;
    EXPECT_EQ((facet{f.vertex_count, f.surface_number, {storage.begin(), storage.end()}}), w.seen);
  }
  std::array<int32_t, 5> storage{};
  facet_record f{0, 0, storage};
  run_result r = run("", [&](stream& model, stream&) {
    // Four node numbers are announced and three are given; the parse cannot go on to another line,
    // so it stops.
    scratch_parse(model, line_of("4 1 1 2 3"), f, no_refusal);
  });
  expect_io_stop(r, "F6501: READ(MODEL.FTX)");
  r = run("", [&](stream& model, stream&) {
    scratch_parse(model, line_of("3 1 1 2 3."), f, no_refusal);
  });
  expect_io_stop(r, "F6101: READ(MODEL.FTX)");
}

// The refusals of a vertex list beyond its storage: the vertex_count of
// the last one, and the model that refuse_closing_the_model closes.
int32_t refused_vertex_count = 0;
// Globals, because a vertex_list_overflow is a plain function pointer and can carry no state. The
// body must set this one before a read that may call refuse_closing_the_model.
stream* refusing_model = nullptr;

void refuse_closing_the_model(int32_t vertex_count) {
  refused_vertex_count = vertex_count;
  close_file(*refusing_model);
  stop_program("CAN'T HANDLE MORE THAN 3 NODES PER FACET.", 1);
}

void refuse(int32_t vertex_count) {
  refused_vertex_count = vertex_count;
  stop_program("REFUSED.", 1);
}

// A facet with more node numbers than the caller's storage: the caller is
// asked before any node number is read.
TEST_F(SectionReaderTest, VertexListBeyondItsStorage) {
  // The facet sees just the first three entries. The other three lie behind its list, so a write
  // past the end would show as a changed -7.
  std::array<int32_t, 6> storage{};
  storage.fill(-7);
  facet_record f{0, 0, std::span<int32_t>(storage).first(3)};
  refused_vertex_count = 0;
  run_result r = run(file_of({"4 1 1 2 3 4"}), [&](stream& model, stream&) {
    refusing_model = &model;
    read_facet_record(model, f, refuse_closing_the_model);
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.standard_output, "CAN'T HANDLE MORE THAN 3 NODES PER FACET.\r\n");
  EXPECT_EQ(refused_vertex_count, 4);
  // Both leading values are stored before the refusal, so they can be checked although the run
  // stopped. The untouched storage below shows that no node number was read.
  EXPECT_EQ(f.vertex_count, 4);
  EXPECT_EQ(f.surface_number, 1);
  EXPECT_EQ(storage, (std::array<int32_t, 6>{-7, -7, -7, -7, -7, -7}));

  r = run("", [&](stream& model, stream&) {
    // The same refusal by way of a scratch parse, which has its own source but shares the order of
    // steps: the count, the surface number, the question to the caller, then the node numbers.
    scratch_parse(model, line_of("5 2 1 2 3 4 5"), f, refuse);
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(refused_vertex_count, 5);
  EXPECT_EQ(storage, (std::array<int32_t, 6>{-7, -7, -7, -7, -7, -7}));

  // A refusal that returns: the node numbers that fit are kept, the others
  // dropped, and the next record is read in step.
  std::vector<facet> facets;
  // The first record goes on to a second line. Its 4 and 5 are read and dropped, not left unread,
  // so the next read starts at "3 1 7 8 9".
  r = run(file_of({"5 2 1 2", "3 4 5", "3 1 7 8 9"}), [&](stream& model, stream&) {
    for (int k = 0; k < 2; ++k) {
      read_facet_record(model, f, [](int32_t) {});
      facets.push_back({f.vertex_count, f.surface_number, {storage.begin(), storage.end()}});
    }
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(facets, (std::vector<facet>{{5, 2, {1, 2, 3, -7, -7, -7}},
                                        {3, 1, {7, 8, 9, -7, -7, -7}}}));
}

TEST_F(SectionReaderTest, NodeRecordsFromTheFile) {
  std::vector<node> nodes;
  // The third record takes 11 from one line, passes the blank line and takes 12 and 13 from the
  // next. Each read gives up the rest of its last line, so the 4 does not become the x of the
  // second node.
  run_result r = run(file_of({"", "  ", "1 2 3 4", "5 6 7 8 9 10", "11", "", "12,13"}),
                     [&](stream& model, stream&) {
                       real x, y, z;
                       for (int k = 0; k < 3; ++k) {
                         read_node_record(model, x, y, z);
                         nodes.push_back({x.value(), y.value(), z.value()});
                       }
                       // All lines are used up by now, so this fourth read is the one that stops
                       // the run.
                       read_node_record(model, x, y, z);
                     });
  // Blank lines passed over; values after z on a line are lost.
  EXPECT_EQ(nodes, (std::vector<node>{{1, 2, 3}, {5, 6, 7}, {11, 12, 13}}));
  expect_io_stop(r, "F6501: READ(MODEL.FTX)");

  // A node read has no comment rule: the "*" is taken for a value and stops the run with F6502,
  // where next_record_line would have skipped the line.
  r = run(file_of({"1 2 3", "*   COMMENT"}), [&](stream& model, stream&) {
    real x, y, z;
    read_node_record(model, x, y, z);
    read_node_record(model, x, y, z);
  });
  expect_io_stop(r, "F6502: READ(MODEL.FTX)");
}

TEST_F(SectionReaderTest, EndOfTheFileWhileLookingForARecord) {
  struct row {
    std::vector<std::string> lines;
    bool title;  // looking for the title line, or else for a record
  };
  // A search that finds nothing ends in the stop of the line read that meets the end of the file.
  // The rows go from an empty file to one with nothing but comments and blanks.
  const row rows[] = {
      {{}, true},
      {{"*   ONLY", "*"}, true},
      {{"", "*   X", "   "}, false},
      {{"*"}, false},
  };
  for (const row& w : rows) {
    run_result r = run(file_of(w.lines), [&](stream& model, stream& out) {
      if (w.title)
        find_title_line(model, &out, comment_rule::star_and_three_blanks);
      else
        next_record_line(model, &out, comment_rule::star_in_column_1);
    });
    expect_io_stop(r, "F6501: READ(MODEL.FTX)");
    // What was read is in the output.
    EXPECT_EQ(out(), copied(w.lines));
  }
}

TEST_F(SectionReaderTest, HeaderLinesAreCopiedAsEightyColumns) {
  const std::string long_title = std::string(85, 'T');
  const std::string long_comment = "*   " + std::string(100, 'C');
  // The part of a long line past column 80 is lost and is not given as a line of its own: after
  // the 85 characters of the title the next record is "\tX".
  run_result r = run(file_of({long_comment, long_title, "\tX"}), [&](stream& model, stream& out) {
    model_line title = find_title_line(model, &out, comment_rule::star_and_three_blanks);
    EXPECT_EQ(title.text(), std::string(80, 'T'));
    model_line record = next_record_line(model, &out, comment_rule::star_in_column_1);
    EXPECT_EQ(trimmed(record), "\tX");
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out(), copied({long_comment, long_title, "\tX"}));
}

TEST_F(SectionReaderTest, RemainingLinesAreCopiedWhole) {
  // Longer than a model line, to show that these lines are not cut to 80 columns as header lines
  // are.
  const std::string facet_120 = " " + std::string(119, '7');
  // The last line has no line end; a CR ends a line's data.
  const std::string text = "1 2 3\r\n" + facet_120 + "\r\n\r\n\t\r\n" + std::string(80, 'E') +
                           "\nAB\rCD\r\nLAST";
  // The node read is there to consume "1 2 3", so that the copy starts at the facet line.
  run_result r = run(text, [&](stream& model, stream& out) {
    real x, y, z;
    read_node_record(model, x, y, z);
    copy_remaining_lines(model, out);
  });
  EXPECT_EQ(r.exit_status, 0) << r.error_output;
  // The long line is added by hand because `copied` would cut it to 80. "CD" is missing since the
  // CR before it ended the data of that line, and "LAST" gains the line end it lacked.
  EXPECT_EQ(out(), facet_120 + "\r\n" + copied({"", "\t", std::string(80, 'E'), "AB", "LAST"}));

  // Nothing left: nothing copied, and no failure.
  r = run(file_of({"1 2 3"}), [&](stream& model, stream& out) {
    real x, y, z;
    read_node_record(model, x, y, z);
    // The first attempt to get a line already meets the end of the file, which here ends the loop
    // and not the program.
    copy_remaining_lines(model, out);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(out(), "");
}

}  // namespace
}  // namespace ftx
