#pragma once

class QMainWindow;

namespace pomelux {

class MainWindow;

/// Builds `MainMenu1` and connects each item to its handler.
void buildMainMenu(MainWindow& window);

}  // namespace pomelux
