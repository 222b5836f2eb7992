// The built-in module's sound rendered buffer by buffer on the test's own clock: what each
// message does and at which sample, without an audio device.
#include "devices/module_synth.h"
#include "devices/voice_bank_loader.h"
#include "midi/lyric_message.h"
#include "score/kana_table.h"
#include "support/audio_measures.h"
#include "support/hang_guard.h"
#include "support/offline_module.h"
#include "support/pitch_estimate.h"
#include "support/pitch_track.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

namespace pomelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kRate = OfflineModule::kRate;
constexpr int kC4 = 60;

std::shared_ptr<const SyllableBank> voiceBank()
{
    static const std::shared_ptr<const SyllableBank> bank = VoiceBankLoader(findVoiceModel()).wait();
    return bank;
}

#define NEEDS_VOICE()                                                                                         \
    if (!voiceBank())                                                                                         \
    GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)"

Bytes lyric(std::uint8_t code)
{
    const auto message = LyricMessage(code);
    return Bytes(message.begin(), message.end());
}

Bytes noteOn(int channel, int note, int velocity = 100)
{
    return {static_cast<std::uint8_t>(0x90 + channel - 1), static_cast<std::uint8_t>(note),
            static_cast<std::uint8_t>(velocity)};
}

Bytes noteOff(int channel, int note) { return {static_cast<std::uint8_t>(0x80 + channel - 1), static_cast<std::uint8_t>(note), 0x40}; }

Bytes control(int channel, int number, int value)
{
    return {static_cast<std::uint8_t>(0xB0 + channel - 1), static_cast<std::uint8_t>(number),
            static_cast<std::uint8_t>(value)};
}

Bytes program(int channel, int number)
{
    return {static_cast<std::uint8_t>(0xC0 + channel - 1), static_cast<std::uint8_t>(number)};
}

// What is wrong with the pitch of the held part from `fromMs` to `toMs`, in windows of
// `windowMs`; empty when every window is within `cents` of `note`. The search stays within a
// few semitones of the note, where no ratio of two strong harmonics can pass for the pitch.
std::string pitchFaults(OfflineModule& module, double fromMs, double toMs, int note, double windowMs = 50,
                        double cents = 10)
{
    const double want = noteFrequency(note);
    std::ostringstream faults;
    for (double at = fromMs; at + windowMs <= toMs; at += windowMs) {
        const auto hz = estimatePitch(module.between(at, at + windowMs), kRate, want / 1.2, want * 1.2);
        if (!hz)
            faults << " no pitch at " << at << " ms;";
        else if (std::abs(centsBetween(*hz, want)) > cents)
            faults << " " << *hz << " Hz at " << at << " ms;";
    }
    return faults.str();
}

// The spectral shape of a syllable sung alone at C4, over its held part.
// Where a sung note is held on its vowel: the longest consonants and their way into the vowel
// take up to a quarter of a second.
constexpr double kHeldFromMs = 250;
// The SoundFont's own samples wander by a few cents about their pitch.
constexpr double kSampleWindowMs = 100, kSampleCents = 15;

std::vector<double> sungShape(std::uint8_t code)
{
    OfflineModule module(voiceBank());
    module.send(lyric(code), 0);
    module.send(noteOn(1, kC4), 1);
    return harmonicShape(module.between(200, 400), noteFrequency(kC4), kRate);
}

Bytes bend(int channel, int value)
{
    return {static_cast<std::uint8_t>(0xE0 + channel - 1), static_cast<std::uint8_t>(value & 0x7F),
            static_cast<std::uint8_t>(value >> 7)};
}

// The module's vibrato parameters, set by NRPN 70/lsb and data entry as the sound controls send them.
constexpr int kVibratoType = 0x03, kVibratoRate = 0x04;

std::vector<Bytes> nrpn(int channel, int lsb, int value)
{
    return {control(channel, 0x63, 0x70), control(channel, 0x62, lsb), control(channel, 0x06, value)};
}

void sendAll(OfflineModule& module, const std::vector<Bytes>& messages, double ms)
{
    for (const Bytes& message : messages)
        module.send(message, ms);
}

// Straight, without the vibrato, so that every window of a held note holds its pitch.
TEST(ModuleSynth, EverySyllableIsSungAtThePitchOfItsNote)
{
    NEEDS_VOICE();
    OfflineModule module(voiceBank());
    sendAll(module, nrpn(1, kVibratoType, 0), 0);
    std::ostringstream faults;
    double at = 0;
    for (const KanaKey& key : KanaTable) {
        for (int note : {48, kC4, 72}) {
            module.send(lyric(key.code), at);
            module.send(noteOn(1, note), at + 1);
            module.send(noteOff(1, note), at + 601);
            if (const std::string fault = pitchFaults(module, at + kHeldFromMs, at + 600, note); !fault.empty())
                faults << key.kana << " at note " << note << ":" << fault << "\n";
            at += 650;
        }
    }
    EXPECT_EQ(faults.str(), "");
}

// A MIDI keyboard sends each key's lyric and note together, at the same sample; a key played
// legato sends them while the note before is still held, and its note-off after them.
TEST(ModuleSynth, ALyricAtTheSampleOfItsNoteSingsThatSyllableAlsoLegato)
{
    NEEDS_VOICE();
    constexpr std::uint8_t kA = 0x00, kI = 0x01;
    const auto a = sungShape(kA);
    const auto i = sungShape(kI);

    OfflineModule together(voiceBank());
    together.send(lyric(kI), 0);  // the lyric the module held before
    together.send(lyric(kA), 500);
    together.send(noteOn(1, kC4), 500);
    const auto sungTogether = harmonicShape(together.between(700, 900), noteFrequency(kC4), kRate);
    EXPECT_LT(shapeDistance(sungTogether, a), shapeDistance(sungTogether, i));

    OfflineModule legato(voiceBank());
    legato.send(lyric(kI), 0);
    legato.send(noteOn(1, kC4), 0);
    legato.send(lyric(kA), 500);
    legato.send(noteOn(1, kC4 + 2), 500);
    legato.send(noteOff(1, kC4), 500);
    EXPECT_EQ(pitchFaults(legato, 500 + kHeldFromMs, 1000, kC4 + 2, 50, 40), "") << "the new key's pitch, held";
    const auto sungLegato = harmonicShape(legato.between(800, 1000), noteFrequency(kC4 + 2), kRate);
    EXPECT_LT(shapeDistance(sungLegato, sungShape(kA)), shapeDistance(sungLegato, i)) << "the new syllable";
}

TEST(ModuleSynth, SyllablesWithOtherVowelsDifferInSpectrum)
{
    NEEDS_VOICE();
    const struct {
        std::uint8_t a, b;
    } pairs[] = {{0x00, 0x01}, {0x04, 0x03}, {0x02, 0x00}};  // あ い, お え, う あ
    for (const auto& pair : pairs) {
        const auto a = sungShape(pair.a);
        EXPECT_LT(shapeDistance(a, sungShape(pair.a)), 0.05) << "the same syllable again";
        EXPECT_GT(shapeDistance(a, sungShape(pair.b)), 0.15) << int(pair.a) << " and " << int(pair.b);
    }
}

// Each message lands at the sample where it arrived in its buffer: the voice within the few
// samples of its fade-in, FluidSynth within the 64 frames it renders at once.
TEST(ModuleSynth, AMessageSoundsAtTheSampleItArrived)
{
    NEEDS_VOICE();
    const struct {
        int channel;
        std::size_t lateness;  // frames
    } cases[] = {{1, 16}, {2, 64}};
    for (const auto& c : cases) {
        for (double ms : {30.5, 31.5, 40.0}) {
            OfflineModule module(voiceBank());
            module.send(lyric(0x05), 0);
            module.send(noteOn(c.channel, kC4), ms);
            const auto onset = firstSound(module.between(0, 100));
            ASSERT_TRUE(onset) << "channel " << c.channel;
            const std::size_t due = OfflineModule::frameAt(ms);
            EXPECT_GE(*onset, due) << "channel " << c.channel << " at " << ms << " ms";
            EXPECT_LE(*onset, due + c.lateness) << "channel " << c.channel << " at " << ms << " ms";
        }
    }
}

TEST(ModuleSynth, EachEndOfTheNoteSilencesTheVoiceWithin50Ms)
{
    NEEDS_VOICE();
    const struct {
        Bytes end;
        bool silences;
    } cases[] = {
        {control(1, 123, 0), true},  // All Notes Off
        {control(1, 120, 0), true},  // All Sound Off
        {noteOff(1, kC4), true},
        {noteOn(1, kC4, 0), true},
        {noteOff(1, 62), false},  // another note's end
        {control(2, 123, 0), false},
    };
    for (const auto& c : cases) {
        OfflineModule module(voiceBank());
        module.send(lyric(0x00), 0);
        module.send(noteOn(1, kC4), 1);
        module.send(c.end, 300);
        const double held = rms(module.between(200, 300));
        const double after = rms(module.between(350, 450));
        ASSERT_GT(held, 1e-3);
        if (c.silences)
            EXPECT_LT(after, 0.01 * held) << "after " << int(c.end[0]) << " " << int(c.end[1]);
        else
            EXPECT_GT(after, 0.3 * held) << "after " << int(c.end[0]) << " " << int(c.end[1]);
    }
}

TEST(ModuleSynth, ChannelOnesVolumeAndExpressionScaleTheVoice)
{
    NEEDS_VOICE();
    auto loudness = [](std::vector<Bytes> controls) {
        OfflineModule module(voiceBank());
        for (const Bytes& message : controls)
            module.send(message, 0);
        module.send(lyric(0x00), 0);
        module.send(noteOn(1, kC4), 1);
        return 20 * std::log10(rms(module.between(200, 400)) + 1e-12);
    };
    const double full = loudness({control(1, 7, 127), control(1, 11, 127)});
    // On the General MIDI curve, half the controller is some 12 dB down.
    EXPECT_NEAR(loudness({control(1, 7, 64), control(1, 11, 127)}) - full, -12, 2);
    EXPECT_NEAR(loudness({control(1, 7, 127), control(1, 11, 64)}) - full, -12, 2);
    EXPECT_LT(loudness({control(1, 7, 0)}) - full, -100);
    EXPECT_LT(loudness({control(1, 7, 0), control(1, 121, 0)}) - full, -100)
        << "Reset All Controllers leaves the volume as it was";
    EXPECT_NEAR(loudness({control(1, 11, 0), control(1, 121, 0)}) - loudness({}), 0, 0.5)
        << "and brings the expression back";
    EXPECT_NEAR(loudness({control(1, 7, 0), Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}) - loudness({}), 0, 0.5)
        << "GM ON brings the volume back";
}

// Without the voice channel 1 is FluidSynth's "Voice Oohs", which no program change moves.
TEST(ModuleSynth, WithoutTheVoiceChannelOneSingsVoiceOohsAtPitchWhateverTheProgram)
{
    auto render = [](const Bytes& before) {
        OfflineModule module;
        if (!before.empty())
            module.send(before, 0);
        module.send(lyric(0x05), 0);
        module.send(noteOn(1, kC4), 10);
        const auto held = module.between(0, 500);
        return std::make_pair(std::vector<float>(held.begin(), held.end()), pitchFaults(module, 200, 500, kC4, kSampleWindowMs, kSampleCents));
    };
    const auto [plain, faults] = render({});
    EXPECT_GT(rms(plain), 1e-3);
    EXPECT_EQ(faults, "");
    const Bytes others[] = {program(1, 0), program(1, 0x10), {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0xFF}};
    for (const Bytes& before : others)
        EXPECT_EQ(render(before).first, plain) << "after " << int(before[0]) << " " << int(before[1 % before.size()]);
}

std::vector<double> instrumentShape(const std::vector<Bytes>& before, int note = kC4)
{
    OfflineModule module;
    for (const Bytes& message : before)
        module.send(message, 0);
    module.send(noteOn(2, note), 10);
    return harmonicShape(module.between(100, 300), noteFrequency(note), kRate);
}

TEST(ModuleSynth, AProgramChangeOnChannelTwoPlaysThatInstrumentAtPitch)
{
    const int programs[] = {0, 73, 80};  // piano, flute, square lead
    std::vector<std::vector<double>> shapes;
    for (int number : programs) {
        OfflineModule module;
        module.send(program(2, number), 0);
        module.send(noteOn(2, kC4), 10);
        EXPECT_GT(rms(module.between(100, 300)), 1e-3) << "program " << number;
        EXPECT_EQ(pitchFaults(module, 100, 500, kC4, kSampleWindowMs, kSampleCents), "") << "program " << number;
        shapes.push_back(instrumentShape({program(2, number)}));
    }
    for (std::size_t a = 0; a < shapes.size(); ++a)
        for (std::size_t b = a + 1; b < shapes.size(); ++b)
            EXPECT_GT(shapeDistance(shapes[a], shapes[b]), 0.15) << programs[a] << " and " << programs[b];
}

// Every reset the module takes, one to another device number among them.
const Bytes kResets[] = {
    {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},                                // GM ON
    {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},              // XG ON
    {0xF0, 0x43, 0x13, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},              // XG ON to device 4
    {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},  // GS reset
    {0xFF},                                                              // System Reset
};

TEST(ModuleSynth, EveryResetGivesChannelTwoBackItsPiano)
{
    const auto piano = instrumentShape({});
    const auto lead = instrumentShape({program(2, 80)});
    for (const Bytes& reset : kResets) {
        const auto shape = instrumentShape({program(2, 80), reset});
        EXPECT_LT(shapeDistance(shape, piano), 0.05) << int(reset[1 % reset.size()]);
        EXPECT_GT(shapeDistance(shape, lead), 0.15) << int(reset[1 % reset.size()]);
    }
    EXPECT_GT(shapeDistance(instrumentShape({program(2, 80), {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7}}), piano), 0.15)
        << "GM OFF resets nothing";
}

TEST(ModuleSynth, ChannelTenPlaysDrums)
{
    OfflineModule module;
    module.send(noteOn(10, 38), 10);  // acoustic snare
    EXPECT_GT(rms(module.between(10, 200)), 1e-3);
    EXPECT_FALSE(estimatePitch(module.between(30, 130), kRate)) << "a snare has no pitch";
}

TEST(ModuleSynth, ReverbAndChorusFollowTheirControllers)
{
    auto render = [](int reverb, int chorus) {
        OfflineModule module;
        module.send(program(2, 80), 0);
        module.send(control(2, 91, reverb), 0);
        module.send(control(2, 93, chorus), 0);
        module.send(noteOn(2, kC4), 10);
        module.send(noteOff(2, kC4), 300);
        const auto all = module.between(0, 900);
        return std::vector<float>(all.begin(), all.end());
    };
    const auto dry = render(0, 0), reverb = render(127, 0), chorus = render(0, 127);
    auto tail = [](const std::vector<float>& s) {
        return rms(std::span(s).subspan(OfflineModule::frameAt(600), OfflineModule::frameAt(300)));
    };
    EXPECT_GT(tail(reverb), 2 * tail(dry) + 1e-5) << "the reverb rings on after the note";
    std::vector<float> difference(dry.size());
    for (std::size_t k = 0; k < dry.size(); ++k)
        difference[k] = chorus[k] - dry[k];
    EXPECT_GT(rms(difference), 0.1 * rms(dry)) << "the chorus changes the sound";
}

// The voice's part after its note ends, and its whole part, with channel 1's controllers first.
struct VoiceRender {
    std::vector<float> all;
    double tail;  // from 150 ms after the note's end, when the dry voice has long gone
};

VoiceRender singWith(const std::vector<Bytes>& before, const std::optional<std::filesystem::path>& plugin = kTestVoiceSendPlugin)
{
    OfflineModule module(voiceBank(), plugin);
    for (const Bytes& message : before)
        module.send(message, 0);
    module.send(lyric(0x00), 0);
    module.send(noteOn(1, kC4), 10);
    module.send(noteOff(1, kC4), 400);
    const auto all = module.between(0, 1000);
    return {std::vector<float>(all.begin(), all.end()), rms(module.between(550, 1000))};
}

double differenceRms(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> difference(a.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        difference[k] = a[k] - b[k];
    return rms(difference);
}

TEST(ModuleSynth, ChannelOnesReverbAndChorusTakeTheVoice)
{
    NEEDS_VOICE();
    const VoiceRender dry = singWith({control(1, 91, 0), control(1, 93, 0)});
    const VoiceRender reverb = singWith({control(1, 91, 127), control(1, 93, 0)});
    const VoiceRender half = singWith({control(1, 91, 64), control(1, 93, 0)});
    const VoiceRender chorus = singWith({control(1, 91, 0), control(1, 93, 127)});
    ASSERT_GT(rms(dry.all), 1e-3);
    EXPECT_LT(dry.tail, 1e-4) << "without reverb the voice ends with its note";
    EXPECT_GT(reverb.tail, 0.02 * rms(dry.all)) << "the reverb rings on after the voice";
    EXPECT_GT(reverb.tail, 1.5 * half.tail) << "and follows the controller";
    EXPECT_GT(half.tail, 0.01 * rms(dry.all));
    EXPECT_GT(differenceRms(chorus.all, dry.all), 0.1 * rms(dry.all)) << "the chorus changes the voice";
}

// Channel 1's effect levels go back where FluidSynth puts a channel's: none after any reset, and
// kept by Reset All Controllers.
TEST(ModuleSynth, ResetsTakeTheVoiceOutOfTheEffectsAndResetAllControllersLeavesItIn)
{
    NEEDS_VOICE();
    const VoiceRender dry = singWith({});
    for (const Bytes& reset : kResets)
        EXPECT_EQ(singWith({control(1, 91, 127), control(1, 93, 127), reset}).all, dry.all)
            << "after " << int(reset[1 % reset.size()]);
    const VoiceRender kept = singWith({control(1, 91, 127), control(1, 121, 0)});
    EXPECT_GT(kept.tail, 0.02 * rms(dry.all)) << "Reset All Controllers leaves the reverb as it was";
}

// The voice's plugin adds nothing but the voice: the instruments' effects are FluidSynth's alone.
TEST(ModuleSynth, TheVoicesSendsLeaveTheInstrumentsAsTheyWere)
{
    for (const auto& bank : {std::shared_ptr<const SyllableBank>{}, voiceBank()}) {
        auto render = [&bank](const std::optional<std::filesystem::path>& plugin) {
            OfflineModule module(bank, plugin);
            module.send(control(2, 91, 127), 0);
            module.send(control(2, 93, 127), 0);
            module.send(noteOn(2, kC4), 10);
            module.send(noteOff(2, kC4), 300);
            const auto all = module.between(0, 900);
            return std::vector<float>(all.begin(), all.end());
        };
        const auto with = render(kTestVoiceSendPlugin);
        ASSERT_GT(rms(with), 1e-3);
        // FluidSynth hands its LADSPA unit the sends in single precision: no more than that rounding.
        EXPECT_LT(differenceRms(with, render(std::nullopt)), 1e-5 * rms(with)) << (bank ? "with the voice" : "without the voice");
    }
}

TEST(ModuleSynth, WithoutItsPluginTheVoiceSingsDry)
{
    NEEDS_VOICE();
    const std::optional<std::filesystem::path> missing[] = {std::nullopt, "/nonexistent/pomelux-voice-send.so",
                                                            kTestSoundFont};  // not a library at all
    const VoiceRender dry = singWith({});
    for (const auto& plugin : missing) {
        const VoiceRender sung = singWith({control(1, 91, 127), control(1, 93, 127)}, plugin);
        EXPECT_EQ(sung.all, dry.all) << (plugin ? plugin->string() : "no plugin");
        EXPECT_FALSE(ModuleSynth(kRate, kTestSoundFont, plugin).voiceHasEffects());
    }
    EXPECT_TRUE(ModuleSynth(kRate, kTestSoundFont, kTestVoiceSendPlugin).voiceHasEffects());
}

Bytes eqType(std::uint8_t type) { return {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x40, 0x00, type, 0xF7}; }

// A sawtooth chord over four octaves with some reverb: sound in every band the EQ types shape.
std::vector<float> chordThrough(const std::vector<Bytes>& before, bool sung = false)
{
    OfflineModule module(sung ? voiceBank() : nullptr);
    for (const Bytes& message : before)
        module.send(message, 0);
    if (sung) {
        module.send(lyric(0x00), 0);
        module.send(noteOn(1, kC4), 100);
    } else {
        module.send(program(2, 81), 0);
        module.send(control(2, 91, 60), 0);
        for (int note : {36, 48, 55, 64, 72})
            module.send(noteOn(2, note), 100);
    }
    const auto held = module.between(300, 600);
    return std::vector<float>(held.begin(), held.end());
}

struct EqBands {
    double low, lowMid, presence, treble;  // dB against flat
};

EqBands bandsAgainstFlat(const std::vector<float>& flat, const std::vector<float>& shaped)
{
    auto db = [&](double from, double to) {
        return 10 * std::log10(bandEnergy(shaped, kRate, from, to) / bandEnergy(flat, kRate, from, to));
    };
    return {db(55, 75), db(400, 620), db(2000, 3100), db(9000, 11000)};
}

// The EQ types of docs/architecture.md over the whole output, the voice as the instruments; each
// band within a couple of dB of the curve there.
TEST(ModuleSynth, EachEqTypeShapesTheWholeOutput)
{
    const std::vector<float> flat = chordThrough({});
    const struct {
        std::uint8_t type;
        EqBands want;
    } cases[] = {
        {0x00, {0, 0, 0, 0}},
        {0x01, {3, 2, -1, -3}},   // jazz
        {0x02, {-1, 0, 4, 2}},    // pops
        {0x03, {5, -4, 1, 4}},    // rock
        {0x04, {2, 0, -1, 3}},    // classic
    };
    // The bands of the chord sit on the curves' slopes as much as on their tops.
    constexpr double kRoughly = 1.5;
    for (const auto& c : cases) {
        const EqBands got = bandsAgainstFlat(flat, chordThrough({eqType(c.type)}));
        EXPECT_NEAR(got.low, c.want.low, kRoughly) << "type " << int(c.type);
        EXPECT_NEAR(got.lowMid, c.want.lowMid, kRoughly) << "type " << int(c.type);
        EXPECT_NEAR(got.presence, c.want.presence, kRoughly) << "type " << int(c.type);
        EXPECT_NEAR(got.treble, c.want.treble, kRoughly) << "type " << int(c.type);
    }
    NEEDS_VOICE();
    // The voice at C4 has nothing in the lowest band.
    const EqBands sung = bandsAgainstFlat(chordThrough({}, true), chordThrough({eqType(0x03)}, true));
    EXPECT_NEAR(sung.lowMid, -4, kRoughly) << "the voice through rock";
    EXPECT_NEAR(sung.presence, 1, kRoughly) << "the voice through rock";
    EXPECT_NEAR(sung.treble, 4, kRoughly) << "the voice through rock";
}

// Every reset takes the module back to flat: what follows sounds as if no type had been chosen.
TEST(ModuleSynth, EveryResetBringsTheEqBackToFlat)
{
    const std::vector<float> flat = chordThrough({});
    for (const Bytes& reset : kResets)
        EXPECT_EQ(chordThrough({eqType(0x03), reset}), flat) << "after " << int(reset[1 % reset.size()]);
    EXPECT_NE(chordThrough({eqType(0x03), {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7}}), flat) << "GM OFF resets nothing";
    EXPECT_EQ(chordThrough({eqType(0x03), eqType(0x05)}), chordThrough({eqType(0x03)})) << "no such type";
}

// The bank may finish rendering while the module already plays: channel 1 then moves from
// FluidSynth to the voice, singing the syllable of the lyric sent before.
TEST(ModuleSynth, AVoiceGivenLaterTakesOverChannelOneWithTheLastLyric)
{
    NEEDS_VOICE();
    OfflineModule module;
    module.send(lyric(0x01), 0);  // い
    module.send(noteOn(1, kC4), 10);
    const double before = rms(module.between(100, 200));
    module.synth.giveVoice(voiceBank());
    module.send(noteOff(1, kC4), 210);
    EXPECT_LT(rms(module.between(700, 800)), 0.01 * before) << "FluidSynth's note ended";
    module.send(noteOn(1, kC4), 800);
    const auto shape = harmonicShape(module.between(1000, 1200), noteFrequency(kC4), kRate);
    EXPECT_LT(shapeDistance(shape, sungShape(0x01)), 0.05);
    EXPECT_GT(shapeDistance(shape, sungShape(0x00)), 0.15);
}

// A held C4 of あ after `before`, its vibrato measured once every type has set in.
Vibrato heldVibrato(const std::vector<Bytes>& before, double fromMs = 1600, double toMs = 3000)
{
    OfflineModule module(voiceBank());
    sendAll(module, before, 0);
    module.send(lyric(0x00), 0);
    module.send(noteOn(1, kC4), 1);
    return measureVibrato(pitchTrack(module.between(fromMs, toMs), kRate, noteFrequency(kC4)));
}

std::vector<Bytes> joinedMessages(std::initializer_list<std::vector<Bytes>> parts)
{
    std::vector<Bytes> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ModuleSynth, ChannelOnesVibratoBarRateAndTypeSetTheVoicesVibrato)
{
    NEEDS_VOICE();
    const struct {
        const char* name;
        std::vector<Bytes> before;
        double depth, rate;  // cents, Hz; no vibrato at a rate of 0
    } cases[] = {
        {"nothing", {}, 30, 5.5},
        {"bar 64", {control(1, 1, 64)}, 65.3, 5.5},
        {"bar 127", {control(1, 1, 127)}, 100, 5.5},
        {"rate 1", nrpn(1, kVibratoRate, 1), 30, 2.77},
        {"rate 127", nrpn(1, kVibratoRate, 127), 30, 11},
        {"type 0", nrpn(1, kVibratoType, 0), 0, 0},
        {"type 1", nrpn(1, kVibratoType, 1), 30, 4.4},
        {"bar and rate", joinedMessages({{control(1, 1, 127)}, nrpn(1, kVibratoRate, 1)}), 100, 2.77},
        {"channel 2's bar", {control(2, 1, 127)}, 30, 5.5},
        {"channel 2's rate", nrpn(2, kVibratoRate, 1), 30, 5.5},
        {"an RPN chosen since", joinedMessages({nrpn(1, kVibratoRate, 1), {control(1, 101, 0), control(1, 100, 0), control(1, 6, 127)}}),
         30, 2.77},
    };
    for (const auto& c : cases) {
        const Vibrato vibrato = heldVibrato(c.before);
        EXPECT_NEAR(vibrato.depthCents, c.depth, 0.1 * c.depth + 3) << c.name;
        EXPECT_NEAR(vibrato.rateHz, c.rate, 0.05 * c.rate) << c.name;
        EXPECT_NEAR(vibrato.meanCents, 0, 4) << c.name;
    }
}

// Reset All Controllers and every reset bring back the natural vibrato and the centred bend.
TEST(ModuleSynth, ResetsBringBackTheNaturalVibratoAndCentreTheBend)
{
    NEEDS_VOICE();
    const auto moved = joinedMessages({{control(1, 1, 127), bend(1, 16383)}, nrpn(1, kVibratoRate, 127), nrpn(1, kVibratoType, 0)});
    const Vibrato away = heldVibrato(moved);
    ASSERT_GT(away.meanCents, 150);
    ASSERT_GT(away.rateHz, 9);
    const Bytes resets[] = {
        control(1, 121, 0),
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},                                // GM ON
        {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},              // XG ON
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},  // GS reset
        {0xFF},                                                              // System Reset
    };
    for (const Bytes& reset : resets) {
        auto messages = moved;
        messages.push_back(reset);
        const Vibrato vibrato = heldVibrato(messages);
        EXPECT_NEAR(vibrato.depthCents, 30, 6) << int(reset[0]) << " " << int(reset[1 % reset.size()]);
        EXPECT_NEAR(vibrato.rateHz, 5.5, 0.3) << int(reset[0]) << " " << int(reset[1 % reset.size()]);
        EXPECT_NEAR(vibrato.meanCents, 0, 4) << int(reset[0]) << " " << int(reset[1 % reset.size()]);
    }
}

// The bend moves the note it finds sounding, and the one after; channel 2's leaves the voice be.
TEST(ModuleSynth, PitchBendOnChannelOneBendsTheSungNoteWhileItIsHeld)
{
    NEEDS_VOICE();
    const struct {
        Bytes bend;
        double cents;
    } cases[] = {{bend(1, 16383), 200}, {bend(1, 0), -200}, {bend(1, 8192), 0}, {bend(1, 12288), 100}, {bend(2, 0), 0}};
    for (const auto& c : cases) {
        OfflineModule module(voiceBank());
        sendAll(module, nrpn(1, kVibratoType, 0), 0);
        module.send(lyric(0x00), 0);
        module.send(noteOn(1, kC4), 1);
        module.send(c.bend, 600);
        module.send(noteOff(1, kC4), 1200);
        module.send(noteOn(1, kC4), 1300);
        auto meanCents = [&module](double from, double to) {
            return measureVibrato(pitchTrack(module.between(from, to), kRate, noteFrequency(kC4))).meanCents;
        };
        EXPECT_NEAR(meanCents(300, 600), 0, 4) << c.cents;
        EXPECT_NEAR(meanCents(650, 1150), c.cents, 4) << c.cents << " while held";
        EXPECT_NEAR(meanCents(1600, 2000), c.cents, 4) << c.cents << " on the next note";
    }
}

// Sent while the bank was still rendering, the controls are the voice's once it takes over.
TEST(ModuleSynth, AVoiceGivenLaterTakesUpTheVibratoControlsSentBefore)
{
    NEEDS_VOICE();
    OfflineModule module;
    sendAll(module, joinedMessages({{control(1, 1, 127)}, nrpn(1, kVibratoRate, 1)}), 0);
    module.renderUntil(100);
    module.synth.giveVoice(voiceBank());
    module.send(lyric(0x00), 100);
    module.send(noteOn(1, kC4), 101);
    const Vibrato vibrato = measureVibrato(pitchTrack(module.between(1700, 3100), kRate, noteFrequency(kC4)));
    EXPECT_NEAR(vibrato.depthCents, 100, 13);
    EXPECT_NEAR(vibrato.rateHz, 2.77, 0.15);
}

TEST(VoiceBankLoader, HandsOverTheBankAtTheModelsRateAtOnceAndAtAnotherOnceResampled)
{
    NEEDS_VOICE();
    VoiceBankLoader loader(findVoiceModel());
    const auto own = loader.wait();
    EXPECT_EQ(loader.bank(own->sampleRate()), own);
    HangGuard guard("resampling the bank to 44.1 kHz");
    std::shared_ptr<const SyllableBank> resampled;
    while (!(resampled = loader.bank(44100)))
        std::this_thread::yield();
    EXPECT_EQ(resampled->sampleRate(), 44100);
    EXPECT_EQ(loader.bank(44100), resampled) << "made once";
}

TEST(VoiceBankLoader, WithoutAModelNoBankAtAnyRate)
{
    VoiceBankLoader loader(std::nullopt);
    EXPECT_EQ(loader.bank(48000), nullptr);
    EXPECT_EQ(loader.bank(44100), nullptr);
}

}  // namespace
}  // namespace pomelux::test
