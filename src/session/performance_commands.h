#pragma once

#include "session/command_context.h"

namespace pomelux {

class ContinuousControls;
class PerformanceControls;
class PerformanceObserver;
class PhraseControls;
class SerialHooks;
class SlotControls;
class VoiceSource;

/// The performances: the read-aloud of the Score and the continuous reading of the bank.
class PerformanceCommands {
public:
    struct Views {
        SlotControls& slotControls;
        PerformanceControls& performance;
        ContinuousControls& continuous;
        PhraseControls& phrases;  // the lyric list, refreshed before a continuous reading
        VoiceSource& voice;
        PerformanceObserver& observer;  // where the performances say where they are
        SerialHooks& serial;            // the serial output the buttons' performances drive
    };

    PerformanceCommands(const CommandContext& context, const Views& views) : m(context), m_views(views) {}

    /// "読み上げ": the read-aloud with its buttons locked and the serial output, which closes after.
    void readAloud();
    /// The read-aloud loop alone, as the serial link runs it by name: no locks, no serial output.
    void readAloudBare();
    void stopReadAloud();
    /// "連続読上げ": phrases 1..10 with their repeat counts, buttons locked.
    void readContinuously();
    /// Ends continuous reading and unticks the read-aloud's repeat box.
    void stopContinuousReading();

private:
    void readAloudWith(SerialHooks* hooks);

    CommandContext m;
    Views m_views;
};

}  // namespace pomelux
