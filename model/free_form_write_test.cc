/*
 * Checks the exact records produced for lists of integers, reals and texts. Each table case runs
 * twice, item by item through a free_form_writer and in one call to free_form_write, and both must
 * give the same records. A sink keeps the records as strings, and small helpers build the expected
 * right-aligned fields. Two shorter tests cover successive one-call writes and chained item calls.
 */
#include "model/free_form_write.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace ftx {
namespace {

class recording_sink : public record_sink {
 public:
  // Copies the characters, since the view points into a buffer that the writer fills again for the
  // next record.
  void write_record(std::string_view record) override { records.emplace_back(record); }
  std::vector<std::string> records;
};

std::string blanks(int count) { return std::string(count, ' '); }

// `text` right-aligned in `width` columns.
std::string field(const std::string& text, int width) {
  // The text must not be longer than the width: a negative count would turn into a huge size and
  // std::string would throw. "42" in 11 columns gets nine blanks.
  return blanks(width - int(text.size())) + text;
}
std::string integer_field(const std::string& text) { return field(text, INTEGER_FIELD_WIDTH); }
std::string real_field(const std::string& text) { return field(text, REAL_FIELD_WIDTH); }

// A text item of a string that outlives the write.
free_form_item text(const std::string& characters) { return std::string_view(characters); }

// Text items hold only a pointer and a length, so the strings behind them must outlive the case.
struct write_case {
  const char* name;
  std::vector<free_form_item> items;
  std::vector<std::string> records;
};

TEST(FreeFormWriteTest, Records) {
  // After 67 characters 12 columns are left and an 11-column integer fits; after 68 only 11 are
  // left, and a field must be narrower than the room, so the integer starts the next record.
  const std::string text_70(70, 'a'), text_79(79, 'b'), text_100(100, 'c'), text_68(68, 'd'),
      text_67(67, 'e');
  // Blanks between numbers use up room: six integers take 11 + 5 * 12 = 71 columns, so a seventh,
  // needing 12, starts a new record. Four reals take 15 + 3 * 16 = 63, and the fifth needs all 16
  // left, so it moves too. The nine short items fit one record but exceed the eight that the
  // one-call path lays out itself, so they go through the writer.
  const write_case cases[] = {
      {"counts line", {"1 ", 8, 9, " 4 2"},
       {" 1 " "          8" " " "          9" " 4 2"}},  // 30 columns
      {"version line", {"4"}, {" 4"}},
      {"node record", {-1.0f, 0.0f, 0.0f},
       {" " + real_field("-1.000000") + " " + real_field("0.000000E+00") + " " +
        real_field("0.000000E+00")}},
      {"seven integers",
       {5, 1, 1, 2, 3, 4, 5},
       {" " + integer_field("5") + " " + integer_field("1") + " " + integer_field("1") + " " +
            integer_field("2") + " " + integer_field("3") + " " + integer_field("4"),
        " " + integer_field("5")}},
      {"five reals",
       {1.5f, 2.0f, 3.0f, 4.0f, 0.5f},
       {" " + real_field("1.500000") + " " + real_field("2.000000") + " " + real_field("3.000000") +
            " " + real_field("4.000000"),
        " " + real_field("5.000000E-01")}},
      {"report line", {"REVERSING VERTICES FOR FACET ", 12, "."},
       {" REVERSING VERTICES FOR FACET " + integer_field("12") + "."}},
      {"a single blank", {" "}, {"  "}},
      {"an empty text", {""}, {""}},
      {"no items", {}, {""}},
      {"text of 100", {text(text_100)}, {" " + text_100.substr(0, 79), " " + text_100.substr(79)}},
      {"text of 79", {text(text_79)}, {" " + text_79, ""}},
      {"text of 70, then an integer", {text(text_70), 42}, {" " + text_70, blanks(9) + "42"}},
      {"text of 67, then an integer that just fits", {text(text_67), 42},
       {" " + text_67 + integer_field("42")}},
      {"text of 68, then an integer filling the room", {text(text_68), 42},
       {" " + text_68, blanks(9) + "42"}},
      {"integer, then a text filling the room", {1, text(text_68)},
       {" " + integer_field("1") + text_68, ""}},
      {"continued numbers, then a text", {1, 2, 3, 4, 5, 6, 7, text(text_70)},
       {" " + integer_field("1") + " " + integer_field("2") + " " + integer_field("3") + " " +
            integer_field("4") + " " + integer_field("5") + " " + integer_field("6"),
        " " + integer_field("7") + text_70.substr(0, 67), " " + text_70.substr(67)}},
      {"smallest integer first", {INT_MIN}, {" -2147483648"}},
      {"full real fields", {-1234567.0f, -7654321.0f}, {" -1234567.000000 -7654321.000000"}},
      {"negative zero", {-0.0f}, {" " + real_field("0.000000E+00")}},
      {"number, text, number", {1, "A", 2}, {" " + integer_field("1") + "A" + integer_field("2")}},
      {"an empty text ends the numbers", {1, "", 2},
       {" " + integer_field("1") + integer_field("2")}},
      {"integer and real", {3, 0.25f},
       {" " + integer_field("3") + " " + real_field("2.500000E-01")}},
      {"eight items", {"A", 1, "B", 2, "C", 3, "D", 4},
       {" A" + integer_field("1") + "B" + integer_field("2") + "C" + integer_field("3") + "D" +
        integer_field("4")}},
      {"nine items in one record", {"A", 1, "B", 2, "C", 3, "D", 4, "E"},
       {" A" + integer_field("1") + "B" + integer_field("2") + "C" + integer_field("3") + "D" +
        integer_field("4") + "E"}},
  };
  for (const write_case& c : cases) {
    recording_sink sink;
    free_form_writer writer(sink);
    for (const free_form_item& item : c.items) item.add_to(writer);
    // The last record reaches the sink only here, so the comparison has to come after it.
    writer.end();
    EXPECT_EQ(sink.records, c.records) << c.name;
    // The one-call write, which puts a write that fits one record on its
    // own and leaves the others to the writer.
    recording_sink one_call;
    free_form_write(one_call, c.items);
    EXPECT_EQ(one_call.records, c.records) << c.name << ", in one call";
  }
}

TEST(FreeFormWriteTest, OneCallIsOneWrite) {
  recording_sink sink;
  real z;
  z = 2;
  // Floats and a real can share a list because both become real items. The record is 1 + 15 + 16 +
  // 16 = 48 columns long.
  free_form_write(sink, {0.0f, 0.0f, z});
  free_form_write(sink, {"3 1 ", 8, 2, 3});
  const std::vector<std::string> expected = {
      " " + real_field("0.000000E+00") + " " + real_field("0.000000E+00") + " " +
          real_field("2.000000"),
      " 3 1 " + integer_field("8") + " " + integer_field("2") + " " + integer_field("3")};
  EXPECT_EQ(sink.records, expected);
}

TEST(FreeFormWriteTest, WriterItemsChain) {
  recording_sink sink;
  free_form_writer writer(sink);
  writer.item("N").item(int32_t{1}).item(real::exactly(1.0f));
  writer.end();
  // The integer follows a text and gets no extra blank; the real follows the integer and gets one.
  EXPECT_EQ(sink.records,
            std::vector<std::string>{" N" + integer_field("1") + " " + real_field("1.000000")});
}

}  // namespace
}  // namespace ftx
