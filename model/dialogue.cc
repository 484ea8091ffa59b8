/*
 * Writes a question to the console as a free-form record of one item.
 */
#include "model/dialogue.h"

#include "model/free_form_write.h"

namespace ftx {

void write_question(std::string_view question) {
  free_form_write(as_sink(console()), {question});
}

}  // namespace ftx
