/*
 * Builds the shared pieces and the feature objects over them, and handles what spans several
 * features: start, commands run by name, and shutdown. Features reach the shared state, link,
 * bank, guard, loops and history through the one context. Closing has two stages: quit() asks the
 * loops to end and closes the MIDI ports, and the destructor closes whatever is left, the serial
 * port included.
 */
#include "session/session.h"

#include "bank/phrase_controls.h"
#include "perform/serial_hooks.h"

#include <array>

namespace pomelux {

// Members are built in the order the header declares them, so the shared pieces must stay above
// m_context and the features below it. The history's callback uses m_files, which is built later,
// so it must not run during construction.
Session::Session(MidiOut& midiOut, Pacer& pacer, const SessionViews& views)
    : m_views(views),
      m_link(midiOut, pacer),
      m_guard(views.shared.errors),
      m_loops(m_guard, views.shared.buttons, views.shared.serial),
      m_history(m_state, m_bank, m_loops, views.history, [this] { m_files.showSong(); }),
      m_context{m_state, m_link, pacer, m_bank, m_guard, m_loops, m_history},
      m_ports(m_context, views.ports),
      m_score(m_context, views.score),
      m_performances(m_context, views.performances),
      m_phrases(m_context, views.phrases),
      m_sound(m_context, views.sound),
      m_melody(m_context, views.melody),
      m_piano(m_context, views.piano),
      m_midiInput(m_context, views.midiInput),
      m_serial(m_context, views.serial, *this),
      m_files(m_context, views.files),
      m_audioExport(m_context, views.audioExport)
{
    m_loops.setWatcher([this] {
        m_history.showMenu();
        m_midiInput.loopsChanged();
    });
}

Session::~Session()
{
    m_midiInput.disconnect();
    m_views.shared.serial.closePort();
    m_link.disconnect();
}

void Session::start()
{
    m_guard.run([this] {
        m_views.phrases.phrases.setLyricList({});
        m_ports.start();
        m_score.start();
        m_midiInput.start();
    });
    // Comes last, after the start steps have set up the state.
    m_history.restart();
}

namespace {

struct NamedHandler {
    std::string_view name;
    void (*handler)(Session&);
};

// name              handler
constexpr std::array<NamedHandler, 6> kNamedHandlers{{
    {"miku_1", [](Session& s) { s.performances().readAloudBare(); }},
    {"Button155Click", [](Session& s) { s.phrases().recallPhrase(1); }},
    {"Button156Click", [](Session& s) { s.phrases().recallPhrase(2); }},
    {"Button157Click", [](Session& s) { s.phrases().recallPhrase(3); }},
    {"Button158Click", [](Session& s) { s.phrases().recallPhrase(4); }},
    {"Button159Click", [](Session& s) { s.phrases().recallPhrase(5); }},
}};

}  // namespace

void Session::InvokeByName(std::string_view name)
{
    // Names must match exactly, case included; an unknown one does nothing. "Button156Click"
    // recalls phrase 2.
    for (const NamedHandler& entry : kNamedHandlers)
        if (entry.name == name)
            entry.handler(*this);
}

void Session::quit()
{
    // The first two flags stop a loop by being set, the receive flag by being cleared.
    m_state.flags.StopRequest = true;
    m_state.flags.ContinuousStopRequest = true;
    m_state.flags.ReceiveActive = false;
    m_midiInput.disconnect();
    // Goes through the port commands, not the link, so that their connected flag is cleared too
    // and a later poll reports no lost connection.
    m_ports.disconnectPort();
}

}  // namespace pomelux
