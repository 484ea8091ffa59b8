// The questions the programs ask at the console.
#pragma once

#include <string_view>

#include "model/free_form_read.h"
#include "model/stream.h"

namespace ftx {

// Writes `question` to the console as one record.
void write_question(std::string_view question);

// Writes `question`, then reads its answer with one free-form read of the
// console into `answers`, in order.
template <typename... Answers>
  requires(sizeof...(Answers) > 0)
void ask(std::string_view question, Answers&... answers) {
  write_question(question);
  free_form_read(as_source(console()), answers...);
}

}  // namespace ftx
