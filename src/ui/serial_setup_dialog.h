#pragma once

#include "serial/serial_settings.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;

namespace pomelux {

/// The serial port's "Setup": one drop-down list per setting, pre-set from the port's settings.
/// It opens nothing: on "OK" the caller applies `settings()`, on "Cancel" it leaves the port.
class SerialSetupDialog : public QDialog {
    Q_OBJECT
public:
    /// `portNames` are the ports the platform lists; the port list is editable, so a device path
    /// that is not listed (an adapter, a pseudo-terminal) can be typed in.
    SerialSetupDialog(const SerialSettings& current, const std::vector<std::string>& portNames, QWidget* parent);

    /// The choices as they stand now.
    SerialSettings settings() const;

private:
    QComboBox* m_port = nullptr;
    QComboBox* m_baudRate = nullptr;
    QComboBox* m_dataBits = nullptr;
    QComboBox* m_stopBits = nullptr;
    QComboBox* m_parity = nullptr;
    QComboBox* m_flowControl = nullptr;
};

}  // namespace pomelux
