#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QShowEvent;
class QTimer;

namespace pomelux {

class Lamp;
class NameList;

/// "MIDI入力": a MIDI keyboard's source list with its own connect and disconnect, the state of
/// the connection with a lamp that lights as notes come in, and the check boxes that say what
/// the keys do. Not modal; it stays open beside the main window while the keyboard is played.
class MidiInputWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLampMs = 120;  // how long the lamp stays lit after the last message

    explicit MidiInputWindow(QWidget* parent);

    /// Fills the list afresh; no item is selected afterwards.
    void setSourceNames(const std::vector<std::string>& names);
    /// The selected item's index, −1 when none is.
    int selectedIndex() const;
    /// Selects item `index` without reporting a choice.
    void selectSource(int index);
    /// Selects nothing and says that the chosen source `name` is not there now.
    void showMissingChoice(const std::string& name);
    void showConnection(const std::optional<std::string>& source);
    void showActivity();

    bool inTurn() const;
    bool recording() const;
    bool withLengths() const;
    /// Ticks the boxes so, without reporting a change.
    void showOptions(bool inTurn, bool recording, bool withLengths);

signals:
    /// The window has been shown.
    void shown();
    void sourceChosen();
    void refreshRequested();
    void connectRequested();
    void disconnectRequested();
    void restartRequested();
    void optionsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    NameList* m_sources = nullptr;
    QLabel* m_status = nullptr;
    Lamp* m_lamp = nullptr;
    QTimer* m_lampTimer = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_disconnect = nullptr;
    QCheckBox* m_inTurn = nullptr;
    QCheckBox* m_recording = nullptr;
    QCheckBox* m_withLengths = nullptr;
};

}  // namespace pomelux
