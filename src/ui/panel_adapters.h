#pragma once

#include "bank/phrase_controls.h"
#include "files/file_chooser.h"
#include "perform/continuous_controls.h"
#include "perform/kana_controls.h"
#include "perform/loop_locks.h"
#include "perform/performance_controls.h"
#include "perform/voice_source.h"
#include "session/session_controls.h"

class QWidget;

namespace pomelux {

class Dialogs;
class KanaPanel;
class PerformancePanel;
class PhrasePanel;
class PortPanel;
class VoicePanel;

// The core's views of the window's controls, each over the panel that holds those controls.

class PortPanelView : public PortControls {
public:
    explicit PortPanelView(PortPanel& panel) : m_panel(panel) {}
    void setPortNames(const std::vector<std::string>& names) override;

private:
    PortPanel& m_panel;
};

class KanaPanelView : public KanaControls {
public:
    explicit KanaPanelView(KanaPanel& panel) : m_panel(panel) {}
    void showScore(const std::string& text) override;
    void selectInScore(int start, int length) override;
    int previewLength() const override;
    void setPreviewLength(int milliseconds) override;
    bool readingModeTicked() const override;

private:
    KanaPanel& m_panel;
};

class PerformancePanelView : public PerformanceControls {
public:
    explicit PerformancePanelView(PerformancePanel& panel) : m_panel(panel) {}
    bool repeat() const override;
    void setRepeat(bool ticked) override;

private:
    PerformancePanel& m_panel;
};

class VoicePanelView : public VoiceSource {
public:
    explicit VoicePanelView(VoicePanel& panel) : m_panel(panel) {}
    VoiceSetting readVoice(DrumVariant variant) const override;

private:
    VoicePanel& m_panel;
};

/// The phrase panel holds both the bank's controls and those of continuous reading.
class PhrasePanelView : public PhraseControls, public ContinuousControls {
public:
    explicit PhrasePanelView(PhrasePanel& panel) : m_panel(panel) {}

    int selectedPhrase() const override;
    void selectPhrase(int k) override;
    void setLyric(int k, const std::string& text) override;
    std::array<std::string, PhraseBank::kPhrases> lyrics() const override;
    void setLyricList(const std::string& text) override;

    int repeatCount(int phrase) const override;
    bool limitToFive() const override;
    bool repeatAll() const override;
    int speedPosition() const override;

private:
    PhrasePanel& m_panel;
};

/// The window's buttons found by their objectName.
class WindowButtons : public ButtonStates {
public:
    explicit WindowButtons(QWidget& window) : m_window(window) {}
    void setButtonEnabled(std::string_view objectName, bool enabled) override;

private:
    QWidget& m_window;
};

/// Failures as the program's message box, with the cause on stderr for whoever looks.
class MessageBoxErrors : public ErrorReporter {
public:
    MessageBoxErrors(Dialogs& dialogs, QWidget& parent) : m_dialogs(dialogs), m_parent(parent) {}
    using ErrorReporter::reportError;
    void reportError(const std::exception& error, std::string_view text) override;

private:
    Dialogs& m_dialogs;
    QWidget& m_parent;
};

/// The menu's file dialogs (`SaveDialog1`, `OpenDialog1`, `SaveDialog2`) and questions.
class DialogFileChooser : public FileChooser {
public:
    DialogFileChooser(Dialogs& dialogs, QWidget& parent) : m_dialogs(dialogs), m_parent(parent) {}
    std::optional<std::string> chooseFile(FileDialog dialog) override;
    bool confirm(std::string_view question) override;

private:
    Dialogs& m_dialogs;
    QWidget& m_parent;
};

}  // namespace pomelux
