/*
 * Connects a chosen MIDI source and passes its bytes through the parser to the singer, which has
 * the recorder attached. The choice is kept by name, apart from the connection, so it can outlast
 * a source that is absent from the list. Arrivals drive the playing, while poll watches for a lost
 * input and loopsChanged holds the singer during loops. Choices and two of the check boxes are
 * written to the settings as they change, and start reads them back.
 */
#include "session/midi_input_commands.h"

#include "keys/midi_input.h"
#include "midi/midi_link.h"
#include "session/command_guard.h"
#include "session/edit_steps.h"
#include "session/loop_runner.h"
#include "settings/settings_store.h"
#include "state/main_state.h"
#include "timing/pacer.h"

#include <stdexcept>
#include <utility>

namespace pomelux {

namespace {

constexpr std::string_view kRememberedSourceKey = "midi/input";
constexpr std::string_view kInTurnKey = "midi/input-in-turn";
constexpr std::string_view kWithLengthsKey = "midi/input-with-lengths";
constexpr std::string_view kInputLost = "MIDI入力との接続が切れました";

bool flag(const SettingsStore& settings, std::string_view key, bool otherwise)
{
    const std::optional<std::string> text = settings.text(key);
    // A stored "1" is true and any other stored text is false; the fallback serves only a key with
    // no value.
    return text ? *text == "1" : otherwise;
}

}  // namespace

MidiInputCommands::MidiInputCommands(const CommandContext& context, const Views& views)
    : m(context),
      m_views(views),
      m_recorder(views.slotControls, [edits = &context.edits](const std::function<void()>& edit) { edits->step(edit); }),
      m_singer(context.link.out(), context.pacer, context.state.score, views.observer),
      m_items{std::string(kOwnInputItem)}
{
    m_singer.setRecorder(&m_recorder);
    // The handler keeps this object's address, so the object must stay where it was constructed
    // for as long as input can arrive.
    m_views.input.onArrival([this] { inputArrived(); });
}

void MidiInputCommands::start()
{
    // Recording is never remembered: a key played after the next start must not overwrite the Score.
    const MidiInputControls::Options options{.inTurn = flag(m_views.settings, kInTurnKey, true),
                                             .recording = false,
                                             .withLengths = flag(m_views.settings, kWithLengthsKey, false)};
    apply(options);
    m_views.controls.showOptions(options);
    m_views.controls.showConnection(std::nullopt);
    m_chosen = m_views.settings.text(kRememberedSourceKey);
    // Filling the list clears its selection, so showChoice has to come after it, here and in
    // listed().
    m_views.controls.setSourceNames(m_items);
    showChoice();
}

void MidiInputCommands::refreshSources()
{
    m_views.input.list([this](std::vector<std::string> sources) { listed(std::move(sources)); });
}

void MidiInputCommands::listed(std::vector<std::string> sources)
{
    sources.insert(sources.begin(), std::string(kOwnInputItem));
    // An unchanged list is left alone, which keeps its selection. The first listing goes through
    // even when equal: with no sources found it matches the initial single item, yet a remembered
    // source must now be shown as missing.
    if (sources == m_items && m_listedOnce)
        return;
    m_listedOnce = true;
    m_items = std::move(sources);
    m_views.controls.setSourceNames(m_items);
    showChoice();
}

void MidiInputCommands::showChoice()
{
    if (!m_chosen)
        return;
    // Before the first listing, a name that is not found proves nothing, so it is not shown as
    // missing yet.
    if (const std::optional<int> item = itemOf(*m_chosen))
        m_views.controls.selectSource(*item);
    else if (m_listedOnce)
        m_views.controls.showMissingChoice(*m_chosen);
}

std::optional<int> MidiInputCommands::itemOf(const std::string& name) const
{
    for (std::size_t k = 0; k < m_items.size(); ++k)
        if (m_items[k] == name)
            return static_cast<int>(k);
    return std::nullopt;
}

void MidiInputCommands::chooseSource(int index)
{
    // An index of −1 or one past the end keeps the earlier choice and its stored name.
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    m_chosen = m_items[static_cast<std::size_t>(index)];
    m_views.settings.setText(kRememberedSourceKey, *m_chosen);
}

void MidiInputCommands::connect()
{
    m.guard.run([this] {
        if (!m_chosen) {
            // The list is never empty, since the constructor and listed() both put our own port
            // first.
            m_chosen = m_items.front();
            m_views.controls.selectSource(0);
        }
        // A remembered name can be absent from the current list. This is checked before
        // disconnect, so a connection already open survives the refusal.
        if (!itemOf(*m_chosen)) {
            report(*m_chosen + ": not among the MIDI inputs now", OpenFailure::kCannotConnect);
            return;
        }
        // The old input is closed before the new one is tried, so a failed open leaves nothing
        // connected.
        disconnect();
        // The first item's name is only a label for the list; the input is given its own constant
        // for that port.
        const std::string source = *m_chosen == kOwnInputItem ? std::string(MidiInput::kOwnPortOnly) : *m_chosen;
        if (!m_views.input.open(source)) {
            // When the input gives no details, the source's name serves as the cause, with
            // OpenFailure's default text.
            const OpenFailure failure = m_views.input.openFailure().value_or(OpenFailure{.cause = *m_chosen});
            report(failure.cause, failure.text);
            return;
        }
        m_connected = m_chosen;
        m_views.settings.setText(kRememberedSourceKey, *m_chosen);
        m_views.controls.showConnection(m_connected);
    });
}

void MidiInputCommands::disconnect()
{
    // With nothing connected this does nothing, so connect can call it every time.
    if (!m_connected)
        return;
    m_views.input.close();
    m_connected.reset();
    // A fresh parser drops any half-received message, which would otherwise run into the next
    // source's first bytes.
    m_parser = MidiInputParser{};
    m_singer.letGo();
    m_views.controls.showConnection(std::nullopt);
}

void MidiInputCommands::apply(const MidiInputControls::Options& options)
{
    m_singer.inTurn = options.inTurn;
    m_recorder.recording = options.recording;
    m_recorder.withLengths = options.withLengths;
}

void MidiInputCommands::setOptions(const MidiInputControls::Options& options)
{
    apply(options);
    // Only these two options are stored; recording applies to this run alone, in keeping with
    // start().
    m_views.settings.setText(kInTurnKey, options.inTurn ? "1" : "0");
    m_views.settings.setText(kWithLengthsKey, options.withLengths ? "1" : "0");
}

void MidiInputCommands::inputArrived()
{
    bool any = false;
    m_views.input.drain([this, &any](std::span<const std::uint8_t> bytes, DueTime arrived) {
        any = true;
        // Every message completed by one chunk carries that chunk's arrival time: three messages
        // in a chunk reach the singer with the same time.
        m_parser.feed(bytes, [this, arrived](std::uint32_t packed) { m_singer.receive(packed, arrived); });
    });
    // A call that drained nothing shows no activity.
    if (any)
        m_views.controls.showActivity();
}

// Reads the current state instead of being told it, so one call serves for a loop's start and its
// end.
void MidiInputCommands::loopsChanged() { m_singer.hold(m.loops.running()); }

void MidiInputCommands::poll()
{
    if (!m_connected || !m_views.input.connectionLost())
        return;
    // Copied first because disconnect clears m_connected. With that cleared, the next poll returns
    // early and the loss is reported once.
    const std::string name = *m_connected;
    disconnect();
    report(name + ": the MIDI input has gone", kInputLost);
}

void MidiInputCommands::report(const std::string& cause, std::string_view text)
{
    // The cause travels in the exception, apart from the text shown to the user.
    m.guard.report(std::runtime_error(cause), text);
}

}  // namespace pomelux
