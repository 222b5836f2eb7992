#pragma once

#include "bank/phrase_bank.h"
#include "ui/region_frame.h"

#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollBar;
class QSlider;

namespace pomelux {

/// `Panel7`: the ten stored phrases (selection, lyric box, erase, repeat count), registration,
/// the quick-select buttons, the lyric list and the continuous reading controls.
class PhrasePanel : public RegionFrame {
    Q_OBJECT
public:
    explicit PhrasePanel(QWidget* parent);

    /// The selected phrase, 1..10, the first selected in table order (0 when none is).
    int selectedPhrase() const;
    void select(int k);

    /// Phrase k's lyric box.
    QString lyric(int k) const;
    void setLyric(int k, const QString& text);
    /// The ten lyric boxes as UTF-8, phrase 1 first.
    std::array<std::string, PhraseBank::kPhrases> lyrics() const;

    /// `Memo1`: lines separated by CR LF, as it was filled.
    QString lyricList() const;
    void setLyricList(const QString& text);
    /// The list's selected text, with the CR LF line ends it was filled with.
    QString selectedLyricText() const;

    /// How many times phrase k (1..5) is sung in a row: its bar's position + 1.
    int repeatCount(int k) const;
    /// "ﾌﾚｰｽﾞ1-5に制限".
    bool limitToFive() const;
    /// "リピート" of continuous reading.
    bool repeatAll() const;
    /// `TrackBar26`, 0 (slowest) .. 7 (fastest).
    int speedPosition() const;

    /// Marks phrase k's row as the one being read, and `length` characters from `start` of its
    /// lyric box as the syllable being sung; phrase 0 clears the mark.
    void markSung(int k, int start, int length);
    /// The phrase marked as being read, 0 when none is.
    int sungPhrase() const { return m_sungPhrase; }

signals:
    void registerRequested();
    void recallRequested(int k);
    void eraseRequested(int k);
    void refreshRequested();
    void continuousReadRequested();
    void continuousStopRequested();

private slots:
    void showSpeed(int position);  // TrackBar26
    /// "全選択コピー": the whole list selected, focused and on the clipboard as plain text.
    void copyLyricList();

private:
    struct Row {
        QRadioButton* select = nullptr;
        QLineEdit* lyric = nullptr;
        QScrollBar* repeat = nullptr;  // phrases 1..5 only
    };

    void buildRows();
    void buildQuickSelect();
    void buildLyricList();
    void buildContinuousReading();
    const Row& row(int k) const { return m_rows.at(static_cast<std::size_t>(k - 1)); }

    std::array<Row, PhraseBank::kPhrases> m_rows{};
    QPlainTextEdit* m_lyricList = nullptr;
    QCheckBox* m_limitToFive = nullptr;
    QCheckBox* m_repeatAll = nullptr;
    QSlider* m_speed = nullptr;
    QLabel* m_speedDisplay = nullptr;
    int m_sungPhrase = 0;
};

}  // namespace pomelux
