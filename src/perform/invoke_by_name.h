#pragma once

#include <string_view>

namespace pomelux {

/// Runs one of the program's handlers given its published name ("Button155Click", "miku_1"),
/// exactly as if its button had been pressed; a name that names nothing does nothing.
class NamedHandlers {
public:
    virtual ~NamedHandlers() = default;
    virtual void InvokeByName(std::string_view name) = 0;
};

}  // namespace pomelux
