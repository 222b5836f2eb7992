#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;

namespace pomelux {

class Dialogs;
class PianoRollWidget;

/// "ピアノロール": the piano roll of the Score, or of the phrase continuous reading reads, in a
/// window of its own beside the main one (not modal), with "画像として保存".
class PianoRollWindow : public QWidget {
    Q_OBJECT
public:
    /// The narrowest the window may be made, its roll scrolling, where the screen has no room
    /// beside the main window for all of it.
    static constexpr int kNarrowest = 360;

    PianoRollWindow(Dialogs& dialogs, QWidget* parent);

    PianoRollWidget& roll() { return *m_roll; }

    /// Slot k of the Score started when `since` was started.
    void syllableSung(int slot, const QElapsedTimer& since);
    /// Record r of bank phrase k started when `since` was started.
    void phraseSyllableSung(int phrase, int record, const QElapsedTimer& since);
    void performanceEnded();

    /// "画像として保存": the roll as a PNG file of its own size, in the file the user chooses.
    void saveImage();

private:
    Dialogs& m_dialogs;
    PianoRollWidget* m_roll = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace pomelux
