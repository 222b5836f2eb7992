#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace pomelux {

class MonitorBuffer;
class SideWorkPacer;

/// "MIDIモニター": every message the program sends, newest at the bottom, with its time since
/// connect, its bytes and their meaning. Not modal; while shown it takes in what was recorded
/// from a timer, five times a second, and only when the pacer allows side work,
/// so that a performance is never held up by it.
class MidiMonitorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowest = 360;
    // Each refresh paints about 25 lines of text, some 1.5 ms of CPU time, and a performance
    // sends a burst about ten times a second: five refreshes a second still read as live and
    // keep the monitor's share of a core under one per cent.
    static constexpr int kRefreshMs = 200;
    // A refresh inside a wait must end well before the pacer stops running events 20 ms before
    // the deadline: after a long pause the view catches up a few hundred lines at a time.
    static constexpr std::size_t kMostLinesPerRefresh = 250;
    // The view's scroll-back, as a terminal keeps one: each line shown holds some 0.7 kB laid
    // out, so a view as long as the record (20 000) would grow by 14 MB in the first ten minutes
    // of a performance and then cost a third more a refresh; the record keeps the rest.
    static constexpr int kShownLines = 2000;

    MidiMonitorWindow(MonitorBuffer& buffer, const SideWorkPacer& pacer, QWidget* parent);

    /// Takes in what was recorded since the last refresh and paints it, unless paused.
    void refresh();
    /// The lines shown, as "すべてコピー" puts them on the clipboard.
    QString shownText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void append(const QStringList& lines);
    void clear();
    void copyAll();
    void refreshWhenAllowed();

    MonitorBuffer& m_buffer;
    const SideWorkPacer& m_pacer;
    std::uint64_t m_nextShown = 0;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_pause = nullptr;
    QTimer* m_timer = nullptr;
};

}  // namespace pomelux
