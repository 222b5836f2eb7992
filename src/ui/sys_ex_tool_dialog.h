#pragma once

#include "tools/sys_ex_tool.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace pomelux {

class Dialogs;
class PortLister;

/// `TAboutBox1`, "SysEx送信": the SysEx tool on a MIDI port of its own, whose ports `ports`
/// lists once, when the dialog is first shown; the list fills when the names come. Every close,
/// by "終了", Esc or the window's close button, resets and closes that port.
class SysExToolDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 13;
    /// Port names as long as the platform's device names.
    static constexpr int kLongestPortName = 31;

    SysExToolDialog(MidiOut& out, PortLister& ports, Pacer& pacer, Dialogs& dialogs, QWidget* parent);
    ~SysExToolDialog() override;

    SysExTool& tool() { return *m_tool; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Fields;

    void buildPortRow();
    void buildFields();
    void buildButtons();
    void fillPortList(const std::vector<std::string>& names);
    void run(void (SysExTool::*command)());

    Dialogs& m_dialogs;
    PortLister& m_lister;
    bool m_listingAsked = false;
    QComboBox* m_ports = nullptr;
    std::array<QLineEdit*, kFieldCount> m_edits{};
    std::unique_ptr<Fields> m_fields;
    std::unique_ptr<SysExTool> m_tool;  // after the fields it reads
};

}  // namespace pomelux
