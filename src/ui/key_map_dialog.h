#pragma once

#include <QDialog>

namespace pomelux {

/// How the note names count octaves, for the places that show them.
QString noteNamingRule();

/// "キー配置": which PC key plays which note at the octave chosen now, which keys choose the
/// octave, and how the notes are named; read from the tables the keyboard piano plays by.
class KeyMapDialog : public QDialog {
public:
    KeyMapDialog(int octavePosition, QWidget* parent);
};

}  // namespace pomelux
