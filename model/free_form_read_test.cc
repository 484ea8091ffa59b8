#include "model/free_form_read.h"

#include "model/free_form_write.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"

namespace ftx {
namespace {

struct read_failure {
  int number;
};

// Lines in memory; counts what a read does with them, and turns a read
// error into an exception.
class test_lines : public line_source {
 public:
  explicit test_lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  void begin_read() override { ++begins; }
  bool next_line(std::string_view* line) override {
    if (taken == lines_.size()) return false;
    *line = lines_[taken++];
    return true;
  }
  void end_read() override { ++ends; }
  void read_error(int number) override { throw read_failure{number}; }

  size_t taken = 0;
  int begins = 0;
  int ends = 0;

 private:
  std::vector<std::string> lines_;
};

// The error number of reading the lines into `targets`, 0 when none.
template <typename... Targets>
int read_error_of(std::vector<std::string> lines, Targets&... targets) {
  test_lines source(std::move(lines));
  try {
    free_form_read(source, targets...);
  } catch (const read_failure& failure) {
    EXPECT_EQ(source.begins, 1);
    EXPECT_EQ(source.ends, 0) << "a failed read does not end as a read";
    return failure.number;
  }
  EXPECT_EQ(source.begins, 1);
  EXPECT_EQ(source.ends, 1);
  return 0;
}

int32_t int_from(const std::string& line, int32_t start = 777) {
  int32_t target = start;
  test_lines source({line});
  free_form_read(source, target);
  return target;
}

// Three real targets holding 7, 8 and 9; after the read of `lines` a read of
// one more real must give 99, from the line after the last one used.
struct three_reals_case {
  std::vector<std::string> lines;
  float first, second, third;
};

void PrintTo(const three_reals_case& c, std::ostream* os) {
  for (const std::string& line : c.lines) *os << '[' << line << ']';
}

class three_reals : public ::testing::TestWithParam<three_reals_case> {};

TEST_P(three_reals, ServesTargetsAndLeavesTheNextLine) {
  const three_reals_case& c = GetParam();
  std::vector<std::string> lines = c.lines;
  lines.push_back("99");
  test_lines source(lines);
  real a = 7.0f, b = 8.0f, d = 9.0f;
  free_form_read(source, a, b, d);
  EXPECT_EQ(a.value(), c.first);
  EXPECT_EQ(b.value(), c.second);
  EXPECT_EQ(d.value(), c.third);
  EXPECT_EQ(source.taken, c.lines.size()) << "lines used";
  real next = 0.0f;
  free_form_read(source, next);
  EXPECT_EQ(next.value(), 99.0f);
  EXPECT_EQ(source.begins, 2);
  EXPECT_EQ(source.ends, 2);
}

INSTANTIATE_TEST_SUITE_P(
    ReadExamples, three_reals,
    ::testing::Values(three_reals_case{{"1 2 3"}, 1, 2, 3},
                      three_reals_case{{"1,2,3,4"}, 1, 2, 3},
                      three_reals_case{{"1 , , 3"}, 1, 8, 3},
                      three_reals_case{{",2", "3"}, 7, 2, 3},
                      three_reals_case{{"2*5 6"}, 5, 5, 6},
                      three_reals_case{{"3*"}, 7, 8, 9},
                      three_reals_case{{"1/ 5"}, 1, 8, 9},
                      three_reals_case{{"", "1", "2 3"}, 1, 2, 3},
                      three_reals_case{{"1.5+3 0.5E1 -2"}, 1500, 5, -2}));

INSTANTIATE_TEST_SUITE_P(
    Separators, three_reals,
    ::testing::Values(three_reals_case{{"1\t2\t\t3"}, 1, 2, 3},
                      three_reals_case{{"  ", "", "\t1", "2", "3 4"}, 1, 2, 3},
                      three_reals_case{{"1,,2"}, 1, 8, 2},
                      three_reals_case{{"1, ,2"}, 1, 8, 2},
                      three_reals_case{{"1 ,2 ,3"}, 1, 2, 3},
                      three_reals_case{{"1 ,,3"}, 1, 8, 3},
                      // A line end is a blank: a comma after it belongs to it.
                      three_reals_case{{"1", ",2,", "3"}, 1, 2, 3},
                      three_reals_case{{"1,", ",3"}, 1, 8, 3},
                      three_reals_case{{", , ,"}, 7, 8, 9},
                      three_reals_case{{"/"}, 7, 8, 9},
                      three_reals_case{{"1,/ 2"}, 1, 8, 9},
                      three_reals_case{{"1 2/"}, 1, 2, 9},
                      three_reals_case{{"1", "/"}, 1, 8, 9}));

INSTANTIATE_TEST_SUITE_P(
    Repeats, three_reals,
    ::testing::Values(three_reals_case{{"3*1.5"}, 1.5, 1.5, 1.5},
                      three_reals_case{{"2*5/"}, 5, 5, 9},
                      three_reals_case{{"2*/ 4"}, 7, 8, 9},
                      three_reals_case{{"2*,3"}, 7, 8, 3},
                      three_reals_case{{"2* ,3"}, 7, 8, 3},
                      three_reals_case{{"1*2", "2*3"}, 2, 3, 3},
                      // Directly after the asterisk a line end ends a null
                      // value; it is not passed over.
                      three_reals_case{{"2*", "4"}, 7, 8, 4},
                      three_reals_case{{"+2*4 1"}, 4, 4, 1},
                      three_reals_case{{"#2*4 1"}, 4, 4, 1},
                      three_reals_case{{"4*1"}, 1, 1, 1}));

// Quoted texts only give null values to numeric targets when they are empty,
// but they must be passed over correctly.
INSTANTIATE_TEST_SUITE_P(
    EmptyQuotedTexts, three_reals,
    ::testing::Values(three_reals_case{{"1 '' 3"}, 1, 8, 3},
                      three_reals_case{{"'',2,3"}, 7, 2, 3},
                      // Across a line end a text goes on with the second
                      // character of the next line.
                      three_reals_case{{"1 '", "x' 3"}, 1, 8, 3},
                      three_reals_case{{"1 '", "'' 3"}, 1, 8, 3},
                      three_reals_case{{"1 '", "", "x' 3"}, 1, 8, 3},
                      // The character after the closing apostrophe is the
                      // separator, whatever it is.
                      three_reals_case{{"1 ''x3 4"}, 1, 8, 3},
                      three_reals_case{{"1 ''/ 3"}, 1, 8, 9},
                      three_reals_case{{"1 ''", ",3"}, 1, 8, 3},
                      three_reals_case{{"2*'' 3"}, 7, 8, 3}));

TEST(FreeFormRead, ReadsTargetByTargetOverLines) {
  // A facet record of five node numbers, continued on a second line.
  test_lines source({"          5           1           1           2           3           4",
                     "           5", "3 1 7 8 9"});
  int32_t vertices[8] = {};
  for (int record = 0; record < 2; ++record) {
    free_form_reader reader(source);
    int32_t count = 0, surface = 0;
    reader.read(count);
    reader.read(surface);
    for (int i = 0; i < count; ++i) reader.read(vertices[i]);
    reader.finish();
    EXPECT_EQ(surface, 1);
    if (record == 0) {
      EXPECT_EQ(count, 5);
      EXPECT_EQ(source.taken, 2u);
      EXPECT_EQ(vertices[4], 5);
    } else {
      EXPECT_EQ(count, 3);
      EXPECT_EQ(vertices[2], 9);
    }
  }
  EXPECT_EQ(source.begins, 2);
  EXPECT_EQ(source.ends, 2);
}

TEST(FreeFormRead, SlashEndsTheReadAndLeavesTheNextLine) {
  test_lines source({"5/", "6"});
  int32_t first = 0, second = 0;
  free_form_read(source, first);
  free_form_read(source, second);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
}

TEST(FreeFormRead, RepeatEndsWithTheRead) {
  test_lines source({"3*4", "5"});
  int32_t a = 0, b = 0;
  free_form_read(source, a);
  free_form_read(source, b);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
}

TEST(FreeFormRead, MixedTargetsShareARepeatedValue) {
  test_lines source({"2*20"});
  int32_t count = 0;
  real length = 0.0f;
  free_form_read(source, count, length);
  EXPECT_EQ(count, 20);
  EXPECT_EQ(length.value(), 20.0f);
}

TEST(FreeFormRead, ReadWithoutTargetsUsesOneLine) {
  test_lines source({"1 2", "3"});
  free_form_read(source);
  EXPECT_EQ(source.taken, 1u);
  EXPECT_EQ(read_error_of({}), 6501);
}

struct integer_case {
  const char* text;
  int32_t value;
  int error;
};

TEST(FreeFormRead, IntegerValues) {
  const integer_case cases[] = {
      {"0", 0, 0},
      {"-0", 0, 0},
      {"+17", 17, 0},
      {"0000000000000000000012", 12, 0},
      {"2147483647", INT32_MAX, 0},
      {"-2147483647", -INT32_MAX, 0},
      {"+", 0, 0},
      {"-", 0, 0},
      {"#FF", 255, 0},
      {"#ff", 255, 0},
      {"0#10", 16, 0},
      {"2#101", 5, 0},
      {"-2#101", -5, 0},
      {"36#Zz", 35 * 36 + 35, 0},
      {"8#17777777777", INT32_MAX, 0},
      {"16#FFFFFFFF", -1, 0},
      {"16#80000000", INT32_MIN, 0},
      {"-16#FFFFFFFF", 1, 0},
      {"-16#80000000", INT32_MIN, 0},
      {"10#2147483647", INT32_MAX, 0},
      {"1.5", 0, 6101},
      {"1.", 0, 6101},
      {"1E5", 0, 6101},
      {"12A", 0, 6101},
      {"+-1", 0, 6101},
      {"1-", 0, 6101},
      {"\x01", 0, 6101},
      {"2147483648", 0, 6100},
      {"-2147483648", 0, 6100},
      {"99999999999999999999", 0, 6100},
      {"37#1", 0, 6303},
      {"1#1", 0, 6303},
      {"99999999999#1", 0, 6303},
      {"1A#1", 0, 6101},
      {"16#1#2", 0, 6302},
      {"10#5#3", 0, 6302},
      {"2#102", 0, 6101},
      {"16#G", 0, 6101},
      {"16#1.0", 0, 6101},
      {"16#100000000", 0, 6100},
      {"2#111111111111111111111111111111111", 0, 6100},
      {"10#2147483648", 0, 6100},
  };
  for (const integer_case& c : cases) {
    int32_t target = 777;
    EXPECT_EQ(read_error_of({c.text}, target), c.error) << c.text;
    if (c.error == 0) {
      EXPECT_EQ(target, c.value) << c.text;
    }
  }
}

TEST(FreeFormRead, RealValuesThroughTheReader) {
  // The conversion itself is tested with parse_real; here the reader hands
  // the value's text over whole and stores the result.
  real a = 1.0f, b = 1.0f, c = 1.0f;
  EXPECT_EQ(read_error_of({"1.5D3 -0.0 1E-50"}, a, b, c), 0);
  EXPECT_EQ(a.value(), 1500.0f);
  EXPECT_EQ(b.value(), 0.0f);
  EXPECT_FALSE(std::signbit(b.value()));
  EXPECT_EQ(c.value(), 0.0f);
  EXPECT_EQ(read_error_of({"3.4028235E+38"}, a), 6104);
  EXPECT_EQ(read_error_of({"1.2.3"}, a), 6103);
  EXPECT_EQ(read_error_of({"..5"}, a), 6102);
  EXPECT_EQ(read_error_of({std::string(101, '1')}, a), 6103);
}

struct error_case {
  std::vector<std::string> lines;
  int error;
};

TEST(FreeFormRead, ErrorsOfIntegerTargets) {
  const error_case cases[] = {
      {{}, 6501},
      {{"1 2"}, 6501},
      {{"", "  "}, 6501},
      {{"2*"}, 6501},
      {{"1,2,"}, 6501},
      {{"'ABC"}, 6501},
      {{"1 2 'A", "BC"}, 6501},
      {{"1 2 '", ""}, 6501},
      {{"(1,2"}, 6501},
      {{"0*5"}, 6502},
      {{"-1*5"}, 6502},
      {{"*5"}, 6502},
      {{"+*5"}, 6502},
      {{"* COMMENT LINE"}, 6502},
      {{"1 2", "*"}, 6502},
      {{"2*3*4"}, 6503},
      {{"1*3*4"}, 6503},
      {{"2**"}, 6503},
      {{"1.5*2"}, 6101},
      {{"X*2"}, 6101},
      {{"2147483648*2"}, 6100},
      {{"65535*2"}, 0},
      {{"65536*2"}, 6100},
      {{"'A'"}, 6504},
      {{"''''"}, 6504},
      {{"'A,B/C D'"}, 6504},
      {{"1 'AB", "XCD' 3"}, 6504},
      {{"(1,2)"}, 6504},
      {{"()"}, 6504},
      {{"1 (1,", "2) 3"}, 6504},
      {{"2*'A'"}, 6504},
      {{"2*(1)"}, 6504},
      {{"1 2 3 'A'"}, 0},
  };
  for (const error_case& c : cases) {
    int32_t a = 0, b = 0, d = 0;
    EXPECT_EQ(read_error_of(c.lines, a, b, d), c.error)
        << (c.lines.empty() ? "(no lines)" : c.lines[0]);
  }
}

TEST(FreeFormRead, ErrorsOfRealTargets) {
  const error_case cases[] = {
      {{}, 6501},
      {{"1.5"}, 6501},
      {{"0*1.5"}, 6502},
      {{"2*3*1.5"}, 6503},
      {{"1.5*2"}, 6101},
      {{"'1.5'"}, 6504},
      {{"(1.5,2.5)"}, 6504},
      {{"1.5E"}, 6103},
      {{"#FF"}, 6103},
  };
  for (const error_case& c : cases) {
    real a = 0.0f, b = 0.0f;
    EXPECT_EQ(read_error_of(c.lines, a, b), c.error)
        << (c.lines.empty() ? "(no lines)" : c.lines[0]);
  }
}

TEST(FreeFormRead, ValuesLongerThanTheStore) {
  const std::string longest = std::string(MAX_VALUE_LENGTH - 1, '0') + "7";
  const std::string too_long = std::string(MAX_VALUE_LENGTH, '0') + "7";
  int32_t number = 0;
  real value = 0.0f;
  EXPECT_EQ(read_error_of({longest}, number), 0);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(read_error_of({"2*" + longest}, number), 0);
  EXPECT_EQ(read_error_of({too_long}, number), 6101);
  EXPECT_EQ(read_error_of({too_long}, value), 6103);
  EXPECT_EQ(read_error_of({"2*" + too_long}, number), 6101);
  EXPECT_EQ(read_error_of({"2*" + too_long}, value), 6103);
  // A repeat count that does not fit gives the count's error.
  EXPECT_EQ(read_error_of({too_long + "*5"}, value), 6101);
  EXPECT_EQ(read_error_of({"2*" + too_long + "*5"}, value), 6503);
  // A quoted text has no length limit.
  EXPECT_EQ(read_error_of({"'" + std::string(1000, 'A') + "' 3", "4"}, number),
            6504);
}

TEST(FreeFormRead, IntegersRoundTripAsDecimal) {
  std::mt19937 random(12345);
  std::vector<int32_t> values = {0, 1, -1, INT32_MAX, -INT32_MAX, 10, -100};
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<int32_t>(random()));
  for (int32_t value : values) {
    if (value == INT32_MIN) continue;
    char text[16];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string decimal(text, end);
    int32_t first = int_from(decimal);
    ASSERT_EQ(first, value) << decimal;
    end = std::to_chars(text, text + sizeof text, first).ptr;
    ASSERT_EQ(int_from(std::string(text, end)), first);
  }
  // Every value read in radix form that reads back as decimal reads back the
  // same; -2147483648 is the one integer whose decimal text cannot be read.
  for (const char* radix_text : {"#7FFFFFFF", "16#FFFFFFFF", "-#7FFFFFFF", "2#1010"}) {
    int32_t value = int_from(radix_text);
    char text[16];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    EXPECT_EQ(int_from(std::string(text, end)), value) << radix_text;
  }
  int32_t lowest = int_from("16#80000000");
  EXPECT_EQ(lowest, INT32_MIN);
  EXPECT_EQ(read_error_of({"-2147483648"}, lowest), 6100);
}

// Plain values, read where they stand, against the same values behind a
// repeat count of 1, which the scanner takes character by character: the
// same value or the same error, and the next read from the same place.
struct plain_outcome {
  uint32_t bits = 0;
  int error = 0;
  bool operator==(const plain_outcome&) const = default;
};

template <typename Target>
plain_outcome read_plain(const std::string& line) {
  test_lines source({line, "99"});
  Target target{};
  plain_outcome result;
  try {
    free_form_read(source, target);
  } catch (const read_failure& failure) {
    return {0, failure.number};
  }
  if constexpr (std::is_same_v<Target, real>) {
    float f = target.value();
    std::memcpy(&result.bits, &f, sizeof f);
  } else {
    result.bits = static_cast<uint32_t>(target);
  }
  Target next{};
  free_form_read(source, next);
  EXPECT_EQ(static_cast<extended>(next), 99) << "after [" << line << "]";
  return result;
}

void expect_plain_as_scanned(const std::string& text) {
  const std::string befores[] = {"", "   ", "\t", std::string(17, ' ')};
  const std::string afters[] = {"", " 5", "\t5"};
  for (const std::string& before : befores) {
    for (const std::string& after : afters) {
      std::string plain = before + text + after;
      std::string counted = before + "1*" + text + after;
      EXPECT_EQ(read_plain<int32_t>(plain), read_plain<int32_t>(counted)) << "[" << plain << "]";
      EXPECT_EQ(read_plain<real>(plain), read_plain<real>(counted)) << "[" << plain << "]";
    }
  }
}

TEST(FreeFormRead, PlainValuesReadAsTheScannerReadsThem) {
  const char* const texts[] = {
      // Integers: ten digits and the limits, signs, leading zeros.
      "7", "-7", "+7", "2147483647", "-2147483647", "2147483648", "9999999999", "0000000012",
      "00000000012", "-", "+", "--1", "1-",
      // Reals as they are written, and their neighbours.
      "-4.999294", "1.234567E-05", "0.000000E+00", "-0.000000E+00", "1234567.000000",
      "-9999999.000000", "3.402823E+38", "1.401298E-45", "3.4028234E+38", "3.4028235E+38",
      "1E39", "1E-50", "1E-999", "1E0001", "1.5D3", "1.5d-3", "1.5e+3", "2-1", "1.5+3", "5.",
      ".5", "-.5", ".", "-.", "1.5E", "1.5E+", "1.5+", "1.2.3", "..5", "1.5x", "1x", "E5",
      // Fifteen characters and more, fifteen digits and more.
      "123456789012345", "1234567890123456", "12345678.9012345", "0.1234567890123456789",
      "9007199254740993", "-1.23456789012E+5", "1.00000000000000000001",
      "123456789012345678", "1234567890123456789",
      // The E layout that the programs write, and texts just beside it.
      "2.673797E-02", "-8.660254E-01", "+1.000000e+00", "9.999999E+99", "1.000000E-99",
      "3.402824E+38", "1.000000D+00", "1.000000E+0", "1.000000E+000", "1.0000000E+00",
      "12.000000E+00", "1.00000E+00", "1.000000E++0", "1.000000E0+0", "1.0000000+00"};
  for (const char* text : texts) expect_plain_as_scanned(text);
  // Random texts of that layout.
  std::mt19937 digits(7);
  for (int i = 0; i < 2000; ++i) {
    std::string text = "-d.ddddddE-dd";
    for (char& c : text)
      if (c == 'd') c = char('0' + digits() % 10);
    if (digits() % 2) text[10] = '+';
    expect_plain_as_scanned(digits() % 2 ? text : text.substr(1));
  }
  // Values that end their line where sixteen characters cannot be read.
  for (const char* line : {"7", "-1.5", "12345678", "1.234567E-05", "-4.999294"}) {
    EXPECT_EQ(read_plain<real>(line), read_plain<real>(std::string("1*") + line)) << line;
  }
  // Random texts of the characters of numbers.
  std::mt19937 random(99);
  const char alphabet[] = "0123456789999.+-eEdD \t";
  for (int i = 0; i < 3000; ++i) {
    std::string text(1 + random() % 20, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    if (text[0] == ' ' || text[0] == '\t') text[0] = '1';
    expect_plain_as_scanned(text);
  }
}

TEST(FreeFormRead, PlainValuesOverLinesAndFields) {
  // A node record and a facet record as they are written, values ending the
  // line, and a value after more blanks than one look takes.
  test_lines source({"      -1.000000    0.000000E+00   4.999294",
                     "          5           1           1           2           3           4",
                     "           5", std::string(40, ' ') + "12\t" + std::string(20, '\t') + "-3"});
  real x, y, z;
  free_form_read(source, x, y, z);
  EXPECT_EQ(x.value(), -1.0f);
  EXPECT_EQ(y.value(), 0.0f);
  EXPECT_EQ(z.value(), 4.999294f);
  int32_t vertices[7] = {};
  free_form_read(source, vertices[0], vertices[1], vertices[2], vertices[3], vertices[4],
                 vertices[5], vertices[6]);
  EXPECT_EQ(vertices[0], 5);
  EXPECT_EQ(vertices[5], 4);
  EXPECT_EQ(vertices[6], 5);
  int32_t a = 0, b = 0;
  free_form_read(source, a, b);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(source.taken, 4u);
}

// single_line_source, in a run: its errors are I/O error stops of a READ of
// the file the line came from.
int32_t line_values[3];

void read_three_from_line() {
  single_line_source line("4 2,1", "GARBAGE.FIL");
  free_form_read(line, line_values[0], line_values[1], line_values[2]);
}

void read_four_from_line() {
  single_line_source line("4 2,1", "GARBAGE.FIL");
  int32_t fourth = 0;
  free_form_read(line, line_values[0], line_values[1], line_values[2], fourth);
}

// A line of three reals as the programs write them gives, in one pass,
// the values of a read of three real targets; any other line is left to
// the read.
TEST(WrittenReals, GiveWhatTheReadGives) {
  std::mt19937 random(11);
  auto field = [&] {
    std::string f;
    if (random() % 2) {
      f = "   -d.ddddddE-dd";
      if (random() % 2) f[13] = '+';
      // Exponents mostly below 20, some beyond the exact conversion.
      if (random() % 5) f[14] = char('0' + random() % 2);
    } else {
      // The fixed layout, one to seven digits before the point.
      size_t whole = 1 + random() % 7;
      f = std::string(8 - whole, ' ') + "-" + std::string(whole, 'd') + ".dddddd";
    }
    for (char& c : f)
      if (c == 'd') c = char('0' + random() % 10);
    if (random() % 2) f[f.find_first_not_of(' ')] = ' ';
    return f;
  };
  std::vector<std::string> lines = {
      "    2.673797E-02    0.000000E+00    3.574595E-05",
      "   -0.000000E+00   -1.000000E+00   -9.999999E+99",
      "    3.402823E+38    3.402824E+38    1.401298E-45",
      // Beside the layout: a plus sign, a D, fields of other widths, and
      // values the read refuses.
      "   +2.673797E-02    0.000000E+00    3.574595E-05",
      "    2.673797D-02    0.000000E+00    3.574595E-05",
      "   2.673797E-02     0.000000E+00    3.574595E-05",
      "    2.673797E-02    0.000000E+00    3.574595E-5 ",
      "    2.673797E-02    0.000000E+00    3.574595E-055",
      "    2.673797E-02    0.0000x0E+00    3.574595E-05",
      "    2.673797E-02    0.000000E+00,   3.574595E-05",
      "    2.673797E-02        1.16003     3.574595E-05",
      "    2.673797E-02       1.1600321    3.574595E-05",
      "    2.673797E-02       -.1160032    3.574595E-05",
      "    2.673797E-02 12345678.000000    3.574595E-05",
      "    2.673797E-02 +1234567.000000    3.574595E-05",
      // In the layout too: a tab among the blanks, a lower-case e.
      "\t   2.673797E-02    0.000000E+00    3.574595E-05",
      "    2.673797e-02    0.000000E+00    3.574595E-05",
  };
  for (int i = 0; i < 3000; ++i) lines.push_back(field() + field() + field());
  int taken = 0;
  for (const std::string& line : lines) {
    real read[3];
    test_lines source({line});
    int error = 0;
    try {
      free_form_read(source, read[0], read[1], read[2]);
    } catch (const read_failure& failure) {
      error = failure.number;
    }
    float values[3] = {7, 7, 7};
    if (!read_written_reals(line, values)) {
      EXPECT_EQ(values[0], 7.0f) << line;
      continue;
    }
    ++taken;
    EXPECT_EQ(error, 0) << line;
    for (int k = 0; k < 3; ++k) {
      uint32_t given, expected;
      std::memcpy(&given, &values[k], 4);
      float r = read[k].value();
      std::memcpy(&expected, &r, 4);
      EXPECT_EQ(given, expected) << line << " value " << k;
    }
  }
  EXPECT_GT(taken, 1000);
  float values[3];
  EXPECT_TRUE(read_written_reals(lines[0], values));
  EXPECT_FALSE(read_written_reals(lines[1], values));  // 9.999999E+99 is left to the read
  for (size_t k = 3; k < 15; ++k) EXPECT_FALSE(read_written_reals(lines[k], values)) << lines[k];
  for (size_t k = 15; k < 17; ++k) EXPECT_TRUE(read_written_reals(lines[k], values)) << lines[k];
}

// The record a write gives for three reals, as a line.
class one_record : public record_sink {
 public:
  void write_record(std::string_view record) override { text.assign(record); }
  std::string text;
};

std::string written_record(float x, float y, float z) {
  one_record sink;
  free_form_write(sink, {real::exactly(x), real::exactly(y), real::exactly(z)});
  return sink.text;
}

// A line that is the record of its own values, as read_written_reals says
// it is, is to the character what a write of those values gives; and the
// records that writes give are mostly found to be so.
TEST(WrittenReals, KnowTheRecordsWrittenAsTheyAreRead) {
  std::mt19937 random(3);
  auto any_float = [&] {
    switch (random() % 4) {
      case 0: {  // every pattern of a finite float
        uint32_t bits = random();
        float f = std::bit_cast<float>(bits);
        return std::isfinite(f) ? f : 1.5f;
      }
      case 1:  // near powers of ten
        return float(std::pow(10.0, int(random() % 76) - 37)) *
               (1.0f + float(int(random() % 9) - 4) * 1e-7f);
      case 2:  // near powers of two
        return std::ldexp(1.0f + float(int(random() % 9) - 4) * 1.2e-7f, int(random() % 250) - 124);
      default:  // the sizes of models
        return float(int(random() % 2000001) - 1000000) / 997.0f;
    }
  };
  int as_written_count = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line = written_record(any_float(), any_float(), any_float());
    float values[3];
    bool as_written = false;
    if (!read_written_reals(line, values, &as_written)) continue;
    if (!as_written) continue;
    ++as_written_count;
    EXPECT_EQ(written_record(values[0], values[1], values[2]), line);
  }
  EXPECT_GT(as_written_count, 3000);

  // Texts of the layouts that no write gave, and their neighbours.
  auto field = [&] {
    std::string f;
    if (random() % 2) {
      f = "   -d.ddddddE-dd";
      if (random() % 2) f[13] = '+';
      f[14] = char('0' + random() % 4);
    } else {
      size_t whole = 1 + random() % 7;
      f = std::string(8 - whole, ' ') + "-" + std::string(whole, 'd') + ".dddddd";
    }
    for (char& c : f)
      if (c == 'd') c = char('0' + (random() % 3 ? random() % 10 : 0));
    if (random() % 2) f[f.find_first_not_of(' ')] = ' ';
    return f;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string line = field() + field() + field();
    float values[3];
    bool as_written = false;
    if (read_written_reals(line, values, &as_written) && as_written) {
      EXPECT_EQ(written_record(values[0], values[1], values[2]), line);
    }
  }
  float values[3];
  bool as_written = true;
  const char* const not_as_written[] = {
      "   -0.000000E+00    1.000000E-01    2.000000E-01",  // a zero with a sign
      "    5.000000E+00    1.000000E-01    2.000000E-01",  // E where the fixed layout goes
      "    0.500000E+00    1.500000E-01    2.000000E-01",  // a first digit 0
      "       12.345678    1.500000E-01    2.000000E-01",  // an eighth digit
      "    1.000000E-05    1.500000E-01    2.000000E-01",  // a power of ten
  };
  for (const char* line : not_as_written) {
    EXPECT_TRUE(read_written_reals(line, values, &as_written)) << line;
    EXPECT_FALSE(as_written) << line;
  }
  EXPECT_TRUE(read_written_reals("    2.673797E-02    0.000000E+00        1.160032", values,
                                 &as_written));
  EXPECT_TRUE(as_written);
}

// A line is found as written only when its bytes are the record that a
// write of the values read gives; a lower-case e or a tab among the blanks
// is read the same, but is not that record.
TEST(WrittenReals, AsWrittenOnlyForTheWritersOwnBytes) {
  struct written_case {
    const char* line;
    bool as_written;
  };
  const written_case cases[] = {
      {"    5.000000E-01    0.000000E+00    0.000000E+00", true},
      {"    5.000000e-01    0.000000E+00    0.000000E+00", false},
      {"    5.000000E-01    0.000000E+00    0.000000e+00", false},
      {"\t\t\t 0.000000E+00    2.500000E-01    0.000000E+00", false},
      {"    2.500000E-01\t   0.000000E+00    0.000000E+00", false},
      {"   -2.500000E-01    0.000000E+00  \t 0.000000E+00", false},
      {"    2.673797E-02    0.000000E+00        1.160032", true},
      {"    2.673797E-02    0.000000E+00\t       1.160032", false},
      {"    2.673797E-02    0.000000E+00    \t   1.160032", false},
      {"    2.673797E-02    0.000000E+00   \t   -1.160032", false},
      {"    2.673797E-02    0.000000E+00       -1.160032", true},
  };
  for (const written_case& c : cases) {
    float values[3];
    bool as_written = !c.as_written;
    ASSERT_TRUE(read_written_reals(c.line, values, &as_written)) << c.line;
    EXPECT_EQ(as_written, c.as_written) << c.line;
    if (as_written) {
      EXPECT_EQ(written_record(values[0], values[1], values[2]), c.line);
    }
  }

  // Records as written, with a few characters changed to those that a read
  // of the layout takes or nearly takes.
  std::mt19937 random(11);
  const char changes[] = " \t\t\teEdD+-.0123456789";
  int read_count = 0, as_written_count = 0;
  for (int i = 0; i < 30000; ++i) {
    auto any = [&] {
      float f = std::bit_cast<float>(uint32_t(random()));
      return random() % 2 && std::isfinite(f) ? f
                                              : float(int(random() % 20001) - 10000) / 37.0f;
    };
    std::string line = written_record(any(), any(), any());
    for (int n = 1 + int(random() % 3); n > 0; --n)
      line[random() % line.size()] = changes[random() % (sizeof changes - 1)];
    float values[3];
    bool as_written = false;
    if (!read_written_reals(line, values, &as_written)) continue;
    ++read_count;
    if (!as_written) continue;
    ++as_written_count;
    EXPECT_EQ(written_record(values[0], values[1], values[2]), line);
  }
  EXPECT_GT(read_count, 2000);
  EXPECT_GT(as_written_count, 1000);
}

// A line of plain integers gives, in one pass, the values that a read of
// integer targets takes from it; any other line is left to the read.
TEST(PlainIntegers, GiveWhatTheReadGives) {
  std::mt19937 random(5);
  const char* const separators[] = {" ", "  ", "\t", "       ", " \t "};
  const char* const others[] = {",", "/", "*", "x", "+", "-", "1-2", "1234567890", "2*3"};
  std::vector<std::string> lines = {"4 2       34972       34973       34977       34976",
                                    "           4           1         801         802",
                                    " -7 +8 999999999 -999999999 0 -0", "", "   ", "5"};
  for (int i = 0; i < 4000; ++i) {
    std::string line = random() % 2 ? " " : "";
    int values = 1 + int(random() % 9);
    for (int v = 0; v < values; ++v) {
      if (v) line += separators[random() % 5];
      if (random() % 40 == 0) {
        line += others[random() % 9];
        continue;
      }
      int sign = int(random() % 6);
      if (sign == 0) line += '-';
      if (sign == 1) line += '+';
      int digits = 1 + int(random() % 9);
      for (int d = 0; d < digits; ++d) line += char('0' + random() % 10);
    }
    if (random() % 4 == 0) line += separators[random() % 5];
    lines.push_back(line);
  }
  int taken = 0;
  for (const std::string& line : lines) {
    int32_t values[16];
    int count = read_plain_integers(line, values, 16);
    if (count < 0) continue;
    ++taken;
    std::vector<int32_t> read(size_t(count), 77);
    test_lines source({line});
    free_form_reader reader(source);
    for (int32_t& target : read) reader.read(target);
    reader.finish();
    EXPECT_EQ(source.taken, 1u) << line;
    for (int k = 0; k < std::min(count, 16); ++k) EXPECT_EQ(values[k], read[size_t(k)]) << line;
  }
  EXPECT_GT(taken, 2000);
  int32_t values[16];
  EXPECT_EQ(read_plain_integers(lines[0], values, 16), 6);
  EXPECT_EQ(read_plain_integers(lines[2], values, 16), 6);
  EXPECT_EQ(read_plain_integers("   ", values, 16), 0);
  const std::string too_long(64, '1');
  for (const char* line : {"1,2", "1 /", "3*4", "1 - 2", "1 +", "12345678901", "1 2x",
                           "1234567890", too_long.c_str()})
    EXPECT_EQ(read_plain_integers(line, values, 16), -1) << line;
}

TEST(SingleLineSource, ReadsItsLineAsAWholeInput) {
  testing::memory_platform sys;
  testing::run_result result = testing::run_in_memory(sys, read_three_from_line);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(line_values[0], 4);
  EXPECT_EQ(line_values[1], 2);
  EXPECT_EQ(line_values[2], 1);

  testing::memory_platform short_sys;
  result = testing::run_in_memory(short_sys, read_four_from_line);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.error_output.find("run-time error F6501: READ(GARBAGE.FIL)"),
            std::string::npos)
      << result.error_output;
}

}  // namespace
}  // namespace ftx
