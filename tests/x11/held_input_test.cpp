// Real X input held back during a kana press's waits: the window runs on the xcb platform of an
// Xvfb of its own, with the real QtPacer, and XTest clicks か through the X server.

#include "support/recording_midi_out.h"
#include "x11/x11_window_test.h"
#include "x11/x_pointer.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Hang guards only: a press sings for 200 ms.
constexpr auto kSungWithin = 10s;

/// Counts the LyricMessages as they go out, for the thread that clicks.
class WatchedMidiOut : public RecordingMidiOut {
public:
    using RecordingMidiOut::RecordingMidiOut;
    void sendSysEx(std::span<const std::uint8_t> bytes, DueTime due) override
    {
        RecordingMidiOut::sendSysEx(bytes, due);
        ++lyricsSent;
    }
    std::atomic<int> lyricsSent = 0;
};

class HeldInput : public X11WindowTest<WatchedMidiOut> {
protected:
    void SetUp() override
    {
        openWindow("click");
        if (IsSkipped() || HasFatalFailure())
            return;
        connectPort();
        m_midi.lyricsSent = 0;
    }

    int allNotesOffCount() const
    {
        const auto sent = m_midi.sent();
        return static_cast<int>(std::count(sent.begin(), sent.end(), "B0 7B 00"));
    }

    /// Clicks か `count` times through the X server and lets the event loop run until as many
    /// presses have ended. Each click comes 100 ms after the one before, and not before the
    /// previous press has begun to sing, so every click but the first lands in a press's waits.
    /// The pointer moves only before the first click. Returns when each click was sent.
    std::vector<double> clickKana(int count)
    {
        auto* kana = find<QAbstractButton>("Button6");
        const QPoint at = kana->mapTo(m_window.get(), kana->rect().center());
        const auto window = static_cast<unsigned long>(m_window->winId());
        std::vector<double> clickedAt;
        std::thread user([&] {
            XPointer pointer(m_server.display());
            if (!pointer.connected())
                return;
            const auto giveUp = Clock::now() + kSungWithin;
            pointer.moveTo(window, at.x(), at.y());
            std::this_thread::sleep_for(50ms);
            for (int click = 0; click < count; ++click) {
                if (click > 0) {
                    std::this_thread::sleep_for(100ms);
                    while (m_midi.lyricsSent < click && Clock::now() < giveUp)
                        std::this_thread::sleep_for(1ms);
                }
                pointer.click();
                clickedAt.push_back(steadyMs());
            }
        });

        // The loop the window's handlers return to, as the program's own: polling it wakes
        // nothing that would deliver held input.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (allNotesOffCount() >= count)
                loop.quit();
        });
        QTimer::singleShot(kSungWithin, &loop, &QEventLoop::quit);
        poll.start(10);
        loop.exec();
        user.join();
        return clickedAt;
    }

    /// When the `n`th message (from 0) with these bytes was sent, or -1.
    double sentAt(const std::string& bytes, int n) const
    {
        for (const auto& message : m_midi.messages)
            if (message.bytes == bytes && n-- == 0)
                return message.ms;
        return -1;
    }

    void expectEachClickSungAfterThePressBefore(int count)
    {
        const std::vector<double> clicks = clickKana(count);
        ASSERT_EQ(clicks.size(), static_cast<std::size_t>(count)) << "no X connection to " << m_server.display();

        std::vector<std::string> expected;
        for (int press = 0; press < count; ++press)
            expected.insert(expected.end(), {lyric(0x05), "90 48 64", "B0 7B 00"});
        EXPECT_EQ(m_midi.sent(), expected) << "each click is sung once its press before has ended, with no "
                                              "further input to wake the window";
        std::string kana;
        for (int press = 0; press < count; ++press)
            kana += "か";
        EXPECT_EQ(find<QLineEdit>("Edit1")->text().toStdString(), kana);
        for (int press = 1; press < count; ++press) {
            const double pressBeforeEnded = sentAt("B0 7B 00", press - 1);
            if (pressBeforeEnded >= 0) {
                EXPECT_LT(clicks[static_cast<std::size_t>(press)], pressBeforeEnded)
                    << "click " << press + 1 << " came after the press before had ended: nothing was held";
            }
        }
    }

};

TEST_F(HeldInput, ClickDuringAKanaPressIsSungOnceThePressReturns)
{
    expectEachClickSungAfterThePressBefore(2);
}

// The press that held input runs from the wake-up for the one before; what it holds in turn
// must be woken for again.
TEST_F(HeldInput, ClicksHeldByPressAfterPressAreAllSung)
{
    expectEachClickSungAfterThePressBefore(4);
}

}  // namespace
}  // namespace pomelux::test
