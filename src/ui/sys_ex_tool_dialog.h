#pragma once

#include "tools/sys_ex_tool.h"

#include <QDialog>

#include <array>
#include <memory>

class QComboBox;
class QLineEdit;

namespace pomelux {

class Dialogs;

/// `TAboutBox1`, "SysEx送信": the SysEx tool on a MIDI port of its own. Every close, by
/// "終了", Esc or the window's close button, resets and closes that port.
class SysExToolDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 13;
    /// Port names as long as the platform's device names.
    static constexpr int kLongestPortName = 31;

    SysExToolDialog(MidiOut& out, Pacer& pacer, Dialogs& dialogs, QWidget* parent);
    ~SysExToolDialog() override;

    SysExTool& tool() { return *m_tool; }
    void done(int result) override;

private:
    class Fields;

    void buildPortRow();
    void buildFields();
    void buildButtons();
    void run(void (SysExTool::*command)());

    Dialogs& m_dialogs;
    QComboBox* m_ports = nullptr;
    std::array<QLineEdit*, kFieldCount> m_edits{};
    std::unique_ptr<Fields> m_fields;
    std::unique_ptr<SysExTool> m_tool;  // after the fields it reads
};

}  // namespace pomelux
