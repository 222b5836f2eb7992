#pragma once

#include <QKeySequence>

#include <functional>
#include <vector>

class QMenuBar;

namespace pomelux {

/// One item of `MainMenu1`.
struct MenuItem {
    const char* menu;        // the top-level menu it belongs to; nullptr: a top-level item itself
    const char* text;        // "-" is a separator
    const char* objectName;
    std::function<void()> run;  // empty: the item is there but does nothing yet
    QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey;  // with every binding the desktop gives it
};

/// Builds the menu bar from its items, in order.
void buildMainMenu(QMenuBar& bar, const std::vector<MenuItem>& items);

}  // namespace pomelux
