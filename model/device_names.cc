/*
 * Finds the device of a name by comparing its device part, whole and in any letter case, with
 * fixed lists.
 */
#include "model/device_names.h"

#include "model/file_names.h"

namespace ftx {

std::string_view device_part(std::string_view name) {
  // Without a point rfind gives npos, and substr then takes the whole name. COM1.X.Y is cut to
  // COM1.X, which is no device.
  return name.substr(0, name.rfind('.'));
}

device device_named(std::string_view name) {
  static constexpr std::string_view ABSENT[] = {"PRN",  "LPT1", "LPT2", "LPT3",
                                                 "LPT4", "AUX",  "COM1", "LINE"};
  std::string_view base = device_part(name);
  if (same_letters(base, "CON") || same_letters(base, "USER")) return device::console;
  if (same_letters(base, "ERR")) return device::error_output;
  if (same_letters(base, "NUL")) return device::null;
  for (std::string_view absent : ABSENT)
    if (same_letters(base, absent)) return device::absent;
  return device::none;
}

}  // namespace ftx
