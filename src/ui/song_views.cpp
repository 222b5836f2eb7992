/*
 * Shows the state of the song in the window title and the undo items, each through an interface
 * the session code calls.
 */
#include "ui/song_views.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

namespace pomelux {

void WindowTitleSong::showSong(const std::string& path, bool changed)
{
    const QString file = QString::fromStdString(path);
    // The caption stays whole; "[*]" is where Qt puts the change mark.
    m_window.setWindowTitle(file.isEmpty() ? QStringLiteral("[*]") + m_caption
                                           : QStringLiteral("[*]%1 - %2").arg(QFileInfo(file).fileName(), m_caption));
    m_window.setWindowFilePath(file);
    m_window.setWindowModified(changed);
}

void EditMenuItems::showUndoable(bool undo, bool redo)
{
    // Until the menu exists findChild returns null and the state is dropped, not stored.
    const std::pair<const char*, bool> items[] = {{m_undoName, undo}, {m_redoName, redo}};
    for (auto [name, enabled] : items)
        if (auto* action = m_window.findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(enabled);
}

}  // namespace pomelux
