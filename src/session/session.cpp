#include "session/session.h"

#include "bank/lyric_list.h"
#include "bank/phrase_controls.h"
#include "bank/phrase_transfer.h"
#include "files/file_store.h"
#include "files/project_file.h"
#include "files/smf_writer.h"
#include "lyrics/lyric_text.h"
#include "melody/melody_generator.h"
#include "midi/midi_out.h"
#include "perform/continuous_reading.h"
#include "perform/kana_controls.h"
#include "perform/kana_press.h"
#include "perform/performance_controls.h"
#include "perform/read_aloud.h"
#include "perform/serial_hooks.h"
#include "score/slot_controls.h"
#include "serial/receive_loop.h"
#include "sound/sound_controls.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace pomelux {

namespace {

constexpr std::string_view kOverwriteQuestion = "上書きしますか？";
constexpr std::string_view kWriteError = "書き込みエラー！";
constexpr std::string_view kReadError = "読み込みエラー！";
constexpr std::string_view kConnectionLost = "MIDIポートとの接続が切れました";

}  // namespace

Session::Session(MidiOut& midiOut, Pacer& pacer, const SessionControls& controls)
    : m_link(midiOut, pacer), m_pacer(pacer), m_controls(controls)
{
}

Session::~Session()
{
    m_controls.serial.closePort();
    m_link.disconnect();
}

void Session::guarded(const std::function<void()>& body, std::string_view failureText)
{
    ++m_runningCommands;
    try {
        body();
    } catch (const std::exception& error) {
        // Still under way while its box is up: a poll from the box's event loop would report too.
        m_controls.errors.reportError(error, failureText);
    }
    --m_runningCommands;
}

void Session::start()
{
    guarded([this] {
        m_controls.phrases.setLyricList({});
        listPorts();
        chooseNewDevice({});
        m_state.NoteOnBase = kPreviewNoteOn;
        m_state.score.setCount(0);
        m_state.ReadingMode = m_controls.kana.readingModeTicked();
    });
}

void Session::listPorts()
{
    showPorts(m_link.out().portNames());
    noticeLostConnection();
}

void Session::showPorts(std::vector<std::string> names)
{
    m_deviceNames = names;
    names.emplace_back(kVirtualPortItem);
    m_controls.ports.setPortNames(names);
    showChoice();
}

std::optional<int> Session::itemOf(const std::string& name) const
{
    if (name == kVirtualPortItem)
        return static_cast<int>(m_deviceNames.size());
    const auto found = std::ranges::find(m_deviceNames, name);
    if (found == m_deviceNames.end())
        return std::nullopt;
    return static_cast<int>(found - m_deviceNames.begin());
}

// The choice is a name: the list may have moved under it, or lost it for a while.
void Session::showChoice()
{
    if (!m_chosenPort)
        return;
    const std::optional<int> item = itemOf(*m_chosenPort);
    if (item) {
        m_controls.ports.selectPort(*item);
        m_state.SelectedPort = deviceOfItem(*item);
    } else {
        m_controls.ports.showMissingChoice(*m_chosenPort);
    }
}

int Session::deviceOfItem(int item) const
{
    constexpr int kVirtualPort = -1;
    return item == static_cast<int>(m_deviceNames.size()) ? kVirtualPort : item;
}

void Session::noticeLostConnection()
{
    if (!m_connected || !m_link.out().connectionLost())
        return;
    disconnectPort();
    const std::string name = m_chosenPort.value_or("the MIDI port");
    m_controls.errors.reportError(std::runtime_error(name + ": the connection has gone"), kConnectionLost);
}

namespace {
constexpr std::string_view kDeviceName = "NSX-39";
}  // namespace

void Session::chooseNewDevice(const std::vector<std::string>& before)
{
    if (m_connected)
        return;
    for (std::size_t k = 0; k < m_deviceNames.size(); ++k) {
        const std::string& name = m_deviceNames[k];
        if (name.find(kDeviceName) != std::string::npos && std::ranges::find(before, name) == before.end()) {
            choosePort(static_cast<int>(k));
            m_controls.ports.selectPort(static_cast<int>(k));
            return;
        }
    }
}

bool Session::pollPorts()
{
    if (loopRunning() || m_runningCommands > 0)
        return false;
    bool changed = false;
    guarded([this, &changed] {
        std::vector<std::string> names = m_link.out().portNames();
        if (names != m_deviceNames) {
            const std::vector<std::string> before = m_deviceNames;
            showPorts(std::move(names));
            chooseNewDevice(before);
            changed = true;
        }
        noticeLostConnection();
    });
    return changed;
}

void Session::choosePort(int index)
{
    // No item selected is the list's own way of asking for the virtual port.
    const bool listed = index >= 0 && index <= static_cast<int>(m_deviceNames.size());
    const int item = listed ? index : static_cast<int>(m_deviceNames.size());
    m_chosenPort = item == static_cast<int>(m_deviceNames.size()) ? std::string(kVirtualPortItem)
                                                                  : m_deviceNames[static_cast<std::size_t>(item)];
    m_state.SelectedPort = deviceOfItem(item);
}

void Session::connectPort()
{
    guarded([this] {
        // Without a choice, the first port of the list as it is shown now.
        if (!m_chosenPort) {
            choosePort(0);
            m_controls.ports.selectPort(0);
        }
        const std::optional<int> item = itemOf(*m_chosenPort);
        if (!item) {
            // Refused before anything is closed: the program stays as it was.
            reportConnectFailure({.cause = *m_chosenPort + ": not among the ports now"});
            return;
        }
        m_state.SelectedPort = deviceOfItem(*item);
        m_connected = m_link.connect(m_state.SelectedPort);
        if (!m_connected) {
            reportConnectFailure(m_link.out().openFailure().value_or(OpenFailure{.cause = *m_chosenPort}));
            return;
        }
        for (const BarReset& reset : kConnectResets)
            m_controls.sound.setPosition(reset.bar, reset.position);
    });
}

void Session::reportConnectFailure(const OpenFailure& failure)
{
    m_controls.errors.reportError(std::runtime_error(failure.cause), failure.text);
}

void Session::disconnectPort()
{
    m_connected = false;
    m_link.disconnect();
}

void Session::refreshPorts()
{
    guarded([this] { listPorts(); });
}

void Session::pressKana(const KanaKey& key)
{
    guarded([&] { pomelux::pressKana(key, m_state, m_link, m_pacer, m_controls.kana); });
}

std::vector<std::string> Session::enterLyrics(std::string_view text)
{
    const LyricSplit split = splitLyrics(text);
    if (!split.refused.empty())
        return split.refused;
    guarded([&] {
        constexpr bool kKept = true;  // as a press in reading mode keeps it
        for (const KanaKey& key : split.syllables) {
            if (m_state.score.count() >= Score::kSlots)
                break;
            m_state.PhonemeCode = key.code;
            m_state.score.enter(key.kana, key.code, kKept);
        }
        m_controls.kana.showScore(m_state.score.displayText());
    });
    return {};
}

void Session::setReadingMode(bool ticked)
{
    if (ticked)
        m_controls.kana.setPreviewLength(KanaControls::kDefaultPreviewLength);
    m_state.ReadingMode = ticked;
}

void Session::eraseLastSyllable()
{
    guarded([this] {
        if (m_state.score.eraseLast())
            m_controls.kana.showScore(m_state.score.displayText());
    });
}

void Session::clearScore()
{
    m_controls.kana.showScore({});
    m_state.score.clear();
}

void Session::selectSlot(int k)
{
    m_controls.kana.selectInScore(m_state.score.textStart(k), m_state.score.textLength(k));
}

void Session::placeCaretAfterSlot(int k)
{
    m_controls.kana.selectInScore(m_state.score.textStart(k) + m_state.score.textLength(k), 0);
}

void Session::performLocked(Loop loop, const std::function<void()>& perform)
{
    ++m_runningLoops;
    std::exception_ptr failure;
    {
        const LoopLock lock(m_controls.buttons, loop);
        try {
            perform();
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
    }
    m_controls.serial.closePort();
    --m_runningLoops;
    if (failure)
        guarded([&] { std::rethrow_exception(failure); });
}

void Session::readAloudWith(SerialHooks* hooks)
{
    runReadAloud({m_state, m_link, m_pacer, m_controls.slotControls, m_controls.performance, m_controls.voice,
                  m_controls.performanceObserver},
                 hooks);
}

void Session::readAloud()
{
    performLocked(Loop::ReadAloud, [this] { readAloudWith(&m_controls.serial); });
}

void Session::readAloudBare()
{
    ++m_runningLoops;
    guarded([this] { readAloudWith(nullptr); });
    --m_runningLoops;
}

void Session::stopReadAloud() { m_state.flags.StopRequest = true; }

void Session::registerPhrase()
{
    const int k = m_controls.phrases.selectedPhrase();
    if (k == 0)
        return;
    pomelux::registerPhrase(m_bank, k, m_state.score, m_controls.slotControls);
    m_controls.phrases.setLyric(k, m_bank.lyric(k));
    m_controls.phrases.selectPhrase(std::min(k + 1, PhraseBank::kPhrases));
}

void Session::recallPhrase(int k)
{
    guarded([this, k] {
        m_controls.phrases.selectPhrase(k);
        pomelux::recallPhrase(m_bank, k,
                              {m_state.score, m_state.flags, m_controls.slotControls,
                               [this](const std::string& text) { m_controls.kana.showScore(text); }});
    });
}

void Session::erasePhrase(int k)
{
    m_controls.phrases.setLyric(k, {});
    m_bank.erase(k);
}

void Session::refreshLyricList()
{
    const auto lyrics = m_controls.phrases.lyrics();
    m_controls.phrases.setLyricList(lyricListText(lyrics));
}

void Session::readContinuously()
{
    refreshLyricList();
    m_state.flags.ContinuousStopRequest = false;
    performLocked(Loop::ContinuousReading, [this] {
        runContinuousReading({m_state, m_link, m_pacer, m_bank, m_controls.continuous, m_controls.voice,
                              m_controls.performanceObserver},
                             &m_controls.serial);
    });
}

void Session::stopContinuousReading()
{
    m_state.flags.ContinuousStopRequest = true;
    m_controls.performance.setRepeat(false);
}

void Session::chooseVariation(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= VariationEffectTable.size())
        return;
    if (const auto& type = VariationEffectTable.at(static_cast<std::size_t>(index)).type)
        m_controls.sound.setVariationTexts(std::to_string(type->msb), std::to_string(type->lsb));
}

void Session::sendEffectLevel(int channel, int level)
{
    m_link.sendShort(controlChange(channel, kEffectSendController, static_cast<std::uint8_t>(level)));
}

void Session::applyVariation()
{
    guarded([this] {
        constexpr int kFull = 127;
        sendEffectLevel(1, kFull);
        const std::uint8_t msb = parseDataByte(m_controls.sound.variationMsbText());
        const std::uint8_t lsb = parseDataByte(m_controls.sound.variationLsbText());
        m_link.SendSysEx(VariationTypeMessage({msb, lsb}));
        m_link.SendSysEx(VariationFollowUpMessage);
        // Where the amount bar stood elsewhere, its own change sends the level on all three
        // channels before the last two below.
        m_controls.sound.showValue(SoundBar::EffectAmount, kFull);
        m_controls.sound.setPosition(SoundBar::EffectAmount, kFull);
        sendEffectLevel(2, kFull);
        sendEffectLevel(10, kFull);
    });
}

void Session::changeSoundBar(SoundBar bar)
{
    guarded([this, bar] {
        const SoundBarSpec& spec = soundBarSpec(bar);
        const int position = m_controls.sound.position(bar);
        if (spec.message == BarMessage::ChoosesController)
            m_controls.sound.setPosition(SoundBar::ControllerValue, 0);
        const auto typedNumber = [this] { return parseDataByte(m_controls.sound.controllerNumberText()); };
        for (std::uint32_t message : soundBarMessages(spec, position, typedNumber))
            m_link.sendShort(message);
        if (spec.showsValue)
            m_controls.sound.showValue(bar, position);
    });
}

void Session::chooseEqType(EqType type)
{
    guarded([this, type] { m_link.SendSysEx(EqTypeMessage(type)); });
}

void Session::sendSystemMessage(SystemMessage message)
{
    guarded([this, message] {
        // The resets are built in the shared buffer; its later bytes stay as they were.
        const std::span<const std::uint8_t> bytes = systemMessageBytes(message);
        std::copy(bytes.begin(), bytes.end(), m_link.sysExBuffer().begin());
        m_link.SendSysEx(bytes.size());
    });
}

void Session::generateMelody()
{
    guarded([this] {
        pomelux::generateMelody(m_controls.melody, m_controls.slotControls, m_controls.random, m_controls.clock);
    });
}

void Session::pianoKeyDown(const PianoKey& key)
{
    guarded([&] { m_piano.keyDown(key); });
}

void Session::pianoKeyUp(const PianoKey& key)
{
    guarded([&] { m_piano.keyUp(key); });
}

void Session::pianoKeyUpElsewhere(const PianoKey& key) { m_piano.keyUpElsewhere(key); }

void Session::releasePianoKeys() { m_piano.releaseHeldKeys(); }

void Session::receiveSerial()
{
    performLocked(Loop::SerialReceive, [this] {
        runReceiveLoop({m_state, m_link, m_pacer, m_controls.serialPort, m_controls.slotControls, m_controls.voice,
                        m_controls.receive, *this});
    });
}

void Session::stopSerialReceive() { m_state.flags.ReceiveActive = false; }


std::optional<std::string> Session::chooseFileToWrite(FileDialog dialog)
{
    std::optional<std::string> path = m_controls.fileChooser.chooseFile(dialog);
    if (path && m_controls.fileStore.exists(*path) && !m_controls.fileChooser.confirm(kOverwriteQuestion))
        path.reset();
    return path;
}

void Session::saveProjectAs()
{
    guarded(
        [this] {
            if (const auto path = chooseFileToWrite(FileDialog::SaveProject))
                m_controls.fileStore.write(*path, writeProjectFile(m_bank));
        },
        kWriteError);
}

void Session::openProject()
{
    openProjectFrom([this] { return m_controls.fileChooser.chooseFile(FileDialog::OpenProject); });
}

void Session::openProjectFile(const std::string& path)
{
    openProjectFrom([&path] { return std::optional<std::string>(path); });
}

void Session::openProjectFrom(const std::function<std::optional<std::string>()>& choosePath)
{
    clearScore();
    m_controls.phrases.setLyricList({});
    guarded(
        [this, &choosePath] {
            const auto path = choosePath();
            if (!path)
                return;
            readProjectFile(m_controls.fileStore.read(*path, kMaxProjectFileBytes), m_bank);
            for (int k = 1; k <= PhraseBank::kPhrases; ++k)
                m_controls.phrases.setLyric(k, m_bank.lyric(k));
        },
        kReadError);
}

void Session::newProject()
{
    m_controls.kana.showScore({});
    m_controls.phrases.setLyricList({});
    for (int k = 1; k <= PhraseBank::kPhrases; ++k)
        m_controls.phrases.setLyric(k, {});
    m_state.score.clear();
    m_bank = PhraseBank{};  // in place: a running continuous reading keeps reading the same records
}

void Session::exportSmf()
{
    guarded([this] {
        if (syllableTotal(m_bank) == 0)
            return;
        const std::vector<std::uint8_t> file = writeSmf(m_bank);
        if (const auto path = chooseFileToWrite(FileDialog::ExportSmf))
            m_controls.fileStore.write(*path, file);
    });
}

namespace {

struct NamedHandler {
    std::string_view name;
    void (*handler)(Session&);
};

// name              handler
constexpr std::array<NamedHandler, 6> kNamedHandlers{{
    {"miku_1", [](Session& s) { s.readAloudBare(); }},
    {"Button155Click", [](Session& s) { s.recallPhrase(1); }},
    {"Button156Click", [](Session& s) { s.recallPhrase(2); }},
    {"Button157Click", [](Session& s) { s.recallPhrase(3); }},
    {"Button158Click", [](Session& s) { s.recallPhrase(4); }},
    {"Button159Click", [](Session& s) { s.recallPhrase(5); }},
}};

}  // namespace

void Session::InvokeByName(std::string_view name)
{
    for (const NamedHandler& entry : kNamedHandlers)
        if (entry.name == name)
            entry.handler(*this);
}

void Session::quit()
{
    m_state.flags.StopRequest = true;
    m_state.flags.ContinuousStopRequest = true;
    m_state.flags.ReceiveActive = false;
    disconnectPort();
}

}  // namespace pomelux
