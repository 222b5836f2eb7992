#pragma once

#include <QDialog>

namespace pomelux {

/// `TAboutBox`, "バージョン情報": the product name and version in a sunken panel, what the
/// program is, its licence and home page, and "OK".
class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent);
};

}  // namespace pomelux
