#pragma once

#include "session/file_commands.h"
#include "session/history_commands.h"

#include <QString>

class QWidget;

namespace pomelux {

/// The window's title as a desktop shows a document's: the song's file name, a mark while the
/// bank differs from it, and the program's caption.
class WindowTitleSong : public SongView {
public:
    WindowTitleSong(QWidget& window, const QString& caption) : m_window(window), m_caption(caption) {}
    void showSong(const std::string& path, bool changed) override;

private:
    QWidget& m_window;
    QString m_caption;
};

/// The edit menu's two items, found by their objectName once the menu exists.
class EditMenuItems : public UndoControls {
public:
    EditMenuItems(QWidget& window, const char* undoName, const char* redoName)
        : m_window(window), m_undoName(undoName), m_redoName(redoName)
    {
    }
    void showUndoable(bool undo, bool redo) override;

private:
    QWidget& m_window;
    const char* m_undoName;
    const char* m_redoName;
};

}  // namespace pomelux
