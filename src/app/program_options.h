#pragma once
// What `brantel --version` and `brantel --help` print. Read from the raw arguments before the
// toolkit starts, so that neither needs a display and no window opens.
#include <optional>
#include <string>

// The text to print and exit with 0 for --version or --help (-h); none for every other start,
// which goes on as usual. The self-test (--diagnostics) is never answered here.
std::optional<std::string> programInformation(int argc, const char *const *argv);
