#pragma once

#include "session/edit_steps.h"
#include "session/history_commands.h"

namespace pomelux::test {

/// Runs each edit and counts the steps and restarts, for commands tried without the history.
class CountingEditSteps : public EditSteps {
public:
    void step(const std::function<void()>& edit) override
    {
        edit();
        ++steps;
    }
    void restart() override { ++restarts; }

    int steps = 0;
    int restarts = 0;
};

/// The edit menu's items as last shown.
class FakeUndoControls : public UndoControls {
public:
    void showUndoable(bool canUndo, bool canRedo) override
    {
        undo = canUndo;
        redo = canRedo;
    }

    bool undo = false;
    bool redo = false;
};

}  // namespace pomelux::test
