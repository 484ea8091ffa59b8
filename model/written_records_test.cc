#include "model/written_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/free_form_read.h"
#include "model/free_form_write.h"
#include "model/test_lines.h"

namespace ftx {
namespace {

// A line of three reals as the programs write them gives, in one pass,
// the values of a read of three real targets; any other line is left to
// the read.
TEST(WrittenRecordsTest, RealsGiveWhatTheReadGives) {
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
TEST(WrittenRecordsTest, RealsKnowTheRecordsWrittenAsTheyAreRead) {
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
TEST(WrittenRecordsTest, RealsAsWrittenOnlyForTheWritersOwnBytes) {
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
TEST(WrittenRecordsTest, PlainIntegersGiveWhatTheReadGives) {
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

}  // namespace
}  // namespace ftx
