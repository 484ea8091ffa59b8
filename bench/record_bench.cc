// The record layer alone: how many reals and integers per second it turns
// into text and free-form output records, and reads back from free-form
// input lines, by the free-form read and by the one-pass readers of the
// written records.  Records go to a sink that only counts them; lines come
// from memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/arith.h"
#include "model/free_form_read.h"
#include "model/free_form_write.h"
#include "model/real_text.h"
#include "model/single_line_source.h"
#include "model/written_records.h"

namespace ftx {

namespace {

constexpr int VALUE_COUNT = 4096;

// Coordinates of the kind the generators write: ring points of every
// magnitude, small noise around zero, whole numbers, both signs.
std::vector<float> sample_reals() {
  std::vector<float> values;
  for (int i = 0; i < VALUE_COUNT; ++i) {
    double scale = std::pow(10.0, (i % 17) - 9);
    values.push_back(float(std::cos(i * 0.7) * scale * ((i & 1) ? -1 : 1)));
  }
  values[0] = 0.0f;
  values[1] = -0.0f;
  values[2] = 2.0f;
  return values;
}

// Node numbers and counts: small and large, a few negative.
std::vector<int32_t> sample_integers() {
  std::vector<int32_t> values;
  uint32_t x = 12345;
  for (int i = 0; i < VALUE_COUNT; ++i) {
    x = x * 1103515245u + 12345u;
    int32_t v = int32_t(x >> (i % 31));
    values.push_back(i % 13 == 0 ? -v : v);
  }
  return values;
}

class null_sink final : public record_sink {
 public:
  void write_record(std::string_view record) override {
    benchmark::DoNotOptimize(record.data());
    characters_ += record.size();
  }
  size_t characters_ = 0;
};

// Puts `values` in turn into a field with `put_field`.
template <typename Value>
void put_fields(benchmark::State& state, const std::vector<Value>& values,
                int (*put_field)(Value, char*)) {
  char field[REAL_FIELD_WIDTH > INTEGER_FIELD_WIDTH ? REAL_FIELD_WIDTH : INTEGER_FIELD_WIDTH];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(put_field(values[i], field + sizeof field));
    benchmark::ClobberMemory();
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void real_fields(benchmark::State& state) {
  put_fields(state, sample_reals(), put_real_field);
}
BENCHMARK(real_fields);

void integer_fields(benchmark::State& state) {
  put_fields(state, sample_integers(), put_integer_field);
}
BENCHMARK(integer_fields);

// Writes a record of `items` items from each `step` values in turn with
// `write(sink, first value)`.
template <typename Value, typename Write>
void write_records(benchmark::State& state, const std::vector<Value>& values, int items,
                   size_t step, Write write) {
  null_sink sink;
  size_t i = 0;
  for (auto _ : state) {
    write(sink, values.data() + i);
    i = (i + step) % (values.size() - step + 1);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * items);
  state.SetBytesProcessed(int64_t(sink.characters_ + 2 * state.iterations()));
}

// A node record: three real items.
void write_node_records(benchmark::State& state) {
  fp_reset();
  write_records(state, sample_reals(), 3, 3, [](record_sink& sink, const float* v) {
    free_form_write(sink, {v[0], v[1], v[2]});
  });
}
BENCHMARK(write_node_records);

// A facet record as modelfix writes it: six integer items.
void write_facet_records(benchmark::State& state) {
  write_records(state, sample_integers(), 6, 4, [](record_sink& sink, const int32_t* v) {
    free_form_write(sink, {4, 1, v[0], v[1], v[2], v[3]});
  });
}
BENCHMARK(write_facet_records);

// A facet record as frustum writes it: the counts as a text, then node
// numbers below 2^20.
void write_text_facet_records(benchmark::State& state) {
  write_records(state, sample_integers(), 4, 3, [](record_sink& sink, const int32_t* v) {
    free_form_write(sink, {"3 1 ", v[0] & 0xfffff, v[1] & 0xfffff, v[2] & 0xfffff});
  });
}
BENCHMARK(write_text_facet_records);

// The facet record of write_facet_records built item by item, as modelfix
// writes a facet of any length.
void write_facet_records_by_item(benchmark::State& state) {
  write_records(state, sample_integers(), 6, 4, [](record_sink& sink, const int32_t* v) {
    free_form_writer writer(sink);
    writer.item(4).item(1);
    for (int k = 0; k < 4; ++k) writer.item(v[k]);
    writer.end();
  });
}
BENCHMARK(write_facet_records_by_item);

// The lines that the writes above give, to be read back.
class line_collector final : public record_sink {
 public:
  void write_record(std::string_view record) override { lines.emplace_back(record); }
  std::vector<std::string> lines;
};

// Node records as they are written.
std::vector<std::string> node_lines() {
  std::vector<float> values = sample_reals();
  line_collector lines;
  for (size_t i = 0; i + 2 < values.size(); i += 3)
    free_form_write(lines, {values[i], values[i + 1], values[i + 2]});
  return lines.lines;
}

// Facet records as the generators write them: the counts as a text, then
// four node numbers below 2^20.
std::vector<std::string> facet_lines() {
  std::vector<int32_t> values = sample_integers();
  line_collector lines;
  for (size_t i = 0; i + 3 < values.size(); i += 4)
    free_form_write(lines, {"4 1 ", values[i] & 0xfffff, values[i + 1] & 0xfffff,
                            values[i + 2] & 0xfffff, values[i + 3] & 0xfffff});
  return lines.lines;
}

void read_node_records(benchmark::State& state) {
  fp_reset();
  const std::vector<std::string> lines = node_lines();
  real x, y, z;
  size_t i = 0;
  for (auto _ : state) {
    single_line_source source(lines[i], "BENCH.FTX");
    free_form_read(source, x, y, z);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(z);
    i = (i + 1) % lines.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 3);
}
BENCHMARK(read_node_records);

// The same lines in one pass each, as modelfix reads them, the record of
// each line told apart as written or not.
void read_written_node_records(benchmark::State& state) {
  const std::vector<std::string> lines = node_lines();
  float values[3];
  bool as_written;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_written_reals(lines[i], values, &as_written));
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(as_written);
    i = (i + 1) % lines.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 3);
}
BENCHMARK(read_written_node_records);

void read_facet_records(benchmark::State& state) {
  const std::vector<std::string> lines = facet_lines();
  int32_t count, surface, a, b, c, d;
  size_t i = 0;
  for (auto _ : state) {
    single_line_source source(lines[i], "BENCH.FTX");
    free_form_read(source, count, surface, a, b, c, d);
    benchmark::DoNotOptimize(a + b + c + d + count + surface);
    i = (i + 1) % lines.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 6);
}
BENCHMARK(read_facet_records);

// The same lines in one pass each, as modelfix reads them.
void read_plain_facet_records(benchmark::State& state) {
  const std::vector<std::string> lines = facet_lines();
  int32_t values[16];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_plain_integers(lines[i], values, 16));
    benchmark::DoNotOptimize(values);
    i = (i + 1) % lines.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 6);
}
BENCHMARK(read_plain_facet_records);

}  // namespace

}  // namespace ftx

BENCHMARK_MAIN();
