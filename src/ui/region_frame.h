#pragma once

#include <QGroupBox>

namespace pomelux {

/// A titled region of the main window, drawn as a panel on the window's teal.
class RegionFrame : public QGroupBox {
public:
    RegionFrame(const QString& title, QWidget* parent);
};

}  // namespace pomelux
