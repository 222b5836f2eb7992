/*
 * Builds a form of six drop-down lists and reads them back into a SerialSettings. Five of them
 * come from fixed tables and carry each value as item data beside its text, so reading back never
 * parses a caption. The port is different: its list is editable and its text is the value. The
 * buttons only close the dialog with a result, while settings() reads the boxes afresh on each
 * call, whichever button was pressed.
 */
#include "ui/serial_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pomelux {

namespace {

// Holds numbers and enum values alike as int, so that one table type and one function serve five
// settings; settings() casts the enums back.
struct Choice {
    const char* text;
    int value;
};

// text      baud rate
const Choice kBaudRates[] = {
    {"110", 110},       {"300", 300},       {"600", 600},       {"1200", 1200},     {"2400", 2400},     {"4800", 4800},     {"9600", 9600},     {"19200", 19200},
    {"38400", 38400},   {"57600", 57600},   {"115200", 115200}, {"230400", 230400}, {"460800", 460800},
    {"921600", 921600},
};

// text  data bits
const Choice kDataBits[] = {{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}};

// text   stop bits
const Choice kStopBits[] = {
    {"1", static_cast<int>(StopBits::One)},
#ifdef _WIN32
    {"1.5", static_cast<int>(StopBits::OneAndHalf)},  // Linux serial drivers have no 1.5 stop bits
#endif
    {"2", static_cast<int>(StopBits::Two)},
};

// text         parity
const Choice kParities[] = {
    {"なし", static_cast<int>(Parity::None)}, {"奇数", static_cast<int>(Parity::Odd)},
    {"偶数", static_cast<int>(Parity::Even)}, {"マーク", static_cast<int>(Parity::Mark)},
    {"スペース", static_cast<int>(Parity::Space)},
};

// text                          flow control
const Choice kFlowControls[] = {
    {"なし", static_cast<int>(FlowControl::None)},
    {"ハードウェア (RTS/CTS)", static_cast<int>(FlowControl::Hardware)},
    {"ソフトウェア (XON/XOFF)", static_cast<int>(FlowControl::Software)},
};

// Taking the table by reference lets the compiler deduce its length, so a row can be added without
// changing a count.
template <std::size_t N>
QComboBox* choiceBox(const char* objectName, const Choice (&choices)[N], int current, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    for (const Choice& choice : choices)
        box->addItem(QString::fromUtf8(choice.text), choice.value);
    // A value the list does not offer (set by other means) is still shown as it is.
    if (box->findData(current) < 0)
        box->addItem(QString::number(current), current);
    // This lookup cannot fail now. A baud rate of 31250, for instance, is not in the table: it was
    // added above as "31250", is selected here, and comes back unchanged from settings().
    box->setCurrentIndex(box->findData(current));
    return box;
}

// Only for boxes made by choiceBox(). The port's items carry no data, so this would give 0 for
// them.
int chosen(const QComboBox* box) { return box->currentData().toInt(); }

}  // namespace

SerialSetupDialog::SerialSetupDialog(const SerialSettings& current, const std::vector<std::string>& portNames,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SerialSetup"));
    setWindowTitle(QStringLiteral("Setup"));

    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("Port"));
    m_port->setEditable(true);
    // A name typed and confirmed with Enter stays in the edit field but is not added to the list.
    m_port->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& name : portNames)
        m_port->addItem(QString::fromStdString(name));
    // Must follow the loop, because adding the first item to an empty box selects it and would
    // replace this text. An editable box takes a name that is not listed, and an empty name leaves
    // the field empty.
    m_port->setCurrentText(QString::fromStdString(current.portName));
    m_port->setMinimumContentsLength(28);  // room for a device path

    m_baudRate = choiceBox("BaudRate", kBaudRates, current.baudRate, this);
    m_dataBits = choiceBox("DataBits", kDataBits, current.dataBits, this);
    m_stopBits = choiceBox("StopBits", kStopBits, static_cast<int>(current.stopBits), this);
    m_parity = choiceBox("Parity", kParities, static_cast<int>(current.parity), this);
    m_flowControl = choiceBox("FlowControl", kFlowControls, static_cast<int>(current.flowControl), this);

    auto* form = new QFormLayout;
    struct Row {
        const char* caption;
        char mnemonic;
        QComboBox* box;
    };
    // caption          mnemonic  list
    const Row rows[] = {
        {"ポート", 'P', m_port},           {"ボーレート", 'B', m_baudRate}, {"データビット", 'D', m_dataBits},
        {"ストップビット", 'S', m_stopBits}, {"パリティ", 'A', m_parity},     {"フロー制御", 'F', m_flowControl},
    };
    // The mnemonics must differ from one another, which is why parity has A: P already belongs to
    // the port.
    for (const Row& row : rows) {
        const QString caption = QString::fromUtf8(row.caption);
        // The captions contain no Latin letter to underline, so the key is added in brackets:
        // "ポート(&P)" appears as "ポート(P)".
        auto* label = new QLabel(QStringLiteral("%1(&%2)").arg(caption, QChar::fromLatin1(row.mnemonic)), this);
        // Without a buddy the mnemonic would do nothing; with it, Alt+P moves the focus to the
        // port list.
        label->setBuddy(row.box);
        // The plain caption, so that the bracketed key is not part of the name.
        row.box->setAccessibleName(caption);
        form->addRow(label, row.box);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // Accepting does not check the entries, so the port name may be empty afterwards.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The form was created without a parent; the outer layout takes ownership of it here.
    layout->addLayout(form);
    layout->addWidget(buttons);
}

SerialSettings SerialSetupDialog::settings() const
{
    SerialSettings settings;
    // Spaces around a typed or pasted name are dropped: " /dev/ttyUSB0 " gives "/dev/ttyUSB0".
    settings.portName = m_port->currentText().trimmed().toStdString();
    settings.baudRate = chosen(m_baudRate);
    settings.dataBits = chosen(m_dataBits);
    settings.stopBits = static_cast<StopBits>(chosen(m_stopBits));
    settings.parity = static_cast<Parity>(chosen(m_parity));
    settings.flowControl = static_cast<FlowControl>(chosen(m_flowControl));
    return settings;
}

}  // namespace pomelux
