#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pomelux {

class MainWindow;

/// What the command line asks of a start with a window.
struct StartRequest {
    std::optional<QString> song;  // the project file to open, as the desktop passes it for %f
    QString error;                // not empty: the command line is wrong, and this says how
};

/// Answers --help, --help-all and --version (-h, -v) on stdout before any window system is
/// reached, so that they work without a display; the exit code when it answered, nothing when the
/// program is to start.
std::optional<int> answerWithoutWindow(int argc, char** argv);

/// The command line of a start with a window, from the arguments the application has left once
/// it took out Qt's own (-platform, -style, ...).
StartRequest readStartRequest(const QStringList& arguments);

/// Shows the window and then opens the requested song in it, as "開く(&O)" does after its dialog;
/// both before the event loop runs, so the window's first paint already shows the song, and a
/// refused file's "読み込みエラー！" appears over the window.
void showWindow(MainWindow& window, const StartRequest& request);

}  // namespace pomelux
