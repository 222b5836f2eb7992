/*
 * Checks that a wrapper round the MIDI output notes messages and port calls in a bounded buffer
 * while passing them on, and that the entries turn into readable lines. The wrapper stamps an
 * entry with the time since the last open, the buffer numbers it and drops the oldest when full,
 * and the decoder explains the bytes. A whole session is also run through the wrapper to compare
 * the record with what the device got. The last part covers a pacer that tells when work such as
 * refreshing the monitor may run.
 */
#include "midi/short_message.h"
#include "monitor/message_decoder.h"
#include "monitor/monitor_buffer.h"
#include "monitor/monitoring_midi_out.h"
#include "monitor/side_work_pacer.h"
#include "perform/kana_press.h"
#include "score/kana_table.h"
#include "sound/sound_messages.h"
#include "support/session_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace pomelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes shortBytes(std::uint32_t packed) { return shortMessageBytes(packed); }

template <typename Message>
Bytes bytesOf(const Message& message)
{
    return Bytes(message.begin(), message.end());
}

// Each kind of message the program sends, built where the program builds it where it can be.
TEST(MessageDecoder, NamesEveryKindOfMessageTheProgramSends)
{
    // Octaves are numbered so that note 72 is C4: 0x60 - 24 gives C4, note 96 is C6 and 61 is C#3.
    // Controller 123 with value 0 is named all notes off, while the row with value 5 stays a plain
    // control change. The pitch bend is shown relative to its centre, 00 40, which makes it 0.
    const struct {
        Bytes bytes;
        const char* line;
    } cases[] = {
        // bytes                                                            decoded line
        {{0xF0, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x05, 0xF7}, "歌詞 か (05)"},
        {{0xF0, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x7A, 0xF7}, "歌詞 を・うぉ (7A)"},
        {{0xF0, 0x43, 0x79, 0x09, 0x11, 0x0A, 0x00, 0x33, 0xF7}, "歌詞 ? (33)"},  // no button has it
        {shortBytes(kPreviewNoteOn), "ノートオン ch1 C4 ベロシティ 100"},
        {shortBytes(0x646091 - 24 * 256), "ノートオン ch2 C4 ベロシティ 100"},
        {shortBytes(0x646099), "ノートオン ch10 C6 ベロシティ 100"},
        {{0x80, 0x3D, 0x7F}, "ノートオフ ch1 C#3 ベロシティ 127"},  // the keyboard piano's
        {shortBytes(allNotesOff(10)), "オールノートオフ ch10"},
        {shortBytes(allNotesOff(1)), "オールノートオフ ch1"},
        {{0xB0, 0x78, 0x00}, "オールサウンドオフ ch1"},
        {shortBytes(packShort(0xC1, 0x05)), "プログラムチェンジ ch2 05"},
        {shortBytes(packShort(0xC0, 0x7F)), "プログラムチェンジ ch1 7F"},
        {shortBytes(controlChange(1, 91, 0)), "コントロールチェンジ ch1 91 = 0"},
        {shortBytes(controlChange(10, 7, 127)), "コントロールチェンジ ch10 7 = 127"},
        {shortBytes(controlChange(2, 123, 5)), "コントロールチェンジ ch2 123 = 5"},
        {bytesOf(VariationTypeMessage({107, 0})), "XG バリエーションタイプ 107/0"},
        {bytesOf(VariationFollowUpMessage), "XG パラメーター 02 01 5A 01 7F"},
        {bytesOf(EqTypeMessage(EqType::Rock)), "XG EQタイプ 3"},
        {bytesOf(systemMessageBytes(SystemMessage::GmOn)), "GM ON"},
        {bytesOf(systemMessageBytes(SystemMessage::GmOff)), "GM OFF"},
        {bytesOf(systemMessageBytes(SystemMessage::XgOn)), "XG ON"},
        {{0xF0, 0x43, 0x79, 0x09, 0x11, 0x01, 0x02, 0xF7}, "NSX-39 コマンド 01 02"},
        {{0xF0, 0x01, 0x02, 0xF7}, "システムエクスクルーシブ 4 バイト"},
        {{0xE0, 0x00, 0x40}, "ピッチベンド ch1 0"},
        {{}, "（状態バイトがなく送られない）"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeMessage(c.bytes), c.line) << hexBytes(c.bytes);
}

TEST(MessageDecoder, ALineHoldsTheTimeTheBytesAndTheirMeaning)
{
    MonitorBuffer buffer;
    // The clock does not start at 0, which shows that times are counted from the open at 1500:
    // 1600.25 - 1500 = 100.25, written as 100.2.
    double now = 1000;
    RecordingMidiOut device{[&] { return now; }};
    MonitoringMidiOut out(device, buffer, [&] { return now; });
    now = 1500;
    out.open(0);
    now = 1600.25;
    out.sendShort(kPreviewNoteOn, std::chrono::steady_clock::now());
    out.reset();
    out.close();
    // A new open starts the count again, so its line reads 0.0 although the clock has not moved.
    out.open(-1);
    const std::vector<MonitorEntry> entries = buffer.since(0);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(monitorLine(entries[0]), "       0.0 ms  — ポート 0 を開く");
    EXPECT_EQ(monitorLine(entries[1]), "     100.2 ms  90 48 64                        ノートオン ch1 C4 ベロシティ 100");
    EXPECT_EQ(monitorLine(entries[2]), "     100.2 ms  — リセット（全チャンネルにオールサウンドオフとオールノートオフ）");
    EXPECT_EQ(monitorLine(entries[3]), "     100.2 ms  — ポートを閉じる");
    EXPECT_EQ(monitorLine(entries[4]), "       0.0 ms  — ポート -1（仮想ポート） を開く");
}

TEST(MonitorBuffer, HoldsItsBoundUnderABurstAndKeepsTheNewest)
{
    constexpr int kBurst = 100'000;
    MonitorBuffer buffer;
    RecordingMidiOut device{[] { return 0.0; }};
    // The recording output keeps messages only while a port is open. Opening the device itself,
    // not the wrapper, leaves no entry in the buffer, so the sequence numbers count the burst
    // alone.
    device.open(0);
    MonitoringMidiOut out(device, buffer, [] { return 0.0; });
    for (int i = 0; i < kBurst; ++i)
        out.sendShort(packShort(0x90, static_cast<std::uint8_t>(i % 128), 0x64), std::chrono::steady_clock::now());

    EXPECT_EQ(device.messages.size(), static_cast<std::size_t>(kBurst)) << "every message still goes out";
    EXPECT_EQ(buffer.size(), MonitorBuffer::kDefaultCapacity);
    EXPECT_EQ(buffer.capacity(), MonitorBuffer::kDefaultCapacity);
    EXPECT_EQ(buffer.next(), static_cast<std::uint64_t>(kBurst));
    const std::vector<MonitorEntry> kept = buffer.since(0);
    ASSERT_EQ(kept.size(), MonitorBuffer::kDefaultCapacity);
    // Sequences run from 0 to 99,999, and with a capacity of N the kept ones start at 100,000 - N.
    EXPECT_EQ(kept.front().sequence, kBurst - MonitorBuffer::kDefaultCapacity);
    EXPECT_EQ(kept.back().sequence, kBurst - 1u);
    // The last note is 99,999 % 128 = 31, so the bytes are 90 1F 64.
    EXPECT_EQ(hexBytes(Bytes(kept.back().kept().begin(), kept.back().kept().end())),
              hexBytes(shortBytes(packShort(0x90, (kBurst - 1) % 128, 0x64))));

    const std::vector<MonitorEntry> firstFew = buffer.since(0, 3);
    ASSERT_EQ(firstFew.size(), 3u);
    EXPECT_EQ(firstFew.front().sequence, buffer.oldest());
    // Only 99,998 and 99,999 are left from there, fewer than the limit of 3.
    EXPECT_EQ(buffer.since(kBurst - 2, 3).size(), 2u);

    buffer.clear();
    EXPECT_TRUE(buffer.since(0).empty());
    out.sendShort(allNotesOff(1), std::chrono::steady_clock::now());
    EXPECT_EQ(buffer.since(0).front().sequence, static_cast<std::uint64_t>(kBurst)) << "numbering goes on";
}

TEST(MonitorBuffer, AMessageLongerThanAnEntryKeepsItsLengthAndItsStart)
{
    MonitorBuffer buffer(4);
    RecordingMidiOut device{[] { return 0.0; }};
    MonitoringMidiOut out(device, buffer, [] { return 0.0; });
    // Start and end bytes differ from the filler: the kept part ends within the 11s, and the
    // ellipsis stands for the rest up to F7.
    Bytes block(40, 0x11);
    block.front() = 0xF0;
    block.back() = 0xF7;
    out.sendSysEx(block, std::chrono::steady_clock::now());
    const MonitorEntry entry = buffer.since(0).at(0);
    EXPECT_EQ(entry.length, 40u);
    EXPECT_EQ(entry.kept().size(), MonitorEntry::kKeptBytes);
    EXPECT_THAT(monitorLine(entry), ::testing::HasSubstr("11 11 …"));
}

/// The session built with the monitor in front of its output, as the window builds it.
class MonitoredSessionTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        monitoredSession.start();
    }

    // Builds the same type as the recording output's, leaving out port calls, so that both lists
    // can be compared directly. The times are those since connecting, not the pacer's.
    std::vector<RecordingMidiOut::Message> monitored() const
    {
        std::vector<RecordingMidiOut::Message> messages;
        for (const MonitorEntry& entry : buffer.since(0))
            if (entry.kind == MonitorEntry::Kind::Message)
                messages.push_back({entry.msSinceConnect, hexBytes(Bytes(entry.kept().begin(), entry.kept().end()))});
        return messages;
    }

    // Order matters: the monitor refers to the buffer and the session to the monitor, so each must
    // be built before its user and destroyed after it.
    MonitorBuffer buffer;
    MonitoringMidiOut monitor{midi, buffer, [this] { return pacer.now(); }};
    Session monitoredSession{monitor, pacer, views()};
};

TEST_F(MonitoredSessionTest, AReadAloudIsRecordedMessageForMessageWithItsTimes)
{
    monitoredSession.ports().connectPort();
    // `connectPort` returns after the settling wait, so the moment of opening lies that much
    // earlier. With the open at 0 and a wait of 100 ms the pacer stands at 100, and 100 - 100
    // gives 0.
    const double connectedAt = pacer.now() - MidiLink::kConnectSettleMs;
    for (int button : {6, 11, 16})  // か さ た
        monitoredSession.score().pressKana(*kanaByButton(button));
    monitoredSession.performances().readAloud();

    std::vector<RecordingMidiOut::Message> sent = midi.messages;
    for (auto& message : sent)
        message.ms -= connectedAt;
    ASSERT_GT(sent.size(), 20u);
    EXPECT_EQ(monitored(), sent);
}

TEST_F(MonitoredSessionTest, WithNoPortOpenItShowsWhatWouldHaveBeenSent)
{
    monitoredSession.score().pressKana(*kanaByButton(6));
    EXPECT_TRUE(midi.messages.empty()) << "the device heard nothing";
    // The waits are kept without a port: lyric at 0, note-on after its 100 ms, all notes off at
    // 200.
    EXPECT_THAT(monitored(), ::testing::ElementsAre(RecordingMidiOut::Message{0, lyric(0x05)},
                                                    RecordingMidiOut::Message{100, "90 48 64"},
                                                    RecordingMidiOut::Message{200, "B0 7B 00"}));
}

// The window's session sends through the monitor: an output's reason for failing to open must
// come through it to the error box.
TEST_F(MonitoredSessionTest, AnOpenFailureReachesTheSessionThroughTheMonitor)
{
    midi.failingOpens = OpenFailure{"音声出力を開けません", "no audio output"};
    monitoredSession.ports().connectPort();
    EXPECT_THAT(errors.texts, ::testing::ElementsAre("音声出力を開けません"));
}

}  // namespace
}  // namespace pomelux::test

namespace pomelux::test {
namespace {

/// A pacer that runs a probe inside its waits and its event-processing points.
class ProbingPacer : public Pacer {
public:
    void wait(int) override { duringWait(); }
    void processEvents() override { duringPoint(); }
    Clock::time_point timelineNow() const override { return {}; }

    // Callable from the start, because an empty `std::function` would throw if a wait came before
    // a probe was set.
    std::function<void()> duringWait = [] {};
    std::function<void()> duringPoint = [] {};
};

// Side work (the monitor's refresh) may run while a wait pumps events, far from its deadline,
// and when nothing waits; never at an event-processing point, which a send follows at once.
TEST(SideWorkPacer, AllowsSideWorkInsideWaitsAndWhenIdleButNotAtEventPoints)
{
    ProbingPacer inner;
    SideWorkPacer pacer(inner);
    std::vector<std::string> seen;
    // Asks for permission at the moment of the call, so the answer belongs to the place named.
    const auto note = [&](const char* where) { seen.push_back(std::string(where) + (pacer.sideWorkAllowed() ? " yes" : " no")); };

    note("idle");
    inner.duringWait = [&] { note("wait"); };
    inner.duringPoint = [&] {
        note("point");
        // Goes through the outer pacer, so a wait is nested inside a point. It must allow side
        // work while it runs and then bring back the refusal, not the idle state.
        pacer.wait(100);  // a kana press handled at the point
        note("point again");
    };
    pacer.wait(10);
    pacer.processEvents();
    note("after");
    EXPECT_THAT(seen, ::testing::ElementsAre("idle yes", "wait yes", "point no", "wait yes", "point again no", "after yes"));
}

}  // namespace
}  // namespace pomelux::test
