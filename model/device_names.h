// The names of devices.  A name denotes a device by its part before its
// last point, in any letter case: CON and USER (the console), ERR (the
// error output), NUL (nothing), and the absent printers and serial lines
// (PRN, LPT1 to LPT4, AUX, COM1, LINE), which cannot be opened.
#pragma once

#include <string_view>

namespace ftx {

enum class device { none, console, error_output, null, absent };

// The device `name` denotes, or device::none for a file on disk.
device device_named(std::string_view name);

// The part of a name that names its device: up to its last point.
std::string_view device_part(std::string_view name);

}  // namespace ftx
