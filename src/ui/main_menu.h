#pragma once

#include <QKeySequence>

#include <functional>
#include <vector>

class QMenuBar;

namespace pomelux {

/// A menu item's keys: a standard key with every binding the desktop gives it, or one sequence
/// in QKeySequence's portable text ("F1").
struct MenuShortcut {
    // Not explicit: a row of the menu table gives either as it is.
    MenuShortcut() = default;
    MenuShortcut(QKeySequence::StandardKey standard) : key(standard) {}
    MenuShortcut(const char* text) : portableText(text) {}

    QKeySequence::StandardKey key = QKeySequence::UnknownKey;
    const char* portableText = nullptr;
};

/// One item of `MainMenu1`.
struct MenuItem {
    const char* menu;        // the top-level menu it belongs to; nullptr: a top-level item itself
    const char* text;        // "-" is a separator
    const char* objectName;
    std::function<void()> run;  // empty: the item is there but does nothing yet
    MenuShortcut shortcut = {};  // none unless given
};

/// Builds the menu bar from its items, in order.
void buildMainMenu(QMenuBar& bar, const std::vector<MenuItem>& items);

}  // namespace pomelux
