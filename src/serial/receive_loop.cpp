/*
 * Plays the slots from characters arriving on the serial port. Each pass reads the voice, sends
 * its program change, lets events run, polls for one character, waits, acts on it through the
 * command table and then sends the note-offs that have come due. The release counters carry
 * ringing notes from one pass to the next. However the loop ends, the port is closed before All
 * Notes Off is sent.
 */
#include "serial/receive_loop.h"

#include "midi/midi_link.h"
#include "midi/short_message.h"
#include "perform/invoke_by_name.h"
#include "perform/syllable.h"
#include "perform/voice_source.h"
#include "score/slot_controls.h"
#include "serial/receive_controls.h"
#include "serial/release_counters.h"
#include "serial/serial_port.h"
#include "state/main_state.h"
#include "timing/pacer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pomelux {

namespace {

enum class Action { Strike, Silence, Recall };

// Only the field its action needs has a meaning: slot 0 in the Silence and Recall rows is never
// used as an index.
struct Command {
    char character;
    Action action;
    int slot;                     // Strike: the slot struck
    std::string_view recallName;  // Recall: the quick-select handler run by name
};

// Compared in this order; any other character is read and ignored.
// character  action           slot  recall handler
constexpr std::array<Command, 16> kCommands{{
    {'1', Action::Strike, 1, {}},
    {'2', Action::Strike, 2, {}},
    {'3', Action::Strike, 3, {}},
    {'4', Action::Strike, 4, {}},
    {'5', Action::Strike, 5, {}},
    {'6', Action::Strike, 6, {}},
    {'7', Action::Strike, 7, {}},
    {'8', Action::Strike, 8, {}},
    {'9', Action::Strike, 9, {}},
    {'0', Action::Strike, 10, {}},
    {'F', Action::Silence, 0, {}},
    {'A', Action::Recall, 0, "Button155Click"},
    {'B', Action::Recall, 0, "Button156Click"},
    {'C', Action::Recall, 0, "Button157Click"},
    {'D', Action::Recall, 0, "Button158Click"},
    {'E', Action::Recall, 0, "Button159Click"},
}};

constexpr std::uint8_t kNoteOffVelocity = 0x7F;
constexpr std::string_view kSingScore = "miku_1";

// The singing voice is the one on channel 1; the instrument plays on 2, the drums on 10.
bool singing(const VoiceSetting& voice) { return channelOf(statusOf(voice.NoteOnBase)) == 1; }

class ReceiveLoop {
public:
    explicit ReceiveLoop(const ReceiveContext& context) : c(context) {}

    void run()
    {
        LoopFlags& flags = c.state.flags;
        flags.ReceiveActive = true;
        c.port.open();
        // The flag is tested only after a full pass, so clearing it midway still lets a character
        // already read be handled.
        do {
            // Numbered drums: a circuit plays the kit that `Edit24` names.
            m_voice = c.voice.readVoice(DrumVariant::Numbered);
            c.state.ProgramChangeMessage = m_voice.ProgramChangeMessage;
            c.state.NoteOnBase = m_voice.NoteOnBase;
            c.link.sendShort(m_voice.ProgramChangeMessage);
            c.pacer.processEvents();
            const std::optional<char> received = c.port.read();
            c.pacer.wait(std::max(kShortestPassMs, c.controls.pollPause()));
            if (received)
                handle(*received);
            // A note struck in this pass counts it as its first: at 10 passes it ends with the
            // ninth pass after the strike's.
            for (std::uint32_t noteOff : m_releases.pass(c.controls.ringPasses()))
                c.link.sendShort(noteOff);
        } while (flags.ReceiveActive);
    }

private:
    void handle(char character)
    {
        const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                          [character](const Command& entry) { return entry.character == character; });
        if (command == kCommands.end())
            return;
        switch (command->action) {
        case Action::Strike:
            strike(command->slot, character);
            break;
        case Action::Silence:
            sendAllNotesOff(c.link);
            c.controls.showReceived(character);
            break;
        case Action::Recall:
            c.controls.showReceived(character);
            // The recall comes first, so that the handler run next finds the recalled phrase in
            // the Score.
            c.handlers.InvokeByName(command->recallName);
            if (c.controls.singAfterRecall())
                c.handlers.InvokeByName(kSingScore);
            break;
        }
    }

    // The slot sounds with the voice read at the start of the pass; a kana preview at the
    // event-processing point rewrites the shared note-on base and must not move the slot's note.
    void strike(int slot, char character)
    {
        // Read once, so the counter and the cut below agree even if the control changes.
        const bool ringing = c.controls.ringing();
        if (singing(m_voice))
            sendLyric(c.link, c.state.score.slot(slot).PhonemeCode);
        const int pitch = c.slotControls.pitch(slot);
        const std::uint32_t noteOff = slotNoteOff(m_voice.NoteOnBase, pitch);
        // Asked before the counters record the new strike, which overwrites the old note-off: a
        // slot still ringing at step 24 and struck again at step 20 must end note 72, not 76.
        c.link.sendShort(m_releases.cutBefore(slot, noteOff));
        c.link.sendShort(performanceNoteOn(m_voice, pitch));
        m_releases.strike(slot, noteOff, ringing);
        c.controls.showReceived(character);
        if (!ringing) {
            c.pacer.wait(c.controls.cutPause());
            sendAllNotesOff(c.link);
        }
    }

    // A reference, so the context must outlive the loop object.
    const ReceiveContext& c;
    VoiceSetting m_voice;
    ReleaseCounters m_releases;
};

}  // namespace

std::uint32_t slotNoteOff(std::uint32_t noteOnBase, int pitchStep)
{
    const std::uint8_t status = channelStatus(kNoteOff, channelOf(statusOf(noteOnBase)));
    // The note is the second byte, so each step takes 256 off: step 24 turns 0x60 into 0x48, note
    // 72. Steps 0..60 leave at least 0x24 there, so nothing is borrowed from the velocity byte.
    return packShort(status, 0x60, kNoteOffVelocity) - static_cast<std::uint32_t>(pitchStep) * 256;
}

void runReceiveLoop(const ReceiveContext& context)
{
    try {
        ReceiveLoop(context).run();
    } catch (...) {
        // Closing never throws by the port's contract, so All Notes Off is still reached and ends
        // notes whose counters went with the loop object.
        context.port.close();
        sendAllNotesOff(context.link);
        throw;
    }
    context.port.close();
    sendAllNotesOff(context.link);
}

}  // namespace pomelux
