// For a program with the built-in module linked in, as the tests and benchmarks have it: its
// factory is the module library's, before any library is looked for.
#include "devices/module_library.h"

namespace {

const bool linked = (pomelux::linkModule(*pomelux_module_factory()), true);

}  // namespace
