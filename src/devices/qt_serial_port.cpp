/*
 * Drives a serial line through one QSerialPort object that is kept for the owner's whole life and
 * opened and closed as needed. The settings live in m_settings, so they can change while the port
 * is closed and reach the device at the next open(). QSerialPort remembers its last error until it
 * is cleared; failures leave here through fail(), which turns that error into a SerialError and
 * clears it so that a later call does not trip over it. write() blocks up to its time limit, while
 * read() gives one character or nothing.
 */
#include "devices/qt_serial_port.h"

#include <QMetaEnum>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <string>

namespace pomelux {

namespace {

QSerialPort::Parity toQt(Parity parity)
{
    switch (parity) {
    case Parity::None:
        return QSerialPort::NoParity;
    case Parity::Odd:
        return QSerialPort::OddParity;
    case Parity::Even:
        return QSerialPort::EvenParity;
    case Parity::Mark:
        return QSerialPort::MarkParity;
    case Parity::Space:
        return QSerialPort::SpaceParity;
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler can
    // warn when an enumerator has no case.
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(StopBits stopBits)
{
    switch (stopBits) {
    case StopBits::One:
        return QSerialPort::OneStop;
    case StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case StopBits::Two:
        return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl toQt(FlowControl flowControl)
{
    switch (flowControl) {
    case FlowControl::None:
        return QSerialPort::NoFlowControl;
    case FlowControl::Hardware:
        return QSerialPort::HardwareControl;
    case FlowControl::Software:
        return QSerialPort::SoftwareControl;
    }
    return QSerialPort::NoFlowControl;
}

}  // namespace

QtSerialPort::QtSerialPort() : m_port(std::make_unique<QSerialPort>()) {}

QtSerialPort::~QtSerialPort() { close(); }

void QtSerialPort::open()
{
    // An open port is left as it is; new settings reach it through applySettings().
    if (m_port->isOpen())
        return;
    m_port->setPortName(QString::fromStdString(m_settings.portName));
    m_port->setReadBufferSize(kBufferBytes);
    if (!m_port->open(QIODevice::ReadWrite))
        fail("opening");
    // A device that refuses its settings is closed again, so a failed open() never leaves isOpen()
    // true. The message was already composed in fail(), before this close.
    try {
        applyLineSettings();
    } catch (...) {
        m_port->close();
        throw;
    }
    lowerModemLines();
}

void QtSerialPort::close()
{
    if (m_port->isOpen())
        m_port->close();
    // Done for a closed port too, so that no old error waits for the next throwOnError().
    m_port->clearError();
}

bool QtSerialPort::isOpen() const { return m_port->isOpen(); }

void QtSerialPort::write(std::string_view bytes, std::chrono::milliseconds timeout)
{
    if (!m_port->isOpen())
        throw SerialError("the serial port is not open");
    const auto size = static_cast<qint64>(bytes.size());
    // QSerialPort only queues the bytes here; the loop below waits until they have gone out.
    if (m_port->write(bytes.data(), size) != size)
        fail("writing to");
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole message, however many waits it takes.
    const Clock::time_point deadline = Clock::now() + timeout;
    while (m_port->bytesToWrite() > 0) {
        // Rounded up, so 0.4 ms left still waits 1 ms instead of counting as expired. A timeout of
        // 0 fails at once if anything is still queued.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        // A wait that merely timed out is no failure in itself: the loop goes round and the
        // deadline decides.
        if (left.count() <= 0 || (!m_port->waitForBytesWritten(static_cast<int>(left.count())) &&
                                  m_port->error() != QSerialPort::NoError && m_port->error() != QSerialPort::TimeoutError))
            fail("writing to");
    }
}

std::optional<char> QtSerialPort::read()
{
    if (!m_port->isOpen())
        throw SerialError("the serial port is not open");
    // Takes in what the system has received, without waiting for more.
    if (m_port->bytesAvailable() == 0)
        m_port->waitForReadyRead(0);
    throwOnError("reading from");
    char character = 0;
    if (m_port->read(&character, 1) == 1)
        return character;
    return std::nullopt;
}

void QtSerialPort::applySettings(const SerialSettings& settings)
{
    // Stored first, because both calls below read m_settings; a closed port picks the values up in
    // open().
    m_settings = settings;
    if (m_port->isOpen()) {
        // The flow control has to be set before the modem lines: Qt refuses to change RTS while
        // hardware control is still in force.
        applyLineSettings();
        lowerModemLines();
    }
}

std::vector<std::string> QtSerialPort::portNames() const
{
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.push_back(info.portName().toStdString());
    return names;
}

void QtSerialPort::applyLineSettings()
{
    // The chain stops at the first setter that is refused, so the error that fail() reports
    // belongs to that one. The cast works because Qt's DataBits values equal the number of bits: 8
    // is Data8.
    const bool applied = m_port->setBaudRate(m_settings.baudRate) &&
                         m_port->setDataBits(static_cast<QSerialPort::DataBits>(m_settings.dataBits)) &&
                         m_port->setParity(toQt(m_settings.parity)) && m_port->setStopBits(toQt(m_settings.stopBits)) &&
                         m_port->setFlowControl(toQt(m_settings.flowControl));
    if (!applied)
        fail("setting up");
}

void QtSerialPort::lowerModemLines()
{
    // A pseudo-terminal has no modem lines, and a device without them is no failure. Under
    // hardware flow control RTS is the flow control's, not ours.
    m_port->setDataTerminalReady(false);
    if (m_settings.flowControl != FlowControl::Hardware)
        m_port->setRequestToSend(false);
    m_port->clearError();
}

void QtSerialPort::throwOnError(const char* doing)
{
    // A read that found nothing reports a time-out: that is what a read that never waits does.
    const QSerialPort::SerialPortError error = m_port->error();
    if (error == QSerialPort::TimeoutError)
        m_port->clearError();
    else if (error != QSerialPort::NoError)
        fail(doing);
}

void QtSerialPort::fail(const char* doing)
{
    // Qt's text comes from errno, which a hang-up leaves stale: its kind of error says more.
    const char* kind = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(m_port->error());
    // Composed before clearError(), which would reset both the error and its text. A result begins
    // like "opening the serial port ttyS0 failed: PermissionError". valueToKey() gives null for a
    // value without a name, hence the fallback word.
    const std::string text = std::string(doing) + " the serial port " + m_settings.portName + " failed: " +
                             (kind ? kind : "error") + " (" + m_port->errorString().toStdString() + ")";
    m_port->clearError();
    throw SerialError(text);
}

}  // namespace pomelux
