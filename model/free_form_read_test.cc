/*
 * Feeds lines of text to free-form reads and checks the values stored, the error numbers raised
 * and the lines used. The source counts the reads begun and ended and the lines taken, and an
 * input error leaves the read as an exception that carries its number. Tables of cases cover
 * separators, repeat counts and quoted texts first, then the forms and limits of integers and
 * reals. The last tests read the same texts with and without a repeat count and demand the same
 * outcome, also for random texts from fixed seeds, so a failure can be repeated.
 */
#include "model/free_form_read.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "model/test_lines.h"

namespace ftx {
namespace {

// The error number of reading the lines into `targets`, 0 when none.
template <typename... Targets>
int read_error_of(std::vector<std::string> lines, Targets&... targets) {
  test_lines source(std::move(lines));
  try {
    free_form_read(source, targets...);
  } catch (const read_failure& failure) {
    // The reader's constructor begins the read, so even a read that fails on its first value, or
    // finds no line at all, has begun once.
    EXPECT_EQ(source.begins, 1);
    EXPECT_EQ(source.ends, 0) << "a failed read does not end as a read";
    return failure.number;
  }
  EXPECT_EQ(source.begins, 1);
  EXPECT_EQ(source.ends, 1);
  return 0;
}

// Reads one integer from one line. The odd start value shows up in the result if the read leaves
// its target unchanged. A read failure is not caught here and fails the calling test.
int32_t int_from(const std::string& line, int32_t start = 777) {
  int32_t target = start;
  test_lines source({line});
  free_form_read(source, target);
  return target;
}

// Three real targets holding 7, 8 and 9; after the read of `lines` a read of
// one more real must give 99, from the line after the last one used.
struct three_reals_case {
  // Exactly the lines the read must use: the test compares their number with the lines taken, so a
  // line that is left over belongs in no case.
  std::vector<std::string> lines;
  // The expected values; 7, 8 or 9 in its own place means that the target got a null value or was
  // not reached before a slash.
  float first, second, third;
  // Becomes part of the test's name, so it must be unique within its suite and made of letters and
  // digits.
  const char* name;
};

std::string case_name(const ::testing::TestParamInfo<three_reals_case>& info) {
  return info.param.name;
}

// Found by GoogleTest through the namespace of the type; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const three_reals_case& c, std::ostream* os) { *os << c.name; }

class ThreeRealsTest : public ::testing::TestWithParam<three_reals_case> {};

TEST_P(ThreeRealsTest, ServesTargetsAndLeavesTheNextLine) {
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

// In "1 , , 3" the blank after 1 becomes the separator, so the first comma only joins it. The
// second comma then follows a comma and ends a null value, which leaves 8 in place. In ",2" the
// reader starts as if a comma had gone before, so the leading comma gives the first target a null
// value.
INSTANTIATE_TEST_SUITE_P(
    ReadExamples, ThreeRealsTest,
    ::testing::Values(three_reals_case{{"1 2 3"}, 1, 2, 3, "BlankSeparated"},
                      three_reals_case{{"1,2,3,4"}, 1, 2, 3, "CommaSeparatedOneLeft"},
                      three_reals_case{{"1 , , 3"}, 1, 8, 3, "NullBetweenCommas"},
                      three_reals_case{{",2", "3"}, 7, 2, 3, "LeadingComma"},
                      three_reals_case{{"2*5 6"}, 5, 5, 6, "RepeatThenValue"},
                      three_reals_case{{"3*"}, 7, 8, 9, "RepeatedNulls"},
                      three_reals_case{{"1/ 5"}, 1, 8, 9, "SlashAfterFirst"},
                      three_reals_case{{"", "1", "2 3"}, 1, 2, 3, "OverThreeLines"},
                      three_reals_case{{"1.5+3 0.5E1 -2"}, 1500, 5, -2, "ExponentForms"}),
    case_name);

// Passing over a line end does not change the remembered separator. In "1," and ",3" the comma
// after 1 is still remembered on the second line, so the comma there ends a null value. In "1" and
// ",2," the line end itself ended the 1 and counts as a blank, so the comma after it is absorbed
// and 2 goes to the second target.
INSTANTIATE_TEST_SUITE_P(
    Separators, ThreeRealsTest,
    ::testing::Values(three_reals_case{{"1\t2\t\t3"}, 1, 2, 3, "Tabs"},
                      three_reals_case{{"  ", "", "\t1", "2", "3 4"}, 1, 2, 3,
                                       "BlankLinesPassedOver"},
                      three_reals_case{{"1,,2"}, 1, 8, 2, "TwoCommas"},
                      three_reals_case{{"1, ,2"}, 1, 8, 2, "CommaBlankComma"},
                      three_reals_case{{"1 ,2 ,3"}, 1, 2, 3, "BlankBeforeComma"},
                      three_reals_case{{"1 ,,3"}, 1, 8, 3, "BlankCommaComma"},
                      // A line end is a blank: a comma after it belongs to it.
                      three_reals_case{{"1", ",2,", "3"}, 1, 2, 3, "CommaAfterLineEnd"},
                      three_reals_case{{"1,", ",3"}, 1, 8, 3, "CommaLineEndComma"},
                      three_reals_case{{", , ,"}, 7, 8, 9, "CommasOnly"},
                      three_reals_case{{"/"}, 7, 8, 9, "SlashAlone"},
                      three_reals_case{{"1,/ 2"}, 1, 8, 9, "CommaSlash"},
                      three_reals_case{{"1 2/"}, 1, 2, 9, "SlashAfterSecond"},
                      three_reals_case{{"1", "/"}, 1, 8, 9, "SlashOnNextLine"}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Repeats, ThreeRealsTest,
    ::testing::Values(three_reals_case{{"3*1.5"}, 1.5, 1.5, 1.5, "ThreeTimes"},
                      three_reals_case{{"2*5/"}, 5, 5, 9, "TwiceThenSlash"},
                      three_reals_case{{"2*/ 4"}, 7, 8, 9, "NullsThenSlash"},
                      three_reals_case{{"2*,3"}, 7, 8, 3, "NullsThenComma"},
                      three_reals_case{{"2* ,3"}, 7, 8, 3, "NullsBlankComma"},
                      three_reals_case{{"1*2", "2*3"}, 2, 3, 3, "OverTwoLines"},
                      // Directly after the asterisk a line end ends a null
                      // value; it is not passed over.
                      three_reals_case{{"2*", "4"}, 7, 8, 4, "NullsAtLineEnd"},
                      three_reals_case{{"+2*4 1"}, 4, 4, 1, "SignedCount"},
                      three_reals_case{{"#2*4 1"}, 4, 4, 1, "RadixFormCount"},
                      three_reals_case{{"4*1"}, 1, 1, 1, "MoreThanTheTargets"}),
    case_name);

// Quoted texts only give null values to numeric targets when they are empty,
// but they must be passed over correctly.
INSTANTIATE_TEST_SUITE_P(
    EmptyQuotedTexts, ThreeRealsTest,
    ::testing::Values(three_reals_case{{"1 '' 3"}, 1, 8, 3, "Between"},
                      three_reals_case{{"'',2,3"}, 7, 2, 3, "First"},
                      // Across a line end a text goes on with the second
                      // character of the next line.
                      three_reals_case{{"1 '", "x' 3"}, 1, 8, 3, "OverALineEnd"},
                      three_reals_case{{"1 '", "'' 3"}, 1, 8, 3, "DoubledOverALineEnd"},
                      three_reals_case{{"1 '", "", "x' 3"}, 1, 8, 3, "OverAnEmptyLine"},
                      // The character after the closing apostrophe is the
                      // separator, whatever it is.
                      three_reals_case{{"1 ''x3 4"}, 1, 8, 3, "AnyCharacterSeparates"},
                      three_reals_case{{"1 ''/ 3"}, 1, 8, 9, "SlashSeparates"},
                      three_reals_case{{"1 ''", ",3"}, 1, 8, 3, "LineEndSeparates"},
                      three_reals_case{{"2*'' 3"}, 7, 8, 3, "Repeated"}),
    case_name);

// Uses the reader itself and not free_form_read, because the number of targets is known only once
// the count has been read. The first record takes 5 and 1 as count and surface, then 1 to 4 from
// the same line and the last 5 from the next.
TEST(FreeFormReadTest, ReadsTargetByTargetOverLines) {
  // A facet record of five node numbers, continued on a second line.
  test_lines source({"          5           1           1           2           3           4",
                     "           5", "3 1 7 8 9"});
  int32_t vertices[8] = {};
  for (int record = 0; record < 2; ++record) {
    // One reader for each record: its constructor begins the read and finish() ends it, so the
    // second record starts on a fresh line.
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

// The slash is seen when 5 is scanned, as the character that ended it. It is remembered in the
// reader, and the second read has a new one, so 6 is read normally.
TEST(FreeFormReadTest, SlashEndsTheReadAndLeavesTheNextLine) {
  test_lines source({"5/", "6"});
  int32_t first = 0, second = 0;
  free_form_read(source, first);
  free_form_read(source, second);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
}

// Two of the three repeats are still pending when the first read ends; they go with its reader,
// and the second read starts from the next line.
TEST(FreeFormReadTest, RepeatEndsWithTheRead) {
  test_lines source({"3*4", "5"});
  int32_t a = 0, b = 0;
  free_form_read(source, a);
  free_form_read(source, b);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
}

// A repeat keeps the text of the value, not a number, so "20" is converted anew for each target,
// once as an integer and once as a real.
TEST(FreeFormReadTest, MixedTargetsShareARepeatedValue) {
  test_lines source({"2*20"});
  int32_t count = 0;
  real length = 0.0f;
  free_form_read(source, count, length);
  EXPECT_EQ(count, 20);
  EXPECT_EQ(length.value(), 20.0f);
}

// With no targets no value is scanned, so finish() takes the line itself; with no line to take, it
// is finish() that raises 6501.
TEST(FreeFormReadTest, ReadWithoutTargetsUsesOneLine) {
  test_lines source({"1 2", "3"});
  free_form_read(source);
  EXPECT_EQ(source.taken, 1u);
  EXPECT_EQ(read_error_of({}), 6501);
}

struct integer_case {
  const char* text;
  // Looked at only when the error is 0.
  int32_t value;
  int error;
};

TEST(FreeFormReadTest, IntegerValues) {
  // Decimal digits stop at 2147483647 with either sign, and 10#2147483648 is refused as well, but
  // 16#FFFFFFFF fills all 32 bits and gives -1. A minus sign then negates that pattern:
  // -16#FFFFFFFF is 1, and -16#80000000 stays INT32_MIN. Letters serve as digits in both cases, so
  // 36#Zz is 35 * 36 + 35 = 1295. A radix of 0 reads as 16, while 1 and 37 are refused.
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

TEST(FreeFormReadTest, RealValuesThroughTheReader) {
  // The conversion itself is tested with parse_real; here the reader hands
  // the value's text over whole and stores the result.
  real a = 1.0f, b = 1.0f, c = 1.0f;
  EXPECT_EQ(read_error_of({"1.5D3 -0.0 1E-50"}, a, b, c), 0);
  EXPECT_EQ(a.value(), 1500.0f);
  EXPECT_EQ(b.value(), 0.0f);
  // The comparison before it cannot tell -0.0 from 0.0; only the sign bit shows that the minus of
  // a zero is dropped.
  EXPECT_FALSE(std::signbit(b.value()));
  EXPECT_EQ(c.value(), 0.0f);
  // Just above the largest single precision value, about 3.40282347E+38, and refused although
  // rounding would bring it back to that value.
  EXPECT_EQ(read_error_of({"3.4028235E+38"}, a), 6104);
  EXPECT_EQ(read_error_of({"1.2.3"}, a), 6103);
  EXPECT_EQ(read_error_of({"..5"}, a), 6102);
  // 101 characters fit the reader's limit of 259, so this refusal comes from the conversion and
  // not from the scanner.
  EXPECT_EQ(read_error_of({std::string(101, '1')}, a), 6103);
}

struct error_case {
  std::vector<std::string> lines;
  // 0 when the lines must be read without an error.
  int error;
};

TEST(FreeFormReadTest, ErrorsOfIntegerTargets) {
  // There are three targets, so "1 2" runs out of input at the third, while in "1 2 3 'A'" the
  // quoted text is never scanned. An asterisk with nothing before it has a count of 0, which makes
  // "* COMMENT LINE" a 6502. In "''''" the inner pair stands for one apostrophe, so the text is
  // not empty and does not pass as a null value.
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

TEST(FreeFormReadTest, ErrorsOfRealTargets) {
  // "1.5*2" gives the integer error 6101 even for a real target, because what stands before an
  // asterisk is parsed as an integer whatever the target is. "#FF" is a form of integers only.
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

TEST(FreeFormReadTest, ValuesLongerThanTheStore) {
  // 258 zeros and a 7 make exactly the 259 characters allowed; the next text has one zero more.
  // The value is 7 in both, so only the length can be at fault.
  const std::string longest = std::string(MAX_VALUE_LENGTH - 1, '0') + "7";
  const std::string too_long = std::string(MAX_VALUE_LENGTH, '0') + "7";
  int32_t number = 0;
  real value = 0.0f;
  EXPECT_EQ(read_error_of({longest}, number), 0);
  EXPECT_EQ(number, 7);
  // The count and its asterisk are not part of the value's length.
  EXPECT_EQ(read_error_of({"2*" + longest}, number), 0);
  EXPECT_EQ(read_error_of({too_long}, number), 6101);
  EXPECT_EQ(read_error_of({too_long}, value), 6103);
  EXPECT_EQ(read_error_of({"2*" + too_long}, number), 6101);
  EXPECT_EQ(read_error_of({"2*" + too_long}, value), 6103);
  // A repeat count that does not fit gives the count's error.
  EXPECT_EQ(read_error_of({too_long + "*5"}, value), 6101);
  // The rest of a value that is too long is searched for an asterisk before the error is chosen:
  // after a count, finding one means a second count, hence 6503 and not 6103.
  EXPECT_EQ(read_error_of({"2*" + too_long + "*5"}, value), 6503);
  // A quoted text has no length limit.
  EXPECT_EQ(read_error_of({"'" + std::string(1000, 'A') + "' 3", "4"}, number),
            6504);
}

TEST(FreeFormReadTest, IntegersRoundTripAsDecimal) {
  std::mt19937 random(12345);
  std::vector<int32_t> values = {0, 1, -1, INT32_MAX, -INT32_MAX, 10, -100};
  // The generator gives 32 unsigned bits, so the cast yields negative values as well as positive
  // ones.
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<int32_t>(random()));
  for (int32_t value : values) {
    // Its decimal text is refused by the reader; the end of the test checks that on its own.
    if (value == INT32_MIN) continue;
    char text[16];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    // to_chars writes no terminating zero, so the string is built from the two ends.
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
  // The radix form can reach this value, but its decimal text cannot, so here the round trip
  // breaks off with an error.
  int32_t lowest = int_from("16#80000000");
  EXPECT_EQ(lowest, INT32_MIN);
  EXPECT_EQ(read_error_of({"-2147483648"}, lowest), 6100);
}

// Plain values, read where they stand, against the same values behind a
// repeat count of 1, which the scanner takes character by character: the
// same value or the same error, and the next read from the same place.
struct plain_outcome {
  // The stored value bit for bit, so that 0.0 and -0.0 count as different, which a comparison of
  // floats would miss.
  uint32_t bits = 0;
  int error = 0;
  bool operator==(const plain_outcome&) const = default;
};

// Reads the first value of the line into a target of the given type, then checks that a second
// read gives 99 from the line after it, whatever else stood on the first line.
template <typename Target>
plain_outcome read_plain(const std::string& line) {
  test_lines source({line, "99"});
  Target target{};
  plain_outcome result;
  try {
    free_form_read(source, target);
  } catch (const read_failure& failure) {
    // With the bits at 0, two failures are equal when their error numbers are. The place of the
    // next read is not checked after a failure.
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

// Reads the text in twelve surroundings, each for an integer and for a real target, so a text that
// only one of them accepts also compares the other's errors. Behind "1*" the scanner goes through
// its count branch and calls itself for the text, which must not change the value or the error.
void expect_plain_as_scanned(const std::string& text) {
  // Seventeen blanks are two words of eight and one over, so both the step by words and the step
  // by single characters are used.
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

TEST(FreeFormReadTest, PlainValuesReadAsTheScannerReadsThem) {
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
    // Each small d becomes a random digit. Exponents run up to 99, beyond single precision, so
    // errors of range are compared too.
    std::string text = "-d.ddddddE-dd";
    for (char& c : text)
      if (c == 'd') c = char('0' + digits() % 10);
    // Position 10 is the sign of the exponent, after the E at position 9.
    if (digits() % 2) text[10] = '+';
    // substr(1) drops the leading minus, for about half of the texts.
    expect_plain_as_scanned(digits() % 2 ? text : text.substr(1));
  }
  // Values that end their line where sixteen characters cannot be read.
  for (const char* line : {"7", "-1.5", "12345678", "1.234567E-05", "-4.999294"}) {
    EXPECT_EQ(read_plain<real>(line), read_plain<real>(std::string("1*") + line)) << line;
  }
  // Random texts of the characters of numbers.
  std::mt19937 random(99);
  // The repeated 9 makes nines come up more often than other digits. The blank and the tab can end
  // the value early; what follows them is discarded with the line.
  const char alphabet[] = "0123456789999.+-eEdD \t";
  for (int i = 0; i < 3000; ++i) {
    std::string text(1 + random() % 20, ' ');
    // One less than the array's size, to leave out its terminating zero.
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    // Behind "1*" a leading blank would end a null value, while the plain form would pass over it
    // and read on; the two would differ rightly, so such texts are avoided.
    if (text[0] == ' ' || text[0] == '\t') text[0] = '1';
    expect_plain_as_scanned(text);
  }
}

TEST(FreeFormReadTest, PlainValuesOverLinesAndFields) {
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
  // Seven targets need both lines: six values come from the first and the last 5 from the second.
  free_form_read(source, vertices[0], vertices[1], vertices[2], vertices[3], vertices[4],
                 vertices[5], vertices[6]);
  EXPECT_EQ(vertices[0], 5);
  EXPECT_EQ(vertices[5], 4);
  EXPECT_EQ(vertices[6], 5);
  int32_t a = 0, b = 0;
  // The 40 blanks are passed over as five words of eight. The tab after 12 is its separator, and
  // the 20 tabs behind it are passed over one by one, since the step by words matches blanks only.
  free_form_read(source, a, b);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(source.taken, 4u);
}

}  // namespace
}  // namespace ftx
