// Any bytes from a MIDI keyboard, in pieces of any size, through the input parser and the
// singer, with the hold, "歌詞を順に歌う" and the Score changing between pieces: every message
// that leaves is whole (a channel message with its data, or a LyricMessage), and once the
// keyboard is let go no key of channel 1 is left sounding.

#include "keys/keyboard_singer.h"
#include "keys/midi_input_parser.h"
#include "midi/lyric_message.h"
#include "midi/short_message.h"
#include "perform/performance_observer.h"
#include "score/score.h"
#include "timing/pacer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

using namespace pomelux;

class StillPacer : public Pacer {
public:
    void wait(int) override {}
    void processEvents() override {}
    Clock::time_point timelineNow() const override { return {}; }
};

// Checks each message as it leaves and keeps which keys of channel 1 sound.
class CheckingOut : public MidiOut {
public:
    std::vector<std::string> portNames() override { return {}; }
    void open(int) override {}
    void close() override {}
    void reset() override {}
    void sendShort(std::uint32_t packed, DueTime) override
    {
        const std::uint8_t status = packed & 0xFF;
        const std::size_t length = shortMessageLength(status);
        if (!isChannelStatus(status) || length == 0)
            fail("a short message without a channel status");
        for (std::size_t k = 1; k < 3; ++k)
            if (((packed >> (8 * k)) & 0xFF) > (k < length ? 0x7F : 0))
                fail("a data byte out of range, or one past the message");
        if (channelOf(status) != 1)
            return;
        const std::uint8_t kind = statusKind(status), key = (packed >> 8) & 0x7F, velocity = (packed >> 16) & 0x7F;
        if (kind == kNoteOn && velocity > 0)
            sounding[key] = true;
        else if (kind == kNoteOn || kind == kNoteOff)
            sounding[key] = false;
    }
    void sendSysEx(std::span<const std::uint8_t> bytes, DueTime) override
    {
        if (!isLyricMessage(bytes))
            fail("a system exclusive message that is not a lyric");
    }

    static void fail(const char* what)
    {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }

    std::array<bool, 128> sounding{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StillPacer pacer;
    CheckingOut out;
    PerformanceObserver observer;
    Score score;
    for (std::uint8_t code = 0; code < 3; ++code)
        score.enter("あ", code, true);
    KeyboardSinger singer(out, pacer, score, observer);
    MidiInputParser parser;
    // Each piece: a control byte (its low bits the piece's length, its high bits what changes
    // before it), then the bytes.
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        if (control & 0x20)
            singer.hold(!singer.held());
        if (control & 0x40)
            singer.inTurn = !singer.inTurn;
        if (control & 0x80) {
            if (!score.eraseLast())
                score.enter("か", 0x05, true);
        }
        const std::size_t length = std::min<std::size_t>(control & 0x1F, size - at);
        parser.feed({data + at, length}, [&](std::uint32_t packed) { singer.receive(packed, {}); });
        at += length;
    }
    singer.hold(false);
    singer.letGo();
    for (const bool key : out.sounding)
        if (key)
            CheckingOut::fail("a key of channel 1 left sounding after the keyboard was let go");
    return 0;
}
