#pragma once

#include <QDialog>

namespace pomelux {

/// `TAboutBox`, "バージョン情報": the product name and version, and "OK".
class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent);
};

}  // namespace pomelux
