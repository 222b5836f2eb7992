#pragma once

#include "midi/voice_mode.h"

#include "ui/region_frame.h"

#include <string>

class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace pomelux {

/// " 音色チェンジ ": which voice sings, and the program number field `Edit24`.
class VoicePanel : public RegionFrame {
    Q_OBJECT
public:
    explicit VoicePanel(QWidget* parent);

    VoiceMode voiceMode() const;
    std::string programText() const;
    void setProgramText(const QString& text);

    /// ProgramChangeMessage and NoteOnBase as the voice buttons and `Edit24` read now.
    VoiceSetting read(DrumVariant variant) const { return ReadVoiceMode(voiceMode(), programText(), variant); }

private:
    void showProgramNumber();  // ScrollBar17, in hexadecimal in Edit24

    QRadioButton* m_miku = nullptr;
    QRadioButton* m_instrument = nullptr;
    QRadioButton* m_drum = nullptr;
    QLineEdit* m_program = nullptr;
    QScrollBar* m_programBar = nullptr;  // picks the program number by position
};

}  // namespace pomelux
