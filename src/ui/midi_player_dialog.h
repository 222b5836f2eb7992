#pragma once

#include "tools/midi_file_load.h"
#include "tools/midi_file_player.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace pomelux {

class Dialogs;
class PortLister;

/// `TAboutBox2`, "MIDI再生": plays a Standard MIDI File to output device 0 with play, stop and
/// "リピート". Device 0's name is listed through `ports` once, when the dialog is first shown. A report of the player counts only for the playback it is about. A file loads on a
/// thread of its own, its progress shown in a bar, while the file open before plays on; opening
/// another file or closing the dialog abandons the load.
class MidiPlayerDialog : public QDialog {
    Q_OBJECT
public:
    /// Asks for a file to open; an empty path when the user cancels.
    using FileChooser = std::function<QString(QWidget* parent)>;
    static constexpr int kLongestDeviceName = 31;

    MidiPlayerDialog(MidiOut& out, PortLister& ports, PlayerClock& clock, Dialogs& dialogs, QWidget* parent);
    ~MidiPlayerDialog() override;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setLoader(MidiFileLoad::Loader loader) { m_loader = std::move(loader); }
    MidiFilePlayer& player() { return m_player; }

    /// "開く" once a file was chosen: starts loading it; play is enabled only when it opened.
    void openFile(const QString& path);
    bool loading() const { return m_load != nullptr; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseAndOpen();
    void playClicked();
    void stopClicked();
    void finish();
    /// A playback ended: the report has come over from the player's thread.
    void playbackEnded(MidiFilePlayer::Outcome outcome, std::uint64_t playback);
    void enableButtons(bool play, bool stop);
    /// Shows how far the load has come, and opens the file once it has loaded.
    void followLoad();
    /// Stops following the load and hides its bar; a load still under way is abandoned.
    void dropLoad();

    Dialogs& m_dialogs;
    PortLister& m_lister;
    bool m_listingAsked = false;
    MidiFilePlayer m_player;
    FileChooser m_chooseFile;
    QLineEdit* m_device = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_stop = nullptr;
    QCheckBox* m_repeat = nullptr;
    QProgressBar* m_progress = nullptr;
    MidiFileLoad::Loader m_loader = loadMidiFile;
    std::unique_ptr<MidiFileLoad> m_load;
    QTimer m_loadTimer;
};

}  // namespace pomelux
