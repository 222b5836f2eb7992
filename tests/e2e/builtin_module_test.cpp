// The built-in module as the program opens it, out through its own JACK client on a JACK server
// with the dummy driver, heard by an audio recorder of our own on the JACK side. The tests wait
// for what they need (a connection carrying sound, the recording reaching a moment), never for a
// time.

// Before any of Qt's headers, whose `slots` keyword would end the fixture's parameter of that name.
#include "support/session_fixture.h"

#include "devices/builtin_module.h"
#include "devices/jack_midi_out.h"
#include "devices/system_midi_out.h"
#include "devices/voice_bank_loader.h"
#include "files/smf_reader.h"
#include "midi/lyric_message.h"
#include "midi/short_message.h"
#include "score/kana_table.h"
#include "sound/sound_messages.h"
#include "support/audio_measures.h"
#include "support/audio_recorder.h"
#include "support/fake_dialogs.h"
#include "support/hang_guard.h"
#include "support/jack_server.h"
#include "support/offline_module.h"
#include "support/pitch_estimate.h"
#include "support/smf_bytes.h"
#include "tools/midi_file_player.h"
#include "tools/player_clock.h"
#include "ui/main_window.h"
#include "voice/voice_model.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEventLoop>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

namespace pomelux::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kC4 = 60;
// Periods of 5.3 ms: long enough for a sanitized build to render one on a loaded machine.
constexpr int kPeriodFrames = 256;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::vector<std::uint8_t> lyricBytes(std::uint8_t code)
{
    const auto message = LyricMessage(code);
    return {message.begin(), message.end()};
}

// What is wrong with the pitch from `from` on for `length`, in 50 ms windows; empty when each is
// within `cents` of `note`.
std::string pitchFaults(const AudioRecorder::Recording& heard, Clock::time_point from, std::chrono::milliseconds length,
                        int note, double cents = 10)
{
    const double want = noteFrequency(note);
    const std::size_t window = static_cast<std::size_t>(heard.sampleRate * 0.05);
    std::ostringstream faults;
    for (std::size_t at = heard.frameAt(from); at + window <= heard.frameAt(from + length); at += window) {
        const auto hz = estimatePitch(std::span(heard.samples).subspan(at, window), heard.sampleRate, want / 1.2,
                                      want * 1.2);
        if (!hz)
            faults << " no pitch at frame " << at << ";";
        else if (std::abs(centsBetween(*hz, want)) > cents)
            faults << " " << *hz << " Hz at frame " << at << ";";
    }
    return faults.str();
}

// Polls `done` until it holds; the guard only bounds a test that went wrong.
bool eventually(const std::function<bool()>& done, std::chrono::seconds guard = 10s)
{
    const auto deadline = Clock::now() + guard;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::span<const float> between(const AudioRecorder::Recording& heard, Clock::time_point from, Clock::time_point to)
{
    const std::size_t start = heard.frameAt(from);
    return std::span(heard.samples).subspan(start, heard.frameAt(to) - start);
}

/// The module opened the program's way, on JACK alone, with a recorder listening to it.
class BuiltinModuleOnJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed (scripts/setup.sh --test installs jackd2)";
        server.emplace(kPeriodFrames);
        recorder.emplace();
    }

    /// Opens the module with the voice model findVoiceModel() finds now, once its bank is ready.
    void openModule()
    {
        auto voice = std::make_shared<VoiceBankLoader>(findVoiceModel());
        voice->wait();
        std::vector<std::unique_ptr<MidiBackend>> backends;
        backends.push_back(
            std::make_unique<BuiltinModule>(voice, std::vector<AudioDriver>{AudioDriver::Jack}, kTestSoundFont));
        out.emplace(std::move(backends));
        names = out->portNames();
        out->open(0);
        ASSERT_EQ(out->openFailure(), std::nullopt);
        ASSERT_EQ(recorder->listenTo(AudioOutput::kJackClientName), 2) << "the module's left and right";
    }

    /// Sends `packed`, due now unless `due` says when, and returns when it is to sound: its due
    /// time plus the output's latency.
    Clock::time_point send(std::uint32_t packed, std::optional<Clock::time_point> due = {})
    {
        const auto at = due.value_or(Clock::now());
        out->sendShort(packed, at);
        return at + MidiBackend::kDeliveryLatency;
    }

    /// Sends the lyric of `code` due now and returns when it is to sound.
    Clock::time_point sendLyric(std::uint8_t code)
    {
        const auto at = Clock::now();
        out->sendSysEx(lyricBytes(code), at);
        return at + MidiBackend::kDeliveryLatency;
    }

    /// Waits until the recording reaches `at`.
    [[nodiscard]] bool hearUntil(Clock::time_point at) const { return recorder->waitUntilHeard(at); }

    std::optional<JackServer> server;
    std::optional<AudioRecorder> recorder;
    std::optional<SystemMidiOut> out;
    std::vector<std::string> names;
    HangGuard guard{"the built-in module on JACK", 60s};
};

// Straight, with the vibrato's type 0 (NRPN 70/03), so that the held note keeps its pitch.
TEST_F(BuiltinModuleOnJack, SingsKaAtC4Within10MsOfItsNoteAndAtItsPitch)
{
    openModule();
    if (names.front() != BuiltinModule::kName)
        GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)";
    for (const auto packed : {packShort(0xB0, 0x63, 0x70), packShort(0xB0, 0x62, 0x03), packShort(0xB0, 0x06, 0)})
        send(packed);
    ASSERT_TRUE(hearUntil(sendLyric(0x05) + 100ms));  // か
    const auto sent = send(packShort(0x90, kC4, 100));
    ASSERT_TRUE(hearUntil(sent + 700ms));
    send(packShort(0x80, kC4, 0));

    const auto heard = recorder->recording();
    const auto quietFrom = heard.frameAt(sent - 50ms);
    const auto onset = firstSound(std::span(heard.samples).subspan(quietFrom));
    ASSERT_TRUE(onset) << "nothing was heard";
    const double latency = msBetween(sent, heard.timeOf(quietFrom + *onset));
    EXPECT_GE(latency, -1.0) << "heard before it was played";
    EXPECT_LE(latency, 10.0);
    EXPECT_EQ(pitchFaults(heard, sent + 200ms, 450ms, kC4), "");
}

// A note sounds at its due time, not when it was sent: sent 6 ms after it was due (a UI thread
// held up, under the output's latency), the second of two notes keeps the spacing of their dues.
TEST_F(BuiltinModuleOnJack, ANoteSoundsAtItsDueTimeNotWhenItWasSent)
{
    openModule();
    constexpr auto kApart = 500ms, kSentLate = 6ms;
    // Dry, and cut at once, so that nothing of the first note is left when the second begins.
    send(packShort(0xB1, 0x5B, 0));
    send(packShort(0xB1, 0x5D, 0));
    std::vector<Clock::time_point> sounds;  // when each note is due to sound
    const auto first = Clock::now() + 50ms;
    for (const auto due : {first, first + kApart}) {
        std::this_thread::sleep_until(due + (due == first ? 0ms : kSentLate));
        sounds.push_back(send(packShort(0x91, kC4, 100), due));
        ASSERT_TRUE(hearUntil(sounds.back() + 200ms));
        send(packShort(0xB1, 0x78, 0));  // All Sound Off
    }
    ASSERT_TRUE(hearUntil(Clock::now() + 50ms));
    const auto heard = recorder->recording();
    std::vector<double> onsets;  // ms after each note's due sound
    for (const auto sound : sounds) {
        // Above what the first note's effects leave (under 0.003), well below its attack (0.05).
        const auto onset = firstSound(between(heard, sound - 20ms, sound + 80ms), 0.01F);
        ASSERT_TRUE(onset) << "nothing was heard";
        onsets.push_back(msBetween(sound - 20ms, heard.timeOf(heard.frameAt(sound - 20ms) + *onset)));
    }
    // FluidSynth starts a note at the next of its 64-frame blocks (1.3 ms at 48 kHz).
    EXPECT_NEAR(onsets[1], onsets[0], 1.5) << "the second note was sent " << kSentLate.count() << " ms late";
    EXPECT_GE(onsets[0], 20 - 1.0) << "heard before its due time plus the latency";
}

TEST_F(BuiltinModuleOnJack, TwoSyllablesAtTheSamePitchDifferInSpectrum)
{
    openModule();
    if (names.front() != BuiltinModule::kName)
        GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)";
    std::vector<Clock::time_point> notes;
    for (std::uint8_t code : {std::uint8_t{0x00}, std::uint8_t{0x01}, std::uint8_t{0x00}}) {  // あ い あ
        ASSERT_TRUE(hearUntil(sendLyric(code) + 100ms));
        notes.push_back(send(packShort(0x90, kC4, 100)));
        ASSERT_TRUE(hearUntil(notes.back() + 500ms));
        ASSERT_TRUE(hearUntil(send(packShort(0x80, kC4, 0)) + 100ms));
    }
    const auto heard = recorder->recording();
    std::vector<std::vector<double>> shapes;
    for (const auto& note : notes)
        shapes.push_back(harmonicShape(between(heard, note + 200ms, note + 400ms), noteFrequency(kC4), heard.sampleRate));
    EXPECT_LT(shapeDistance(shapes[0], shapes[2]), 0.05) << "あ twice";
    EXPECT_GT(shapeDistance(shapes[0], shapes[1]), 0.15) << "あ and い";
}

TEST_F(BuiltinModuleOnJack, AllNotesOffSilencesTheVoiceWithin50Ms)
{
    openModule();
    sendLyric(0x00);
    ASSERT_TRUE(hearUntil(send(packShort(0x90, kC4, 100)) + 400ms));
    const auto off = send(packShort(0xB0, 0x7B, 0));
    ASSERT_TRUE(hearUntil(off + 200ms));

    const auto heard = recorder->recording();
    const double held = rms(between(heard, off - 200ms, off));
    ASSERT_GT(held, 1e-3);
    EXPECT_LT(rms(between(heard, off + 50ms, off + 150ms)), 0.01 * held);
}

TEST_F(BuiltinModuleOnJack, AProgramChangeOnChannelTwoPlaysThatInstrumentAtPitch)
{
    openModule();
    std::vector<Clock::time_point> notes;
    for (std::uint8_t program : {std::uint8_t{0}, std::uint8_t{80}}) {  // piano, square lead
        send(packShort(0xC1, program));
        notes.push_back(send(packShort(0x91, kC4, 100)));
        ASSERT_TRUE(hearUntil(notes.back() + 500ms));
        ASSERT_TRUE(hearUntil(send(packShort(0x81, kC4, 0)) + 300ms));
    }
    const auto heard = recorder->recording();
    std::vector<std::vector<double>> shapes;
    for (const auto& note : notes) {
        EXPECT_GT(rms(between(heard, note + 100ms, note + 400ms)), 1e-3);
        // The SoundFont's own samples wander by a few cents about their pitch.
        EXPECT_EQ(pitchFaults(heard, note + 100ms, 300ms, kC4, 15), "");
        shapes.push_back(harmonicShape(between(heard, note + 100ms, note + 300ms), noteFrequency(kC4), heard.sampleRate));
    }
    EXPECT_GT(shapeDistance(shapes[0], shapes[1]), 0.15) << "piano and square lead";
}

TEST_F(BuiltinModuleOnJack, WithoutAVoiceModelChannelOneSingsVoiceOohsAndTheNameSaysSo)
{
    ::setenv("POMELUX_VOICE_MODEL", "/nonexistent/voice.htsvoice", 1);
    openModule();
    ::unsetenv("POMELUX_VOICE_MODEL");
    EXPECT_THAT(names, ::testing::ElementsAre(BuiltinModule::kVoicelessName));
    sendLyric(0x05);
    const auto note = send(packShort(0x90, kC4, 100));
    ASSERT_TRUE(hearUntil(note + 600ms));
    send(packShort(0x80, kC4, 0));

    const auto heard = recorder->recording();
    EXPECT_GT(rms(between(heard, note + 100ms, note + 500ms)), 1e-3);
    EXPECT_EQ(pitchFaults(heard, note + 200ms, 300ms, kC4, 15), "");
}

// Nothing of the voice is prepared before the first connect, so the port has its plain name until
// then, even with a bank still to render; from the connect it says "（声を準備中）" for as long as
// the bank renders (uncached here, so that it takes a while), then its plain name again.
TEST_F(BuiltinModuleOnJack, TheNameIsPlainBeforeTheConnectAndSaysPreparingFromItUntilTheVoiceIsReady)
{
    if (!findVoiceModel())
        GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)";
    auto voice = std::make_shared<VoiceBankLoader>(findVoiceModel());
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(
        std::make_unique<BuiltinModule>(voice, std::vector<AudioDriver>{AudioDriver::Jack}, kTestSoundFont));
    out.emplace(std::move(backends));
    EXPECT_THAT(out->portNames(), ::testing::ElementsAre(BuiltinModule::kName)) << "before the connect";
    out->open(0);
    ASSERT_EQ(out->openFailure(), std::nullopt);
    const auto rendering = [&] { return voice->state() == VoiceBankLoader::State::Rendering; };
    const bool renderingBefore = rendering();
    names = out->portNames();
    if (renderingBefore && rendering()) {
        EXPECT_THAT(names, ::testing::ElementsAre(BuiltinModule::kPreparingName)) << "while the bank renders";
    }
    voice->wait();
    EXPECT_THAT(out->portNames(), ::testing::ElementsAre(BuiltinModule::kName)) << "once the voice is ready";
}

// The tools reach the module through a MidiOut of their own, as they reach the device.
TEST_F(BuiltinModuleOnJack, TheFilePlayerSingsThroughIt)
{
    openModule();
    if (names.front() != BuiltinModule::kName)
        GTEST_SKIP() << "no voice model (scripts/fetch-voice.sh fetches it)";
    out->close();
    SteadyPlayerClock clock;
    MidiFilePlayer player(*out, clock);
    ASSERT_EQ(player.deviceName(), BuiltinModule::kName);
    player.open(tempoMapped(SmfReader::read(kExportedSmf)));
    ASSERT_EQ(recorder->listenTo(AudioOutput::kJackClientName), 2);
    const auto started = Clock::now();
    player.play();
    ASSERT_TRUE(hearUntil(started + 700ms));
    player.close();

    // The file's first syllable is あ at C5 for half a second.
    const auto heard = recorder->recording();
    const auto onset = firstSound(between(heard, started, started + 700ms));
    ASSERT_TRUE(onset) << "nothing was heard";
    const auto sung = heard.timeOf(heard.frameAt(started) + *onset);
    EXPECT_EQ(pitchFaults(heard, sung + 150ms, 250ms, 72), "");
}

// A hung server is passed over within the JACK calls' time-out: the window is not held.
TEST_F(BuiltinModuleOnJack, AHungServerIsPassedOverAndTheConnectSaysThereIsNoOutput)
{
    auto voice = std::make_shared<VoiceBankLoader>(std::nullopt);
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(
        std::make_unique<BuiltinModule>(voice, std::vector<AudioDriver>{AudioDriver::Jack}, kTestSoundFont));
    out.emplace(std::move(backends));
    out->portNames();
    server->pause();
    {
        HangGuard hung("connecting while the server hangs", 5s);
        out->open(0);
    }
    server->resume();
    ASSERT_TRUE(out->openFailure());
    EXPECT_EQ(out->openFailure()->text, BuiltinModule::kNoAudioText);
}

// The module's stream dies with its server. libjack crashes on a client whose server has gone
// once another client of the process was opened since, and the window opens one at every refresh
// of the port list (every two seconds): the dead stream must never be touched again. A refresh,
// a send, a connect (which closes first) and a disconnect then go on as after any failed open,
// and a connect to a server that is back plays again. Round by round: at once or once the module
// has heard of the loss, and with the server back before the connect or not. FluidSynth's own
// JACK driver closed such a client whatever had happened, and crashed here: hence a client of
// our own.
TEST_F(BuiltinModuleOnJack, TheServerKilledUnderTheStreamThenRefreshesConnectsAndDisconnectsEndQuietly)
{
    const struct {
        bool waitsForTheLoss;
        bool serverBackBeforeTheConnect;
    } rounds[] = {{false, false}, {true, false}, {false, true}, {true, true}, {false, false}, {false, true}};
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(std::make_unique<JackMidiOut>());
    backends.push_back(std::make_unique<BuiltinModule>(std::make_shared<VoiceBankLoader>(std::nullopt),
                                                       std::vector<AudioDriver>{AudioDriver::Jack}, kTestSoundFont));
    out.emplace(std::move(backends));
    const auto connectModule = [&] {
        const auto ports = out->portNames();
        const auto module = std::find(ports.begin(), ports.end(), BuiltinModule::kVoicelessName);
        out->open(module == ports.end() ? -2 : static_cast<int>(module - ports.begin()));
    };
    const auto playing = [&] {
        const std::string client = AudioOutput::kJackClientName;
        return recorder->connectionsOf(client + ":left") == std::vector<std::string>{"system:playback_1"} &&
               recorder->connectionsOf(client + ":right") == std::vector<std::string>{"system:playback_2"};
    };
    HangGuard quiet("connects and disconnects after the server was killed", 120s);
    for (const auto& round : rounds) {
        SCOPED_TRACE(::testing::Message() << "waits for the loss " << round.waitsForTheLoss << ", server back "
                                          << round.serverBackBeforeTheConnect);
        connectModule();
        ASSERT_EQ(out->openFailure(), std::nullopt);
        ASSERT_TRUE(playing()) << "the module's outputs reach the system's playback ports";
        ASSERT_FALSE(out->connectionLost());
        ASSERT_TRUE(hearUntil(send(packShort(0x91, kC4, 100)) + 50ms));
        recorder.reset();  // the tests' own client, closed while its server runs
        server->kill();
        if (round.waitsForTheLoss) {
            ASSERT_TRUE(eventually([&] { return out->connectionLost(); })) << "the module never heard of the loss";
        }
        if (round.serverBackBeforeTheConnect)
            server->start();
        out->portNames();
        out->sendShort(packShort(0x81, kC4, 0), std::chrono::steady_clock::now());
        connectModule();
        if (round.serverBackBeforeTheConnect) {
            recorder.emplace();
            EXPECT_EQ(out->openFailure(), std::nullopt);
            EXPECT_TRUE(playing());
        } else {
            ASSERT_TRUE(out->openFailure());
            EXPECT_EQ(out->openFailure()->text, BuiltinModule::kNoAudioText);
            EXPECT_FALSE(out->connectionLost()) << "nothing is open";
        }
        out->close();
        out->portNames();
        if (!round.serverBackBeforeTheConnect) {
            server->start();
            recorder.emplace();
        }
    }
}

// No JACK server, no PulseAudio, no ALSA device: the connect says so and the program goes on.
class BuiltinModuleWithoutAudio : public SessionFakes {
protected:
    void SetUp() override
    {
        ::setenv("JACK_DEFAULT_SERVER", "pomelux-no-such-server", 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        ::setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);
        std::ofstream(m_alsaConfig.c_str());  // knows no device, not even "default"
        ::setenv("ALSA_CONFIG_PATH", m_alsaConfig.c_str(), 1);
    }
    void TearDown() override
    {
        for (const char* name : {"JACK_DEFAULT_SERVER", "PULSE_SERVER", "ALSA_CONFIG_PATH"})
            ::unsetenv(name);
        std::filesystem::remove(m_alsaConfig);
    }

    std::filesystem::path m_alsaConfig =
        std::filesystem::temp_directory_path() / ("pomelux-no-alsa-" + std::to_string(::getpid()) + ".conf");
};

TEST_F(BuiltinModuleWithoutAudio, ConnectingSaysTheOutputCannotOpenAndLaterSendsAreHarmless)
{
    HangGuard guard("connecting without audio", 30s);
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(std::make_unique<BuiltinModule>(std::make_shared<VoiceBankLoader>(std::nullopt), AudioOutput::kDrivers));
    SystemMidiOut system(std::move(backends));
    Session session(system, pacer, views());
    session.start();
    ASSERT_THAT(ports.shown, ::testing::ElementsAre(BuiltinModule::kVoicelessName, "Pomelux（仮想ポート）"));
    ports.selectPort(0);
    session.ports().choosePort(0);
    session.ports().connectPort();
    EXPECT_THAT(errors.texts, ::testing::ElementsAre(BuiltinModule::kNoAudioText));

    session.score().pressKana(KanaTable[5]);
    session.sound().sendSystemMessage(SystemMessage::GmOn);
    session.ports().disconnectPort();
    EXPECT_EQ(errors.texts.size(), 1u);
}

// A modal box runs an event loop of its own until it is answered, and the window's port poll
// runs in it: a connect that cannot open is still reported once, however long its box is up.
TEST_F(BuiltinModuleWithoutAudio, AConnectThatCannotOpenIsReportedOnceHoweverLongItsBoxIsUp)
{
    HangGuard guard("a box left up through several port polls", 30s);
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(
        std::make_unique<BuiltinModule>(std::make_shared<VoiceBankLoader>(std::nullopt), AudioOutput::kDrivers));
    SystemMidiOut system(std::move(backends));
    FakeDialogs dialogs;
    MainWindow window(system, pacer, dialogs);
    auto* poll = window.findChild<QTimer*>(QStringLiteral("PortPollTimer"));
    ASSERT_NE(poll, nullptr);
    poll->setInterval(10);
    int polls = 0;
    QObject::connect(poll, &QTimer::timeout, [&] { ++polls; });
    dialogs.whileMessage = [&](const QString&) {
        QEventLoop box;
        const int before = polls;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &box, [&] {
            if (polls >= before + 5)
                box.quit();
        });
        answer.start(1);
        box.exec();
    };
    auto* list = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    list->setCurrentIndex(list->findText(QString::fromUtf8(BuiltinModule::kVoicelessName)));
    emit list->activated(list->currentIndex());
    window.findChild<QAbstractButton*>(QStringLiteral("Button48"))->click();
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("message: ") + QString::fromUtf8(BuiltinModule::kNoAudioText)});
}

}  // namespace
}  // namespace pomelux::test
