#pragma once

#include "perform/piano_roll.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace pomelux {

/// Draws a phrase as a piano roll with QPainter: a bar per syllable at its pitch's row, as long
/// as it sounds, the gap after it as space, the phrase pause at the end, and during a
/// performance a play cursor. Everything is read from its source at each paint.
class PianoRollWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 760;
    static constexpr int kRowHeight = 11;
    static constexpr int kCursorIntervalMs = 33;  // 30 Hz

    /// Phrase 0 is the Score, 1..10 the bank's phrases.
    using Source = std::function<RollPhrase(int phrase)>;

    explicit PianoRollWidget(QWidget* parent);

    void setSource(Source source, std::function<bool()> solfege);
    /// Whether the cursor may be painted now; it skips the ticks that come when it may not.
    void setPaintAllowed(std::function<bool()> allowed) { m_paintAllowed = std::move(allowed); }

    /// The phrase drawn now: 0 the Score, k bank phrase k.
    int shownPhrase() const { return m_phrase; }
    /// The layout at the widget's present size.
    RollLayout layout() const;

    /// Syllable `index` (0-based) of phrase `phrase` started when `since` was started: the cursor
    /// runs from its note.
    void startCursor(int phrase, int index, const QElapsedTimer& since);
    /// The performance ended: no cursor, and the Score again.
    void stopCursor();
    bool cursorRunning() const { return m_cursorBar >= 0; }
    /// The cursor's moment in the phrase, ms after its first lyric.
    double cursorMs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    RollFrame frame() const;
    /// The rows and their note names, drawn again only when the naming changes: a paint during a
    /// performance's wait stays short.
    const QPixmap& background(bool solfege);
    /// A tick of the cursor: only the strips where it was and where it is now are repainted,
    /// there and then, so that no paint is left over for a performance's event-processing point.
    void moveCursor();

    Source m_source;
    std::function<bool()> m_solfege;
    std::function<bool()> m_paintAllowed = [] { return true; };
    int m_phrase = 0;
    int m_cursorBar = -1;
    QElapsedTimer m_sinceSyllable;
    QTimer m_cursorTimer;
    QPixmap m_background;
    int m_backgroundNaming = -1;  // 0 letters, 1 solfege, -1 not drawn yet
    int m_cursorX = -1;           // where the cursor was last drawn
};

}  // namespace pomelux
