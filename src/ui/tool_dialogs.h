#pragma once

#include <QDialog>

namespace pomelux {

/// A tool dialog shown modally from the "ツール(&T)" menu: `TAboutBox1` ("SysEx送信") and
/// `TAboutBox2` ("MIDI再生"). Until their tools are built they offer only "終了".
class ToolDialog : public QDialog {
public:
    ToolDialog(const char* objectName, const QString& caption, QWidget* parent);
};

}  // namespace pomelux
