#pragma once

#include <functional>

namespace pomelux {

/// Where the commands that edit the Score or the bank say so: each such command is one undoable
/// step.
class EditSteps {
public:
    virtual ~EditSteps() = default;

    /// Runs `edit` as a step of its own: whatever changed before it is a step apart.
    virtual void step(const std::function<void()>& edit) = 0;
    /// After an open or a new: nothing before now can be undone.
    virtual void restart() = 0;
};

}  // namespace pomelux
