#pragma once

#include "serial/serial_port.h"
#include "support/recording_midi_out.h"

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pomelux::test {

/// A serial port that logs every open, close and write with the time of its clock, hands out
/// the characters a test put in one at a time, and fails where the test says. Like a device, it
/// refuses to read or write while it is closed.
class FakeSerialPort : public SerialPort {
public:
    struct Write {
        double ms;           // time of writing on the injected clock
        std::string bytes;   // "33 36 0A"
        long long timeoutMs;
        bool operator==(const Write&) const = default;
        friend void PrintTo(const Write& w, std::ostream* os)
        {
            *os << w.ms << " ms: " << w.bytes << " (" << w.timeoutMs << " ms)";
        }
    };

    explicit FakeSerialPort(std::function<double()> clock) : m_clock(std::move(clock)) {}

    void open() override
    {
        if (m_open)
            return;
        if (openFails) {
            calls.push_back("open failed");
            throw SerialError("cannot open the serial port " + m_settings.portName);
        }
        calls.push_back("open");
        m_open = true;
    }
    void close() override
    {
        if (m_open)
            calls.push_back("close");
        m_open = false;
    }
    bool isOpen() const override { return m_open; }

    void write(std::string_view bytes, std::chrono::milliseconds timeout) override
    {
        if (!m_open)
            throw SerialError("write to a closed serial port");
        if (writeFails)
            throw SerialError("writing to the serial port timed out");
        writes.push_back({m_clock(), hexBytes({bytes.begin(), bytes.end()}), timeout.count()});
    }

    std::optional<char> read() override
    {
        if (!m_open)
            throw SerialError("read from a closed serial port");
        if (readFails)
            throw SerialError("the serial port went away");
        ++reads;
        if (incoming.empty())
            return std::nullopt;
        const char character = incoming.front();
        incoming.pop_front();
        return character;
    }

    SerialSettings settings() const override { return m_settings; }
    void applySettings(const SerialSettings& settings) override { m_settings = settings; }
    std::vector<std::string> portNames() const override { return ports; }

    /// Characters that arrive, to be read one at a time.
    void receive(std::string_view text) { incoming.insert(incoming.end(), text.begin(), text.end()); }

    /// The bytes of every write alone, in order.
    std::vector<std::string> written() const
    {
        std::vector<std::string> texts;
        for (const Write& w : writes)
            texts.push_back(w.bytes);
        return texts;
    }

    std::vector<std::string> calls;  // "open", "close", "open failed"
    std::vector<Write> writes;
    std::deque<char> incoming;
    std::vector<std::string> ports{"ttyS0", "ttyUSB0"};
    int reads = 0;
    bool openFails = false;
    bool readFails = false;
    bool writeFails = false;

private:
    std::function<double()> m_clock;
    SerialSettings m_settings;
    bool m_open = false;
};

}  // namespace pomelux::test
