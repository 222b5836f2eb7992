#pragma once

#include "audio_export/message_timeline.h"

#include <optional>

namespace pomelux {

class ContinuousControls;
class PhraseBank;
class Score;
class SlotControls;
class VoiceSource;

/// What a song's recording reads, live, as the performances read it.
struct SongSource {
    const PhraseBank& bank;
    const Score& score;
    const SlotControls& slotControls;    // the read-aloud's lengths, gaps and pitches
    const ContinuousControls& continuous;  // continuous reading's counts, limit and speed
    const VoiceSource& voice;
};

/// The song as a live performance sends it to a module just connected: the bank's continuous
/// reading, one pass whatever its "リピート" says; when the bank holds no syllable, the Score's
/// read-aloud, once. Nothing when neither holds a syllable. Runs the performances themselves on
/// a clock of its own, so it takes no time, and changes nothing it reads. Throws when the voice
/// cannot be read.
std::optional<MessageTimeline> recordSong(const SongSource& source);

}  // namespace pomelux
