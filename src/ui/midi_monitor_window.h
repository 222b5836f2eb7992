#pragma once

#include <QWidget>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace pomelux {

class MonitorBuffer;

/// "MIDIモニター": every message the program sends, newest at the bottom, with its time since
/// connect, its bytes and their meaning. Not modal; while shown it takes in what was recorded
/// from a timer, never more than 30 times a second, so a performance is never held up by it.
class MidiMonitorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 34;  // at most 30 refreshes a second

    MidiMonitorWindow(MonitorBuffer& buffer, QWidget* parent);

    /// Takes in what was recorded since the last refresh, unless paused.
    void refresh();
    /// The lines shown, as "copy all" puts them on the clipboard.
    QString shownText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clear();
    void copyAll();

    MonitorBuffer& m_buffer;
    std::uint64_t m_nextShown = 0;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_pause = nullptr;
    QTimer* m_timer = nullptr;
};

}  // namespace pomelux
