// The built-in module renders on the audio thread, where nothing may allocate or free. The synth
// here renders on a thread of its own, as the audio callback does, while the test thread queues
// every kind of message the program sends between its buffers, as the sending thread does; this
// binary's heap hook counts the rendering thread's calls inside render() alone.
#include "devices/module_synth.h"
#include "devices/voice_bank_loader.h"
#include "midi/lyric_message.h"
#include "midi/short_message.h"
#include "midi/voice_mode.h"
#include "sound/sound_messages.h"
#include "support/allocation_counter.h"
#include "support/offline_module.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pomelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = ModuleSynth::Clock;

std::shared_ptr<const SyllableBank> voiceBank()
{
    static const std::shared_ptr<const SyllableBank> bank = VoiceBankLoader(findVoiceModel()).wait();
    return bank;
}

// Kept where the optimiser cannot see it, which would otherwise drop an allocation freed at once.
void* volatile g_kept = nullptr;

template <class T>
T* kept(T* memory)
{
    g_kept = memory;
    return static_cast<T*>(g_kept);
}

TEST(AllocationCounter, SeesEveryWayToTheHeap)
{
    const struct {
        const char* way;
        std::function<void()> work;
        HeapCalls want;  // at least
    } cases[] = {
        {"new and delete", [] { delete kept(new int(1)); }, {1, 1}},
        {"new[] and delete[]", [] { delete[] kept(new char[100]); }, {1, 1}},
        {"aligned new", [] { delete kept(new std::aligned_storage_t<256, 256>); }, {1, 1}},
        {"a string that grows", [] { kept(std::make_unique<std::string>(100, 'x').get()); }, {2, 2}},
        {"malloc and free", [] { std::free(kept(std::malloc(8))); }, {1, 1}},
        {"calloc", [] { std::free(kept(std::calloc(4, 8))); }, {1, 1}},
        {"realloc", [] { std::free(kept(std::realloc(kept(std::malloc(8)), 1 << 20))); }, {2, 2}},
        {"aligned_alloc", [] { std::free(kept(std::aligned_alloc(64, 64))); }, {1, 1}},
        {"nothing", [] {}, {0, 0}},
    };
    for (const auto& c : cases) {
        auto work = c.work;  // copied outside the count: a std::function may allocate
        const Allocations made = allocationsOf(work);
        EXPECT_GE(made.other.allocated, c.want.allocated) << c.way;
        EXPECT_GE(made.other.freed, c.want.freed) << c.way;
        EXPECT_EQ(made.none(), c.want.none()) << c.way << ": " << made;
        EXPECT_TRUE(made.openMp.none()) << c.way << ": " << made;
    }
}

TEST(AllocationCounter, CountsTheCallingThreadAlone)
{
    std::mutex mutex;
    std::condition_variable turn;
    int asked = 0, done = 0;
    std::thread other([&] {
        std::unique_lock lock(mutex);
        turn.wait(lock, [&] { return asked > 0; });
        delete kept(new int(1));
        std::free(kept(std::malloc(8)));
        done = 1;
        turn.notify_all();
    });
    const Allocations made = allocationsOf([&] {
        std::unique_lock lock(mutex);
        asked = 1;
        turn.notify_all();
        turn.wait(lock, [&] { return done > 0; });
    });
    other.join();
    EXPECT_TRUE(made.none()) << made;
}

constexpr std::size_t kFrames = OfflineModule::kBufferFrames;
constexpr double kRate = OfflineModule::kRate;
constexpr std::size_t kFluidBlock = 64;  // FluidSynth renders in blocks of this many frames

Clock::time_point endOfBuffer(std::size_t count)
{
    return Clock::time_point{} +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(count * kFrames) / kRate));
}

// Known limitation. Debian's FluidSynth 2.3 is built with OpenMP and runs its reverb and chorus
// in a parallel region each time fluid_synth_process renders blocks, on one thread as here:
// GOMP_parallel allocates the region's team (an aligned block of 1568 bytes) and frees it on
// leaving, and makes the thread's pool at its first region. No setting avoids it but turning
// both effects off.
TEST(FluidSynthOnTheAudioThread, KnownLimitationItsEffectsAllocateAnOpenMpTeamEachRender)
{
    constexpr std::size_t kRenders = 20;
    auto rendered = [](bool effects) {
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", kRate);
        fluid_settings_setint(settings, "synth.reverb.active", effects);
        fluid_settings_setint(settings, "synth.chorus.active", effects);
        fluid_synth_t* synth = new_fluid_synth(settings);
        std::vector<float> left(kFrames), right(kFrames);
        std::array<float*, 4> effectsOut{left.data(), right.data(), left.data(), right.data()};
        std::array<float*, 2> dry{left.data(), right.data()};
        Allocations made;
        std::thread([&] {  // a thread of its own: its pool is made here
            for (std::size_t k = 0; k < kRenders; ++k)
                made += allocationsOf([&] {
                    fluid_synth_process(synth, static_cast<int>(kFrames), 4, effectsOut.data(), 2, dry.data());
                });
        }).join();
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return made;
    };
    const Allocations without = rendered(false);
    EXPECT_TRUE(without.none()) << "without reverb and chorus: " << without;
    const Allocations with = rendered(true);
    EXPECT_TRUE(with.other.none()) << with;
    if (with.openMp.none())
        GTEST_SKIP() << "this FluidSynth renders its effects without OpenMP: the limitation is gone";
    EXPECT_EQ(with.openMp.allocated, kRenders + 1) << with;
    EXPECT_EQ(with.openMp.freed, kRenders) << with;
}

/// What a run of buffers asked of the heap inside render(), and how loud it was.
struct Rendered {
    Allocations heap;
    float loudest = 0;
};

/// The audio callback's part: a thread of its own renders the synth buffer after buffer on the
/// test's clock when asked to, and counts inside each render() alone.
class RenderingThread {
public:
    explicit RenderingThread(ModuleSynth& synth) : m_synth(synth), m_thread([this] { run(); }) {}
    ~RenderingThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    RenderingThread(const RenderingThread&) = delete;
    RenderingThread& operator=(const RenderingThread&) = delete;

    /// Renders `buffers` buffers more and waits for them.
    Rendered render(std::size_t buffers)
    {
        std::unique_lock lock(m_mutex);
        m_asked = buffers;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_asked == 0; });
        return m_result;
    }

    /// Where the next buffer begins, while the thread waits to be asked.
    Clock::time_point now() const { return endOfBuffer(m_done); }

private:
    void run()
    {
        std::vector<float> left(kFrames), right(kFrames);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_asked > 0 || m_quit; });
            if (m_quit)
                return;
            Rendered rendered;
            for (std::size_t k = 0; k < m_asked; ++k) {
                std::fill(left.begin(), left.end(), 0.0F);
                std::fill(right.begin(), right.end(), 0.0F);
                const Clock::time_point end = endOfBuffer(m_done + 1);
                rendered.heap += allocationsOf([&] { m_synth.render(left.data(), right.data(), kFrames, end); });
                ++m_done;
                for (std::size_t i = 0; i < kFrames; ++i)
                    rendered.loudest = std::max({rendered.loudest, std::abs(left[i]), std::abs(right[i])});
            }
            m_result = rendered;
            m_asked = 0;
            m_wake.notify_all();
        }
    }

    ModuleSynth& m_synth;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::size_t m_asked = 0;
    std::size_t m_done = 0;
    bool m_quit = false;
    Rendered m_result;
    std::thread m_thread;  // last: it starts once the rest exists
};

Bytes packed(std::uint32_t message) { return shortMessageBytes(message); }

Bytes shortMessage(int status, int data1, int data2 = 0)
{
    return packed(packShort(static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                            static_cast<std::uint8_t>(data2)));
}

Bytes lyric(std::uint8_t code)
{
    const auto message = LyricMessage(code);
    return Bytes(message.begin(), message.end());
}

template <class Span>
Bytes bytesOf(const Span& message)
{
    return Bytes(message.begin(), message.end());
}

// Device-wide controls go to each voice channel in turn, as the sound panel sends them.
std::vector<Bytes> onEveryVoiceChannel(const std::function<std::vector<Bytes>(int channel)>& messages)
{
    std::vector<Bytes> all;
    for (int channel : kVoiceChannels)
        for (Bytes& message : messages(channel))
            all.push_back(std::move(message));
    return all;
}

std::vector<Bytes> controllers(std::uint8_t value)
{
    return onEveryVoiceChannel([value](int channel) {
        std::vector<Bytes> messages;
        const std::uint8_t numbers[] = {91, 93, 1, 7, 11, kEffectSendController};
        for (std::uint8_t number : numbers)
            messages.push_back(packed(controlChange(channel, number, value)));
        return messages;
    });
}

std::vector<Bytes> nrpns(std::uint8_t parameter, std::uint8_t value)
{
    return onEveryVoiceChannel([=](int channel) {
        std::vector<Bytes> messages;
        for (std::uint32_t message : nrpnChange(channel, parameter, value))
            messages.push_back(packed(message));
        return messages;
    });
}

// The program change and the first note of each voice mode, as the voice radio buttons make them.
std::vector<Bytes> voiceModes(const char* program)
{
    std::vector<Bytes> messages;
    for (VoiceMode mode : {VoiceMode::Miku, VoiceMode::Instrument, VoiceMode::Drum})
        for (DrumVariant variant : {DrumVariant::Fixed, DrumVariant::Numbered}) {
            const VoiceSetting setting = ReadVoiceMode(mode, program, variant);
            messages.push_back(packed(setting.ProgramChangeMessage));
            messages.push_back(packed(setting.NoteOnBase));
        }
    return messages;
}

std::vector<Bytes> notes(int status, int velocity)
{
    std::vector<Bytes> messages;
    for (int channel : kVoiceChannels)
        for (int note : {48, 60, 67})
            messages.push_back(shortMessage(status + channel - 1, note, velocity));
    return messages;
}

std::vector<Bytes> lyricsAndNotes()
{
    std::vector<Bytes> messages;
    const std::uint8_t codes[] = {0x00, 0x05, 0x15, 0x6F, 0x7A};
    for (std::uint8_t code : codes) {
        messages.push_back(lyric(code));
        messages.push_back(shortMessage(0x90, 62, 100));
        messages.push_back(shortMessage(0x80, 62, 64));
    }
    messages.push_back(lyric(0x01));
    messages.push_back(shortMessage(0x90, 64, 100));
    return messages;
}

// The sound panel's XG parameter changes: every variation type and EQ type once.
std::vector<Bytes> xgParameters()
{
    std::vector<Bytes> messages;
    for (const VariationEffect& effect : VariationEffectTable)
        if (effect.type) {
            messages.push_back(bytesOf(VariationTypeMessage(*effect.type)));
            messages.push_back(bytesOf(VariationFollowUpMessage));
        }
    for (EqType type : {EqType::Flat, EqType::Jazz, EqType::Pops, EqType::Rock, EqType::Classic})
        messages.push_back(bytesOf(EqTypeMessage(type)));
    return messages;
}

// What the system exclusive tool and the packed commands can send besides: any reset, and the
// longest message the queue takes.
std::vector<Bytes> toolMessages()
{
    Bytes longest(TimedMidiQueue::kMaxBytes, 0x11);
    longest.front() = 0xF0;
    longest.back() = 0xF7;
    return {
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},  // GS reset
        {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7},                                // GM2 ON
        {0xF0, 0x43, 0x13, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},              // XG ON to device 4
        longest,
        {0xFF},  // System Reset
    };
}

std::vector<Bytes> channelModes()
{
    return onEveryVoiceChannel([](int channel) {
        return std::vector<Bytes>{packed(controlChange(channel, 121, 0)), packed(controlChange(channel, 120, 0)),
                                  packed(allNotesOff(channel))};
    });
}

// What a MIDI file plays on each of the sixteen channels, and the player's stop that follows:
// a note-off for each note still sounding and All Notes Off.
std::vector<Bytes> midiFileChannels()
{
    std::vector<Bytes> messages;
    for (int n = 0; n < 16; ++n) {
        const int control = 0xB0 + n;
        for (const Bytes& message : std::vector<Bytes>{
                 shortMessage(control, 0, 0), shortMessage(control, 32, 0), shortMessage(0xC0 + n, 5 * n),
                 shortMessage(control, 101, 0), shortMessage(control, 100, 0), shortMessage(control, 6, 12),
                 shortMessage(0xE0 + n, 0x00, 0x50), shortMessage(0xD0 + n, 60), shortMessage(0x90 + n, 40 + n, 90),
                 shortMessage(0xA0 + n, 40 + n, 70), shortMessage(control, 64, 127)})
            messages.push_back(message);
    }
    return messages;
}

std::vector<Bytes> midiFileStop()
{
    std::vector<Bytes> messages;
    for (int n = 0; n < 16; ++n)
        messages.push_back(shortMessage(0x80 + n, 40 + n, 0));
    for (int channel = 1; channel <= 16; ++channel)
        messages.push_back(packed(allNotesOff(channel)));
    return messages;
}

std::vector<Bytes> systemMessage(SystemMessage message) { return {bytesOf(systemMessageBytes(message))}; }

/// One step of the traffic: messages the test thread queues at once, then the buffers that play them.
struct Step {
    const char* kind;
    std::vector<Bytes> messages;
    bool givesVoice = false;
};

// Notes are held across the steps after them, so that controllers, resets and program changes
// meet sounding voices of FluidSynth and of the singing voice.
std::vector<Step> traffic(bool voiceArrivesMidway)
{
    std::vector<Step> steps{
        {"the first buffers, before any message", {}},
        {"GM ON", systemMessage(SystemMessage::GmOn)},
        {"lyrics, notes on and off", lyricsAndNotes()},
        {"notes on", notes(0x90, 100)},
        {"controllers 91, 93, 1, 7, 11, 94", controllers(100)},
        {"NRPN vibrato rate", nrpns(0x04, 64)},
        {"NRPN vibrato type", nrpns(0x03, 2)},
        {"voice modes' program changes", voiceModes("10")},
        {"notes off", notes(0x80, 64)},
        {"XG ON", systemMessage(SystemMessage::XgOn)},
        {"notes on after XG ON", notes(0x90, 90)},
        {"XG parameter changes", xgParameters()},
        {"GM OFF", systemMessage(SystemMessage::GmOff)},
        {"note-ons of velocity 0", notes(0x90, 0)},
        {"controllers again", controllers(0)},
        {"channel mode messages", channelModes()},
        {"voice modes' program changes again", voiceModes("00")},
        {"the tool's resets and its longest message", toolMessages()},
        {"lyrics and notes after the resets", lyricsAndNotes()},
        {"a MIDI file's messages on every channel", midiFileChannels()},
        {"the MIDI file player's stop", midiFileStop()},
    };
    if (voiceArrivesMidway)
        steps.insert(steps.begin() + 6, Step{"the voice taken up while channel 1 sounds", {}, true});
    return steps;
}

struct Variant {
    const char* name;
    bool voiceAtStart;
    bool voiceMidway;
};

void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

class ModuleRenderAllocation : public ::testing::TestWithParam<Variant> {};

// A step's messages are sent 0.7 ms apart from its first buffer on, so that render() cuts its
// buffers at them, and the step plays on long enough for its notes to start and end.
TEST_P(ModuleRenderAllocation, NoRenderAllocatesOrFreesWhateverTheTraffic)
{
    const Variant variant = GetParam();
    const bool needsVoice = variant.voiceAtStart || variant.voiceMidway;
    if (needsVoice && !voiceBank())
        GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)";
    ModuleSynth synth(kRate, kTestSoundFont, kTestVoiceSendPlugin);
    if (variant.voiceAtStart)
        synth.giveVoice(voiceBank());
    // No warm-up: the program may queue its first message before the audio thread's first buffer.
    RenderingThread audio(synth);
    constexpr std::size_t kBuffersEach = 24;  // 128 ms
    const auto spacing = std::chrono::microseconds(700);
    std::ostringstream faults;
    HeapCalls openMp;
    float loudest = 0;
    for (const Step& step : traffic(variant.voiceMidway)) {
        if (step.givesVoice)
            synth.giveVoice(voiceBank());
        Clock::time_point at = audio.now();
        for (const Bytes& message : step.messages) {
            ASSERT_TRUE(synth.post(message, at)) << step.kind;
            at += spacing;
        }
        const Rendered rendered = audio.render(kBuffersEach);
        loudest = std::max(loudest, rendered.loudest);
        openMp += rendered.heap.openMp;
        if (!rendered.heap.other.none())
            faults << step.kind << ": " << rendered.heap << "\n";
        // Known limitation, FluidSynth's (see the test of FluidSynth alone above): at most one
        // OpenMP team allocated and freed for each block of 64 frames it renders.
        EXPECT_LE(rendered.heap.openMp.allocated, kBuffersEach * kFrames / kFluidBlock + 1) << step.kind;
    }
    EXPECT_EQ(faults.str(), "");
    // Known limitation: the OpenMP runtime keeps nothing but the thread's pool, made at its first
    // parallel region.
    EXPECT_LE(openMp.allocated, openMp.freed + 1);
    EXPECT_GT(loudest, 0.05F) << "the traffic made sound";
}

INSTANTIATE_TEST_SUITE_P(Traffic, ModuleRenderAllocation,
                         ::testing::Values(Variant{"WithoutTheVoice", false, false},
                                           Variant{"WithTheVoice", true, false},
                                           Variant{"WithTheVoiceTakenUpMidway", false, true}),
                         [](const auto& variant) { return std::string(variant.param.name); });

}  // namespace
}  // namespace pomelux::test
