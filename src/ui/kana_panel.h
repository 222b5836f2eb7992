#pragma once

#include "ui/region_frame.h"

#include <string>
#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace pomelux {

struct KanaKey;

/// "音声記号": the 123 kana buttons, the preview length, the reading-mode box, the Score
/// display and its "BS" and "消去".
class KanaPanel : public RegionFrame {
    Q_OBJECT
public:
    explicit KanaPanel(QWidget* parent);

    void showScore(const std::string& text);
    /// Highlights `length` characters from `start` in the Score display (an empty one is a caret).
    void selectInScore(int start, int length);

    /// Marks the syllable being sung: `length` characters from `start`; a length of 0 clears it.
    void markSung(int start, int length);
    /// The characters marked as being sung, as [start, length); length 0 when none is.
    std::pair<int, int> sungMark() const { return m_sungMark; }

    int previewLength() const;
    bool readingModeTicked() const;
    void setPreviewLength(int milliseconds);
    /// Empties the typed-lyrics field once its text has gone into the Score.
    void clearTypedLyrics();

signals:
    void kanaPressed(const pomelux::KanaKey& key);
    /// The Score display shows another text.
    void scoreShown();
    void readingModeToggled(bool ticked);
    void eraseLastRequested();
    void clearRequested();
    /// Enter in the typed-lyrics field.
    void lyricsTyped(const QString& text);

private:
    void buildKeyboard();

    QSlider* m_previewLength = nullptr;
    QCheckBox* m_readingMode = nullptr;
    QLineEdit* m_display = nullptr;
    std::pair<int, int> m_sungMark{0, 0};
    QLineEdit* m_lyrics = nullptr;
};

}  // namespace pomelux
