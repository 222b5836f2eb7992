#include "files/smf_writer.h"

#include "bank/phrase_bank.h"
#include "midi/lyric_message.h"
#include "midi/midi_vocabulary.h"
#include "score/slot_controls.h"

#include <array>
#include <stdexcept>
#include <string>

namespace pomelux {

namespace {

constexpr std::array<std::uint8_t, 14> kHeaderChunk{
    0x4D, 0x54, 0x68, 0x64,  // MThd
    0x00, 0x00, 0x00, 0x06,  // header length 6
    0x00, 0x01,              // format 1
    0x00, 0x02,              // two tracks
    0x00, 0x60,              // 96 ticks per quarter note
};

constexpr std::array<std::uint8_t, 19> kTempoTrack{
    0x4D, 0x54, 0x72, 0x6B,                    // MTrk
    0x00, 0x00, 0x00, 0x0B,                    // track length 11
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // delta 0, tempo 500000 µs per quarter note
    0x00, 0xFF, 0x2F, 0x00,                    // delta 0, end of track
};

constexpr std::array<std::uint8_t, 4> kTrackType{0x4D, 0x54, 0x72, 0x6B};
constexpr std::array<std::uint8_t, 2> kLeadIn{0x80, 0x00};  // the first event's delta 0, in two bytes
constexpr std::array<std::uint8_t, 4> kEndOfTrack{0x00, 0xFF, 0x2F, 0x00};

// The lead-in and the end of track, and per syllable its 20 bytes less the first's leading delta.
constexpr int kTrackFixedBytes = 5;
constexpr int kSyllableBytes = 20;

constexpr std::uint8_t kVelocity = 0x7F;
constexpr int kTopNote = 96;

class TrackWriter {
public:
    explicit TrackWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    template <std::size_t N>
    void bytes(const std::array<std::uint8_t, N>& fixed)
    {
        m_out.insert(m_out.end(), fixed.begin(), fixed.end());
    }

    /// A byte that must not read as a status byte.
    void data(int value, const char* what)
    {
        if (value < 0 || value > kDataMax)
            throw std::logic_error(std::string(what) + " " + std::to_string(value) + " has no data byte");
        m_out.push_back(static_cast<std::uint8_t>(value));
    }

    /// A status byte, or a byte of a longer number that says another follows.
    void raw(std::uint8_t value) { m_out.push_back(value); }

    /// The LyricMessage as a system exclusive event: F0, its length, the rest of the message.
    void lyric(std::uint8_t phonemeCode)
    {
        const auto message = LyricMessage(phonemeCode);
        raw(message.front());
        data(static_cast<int>(message.size() - 1), "system exclusive length");
        for (std::size_t i = 1; i + 1 < message.size(); ++i)
            data(message[i], "LyricMessage byte");
        raw(message.back());
    }

    /// A duration always takes two bytes of a variable-length quantity, also below 128.
    void duration(int ticks)
    {
        if (ticks < 0 || ticks > SlotControls::kMaxLength)
            throw std::logic_error("duration " + std::to_string(ticks) + " is outside 0..384");
        raw(static_cast<std::uint8_t>(0x80 | (ticks >> 7)));
        data(ticks & 0x7F, "duration");
    }

private:
    std::vector<std::uint8_t>& m_out;
};

void writeSyllable(TrackWriter& track, const phrase& record, int noteOnDelta, bool firstOfFile)
{
    if (!firstOfFile)
        track.data(0, "delta");
    track.lyric(record.PhonemeCode);
    track.data(noteOnDelta, "silence before a note");
    if (record.PitchStep < 0 || record.PitchStep > SlotControls::kMaxPitchStep)
        throw std::logic_error("PitchStep " + std::to_string(record.PitchStep) + " is outside 0..60");
    const int note = kTopNote - record.PitchStep;
    track.raw(kNoteOn);
    track.data(note, "note");
    track.data(kVelocity, "velocity");
    track.duration(record.Duration);
    track.raw(kNoteOff);
    track.data(note, "note");
    track.data(0, "velocity");
}

}  // namespace

int syllableTotal(const PhraseBank& bank)
{
    int total = 0;
    for (int k = 1; k <= PhraseBank::kPhrases; ++k)
        total += bank.syllableCount(k);
    return total;
}

std::vector<std::uint8_t> writeSmf(const PhraseBank& bank)
{
    // Without a syllable there is no first event for the lead-in's delta: the track is its end alone.
    const int total = syllableTotal(bank);
    const int length = total == 0 ? static_cast<int>(kEndOfTrack.size()) : kSyllableBytes * total + kTrackFixedBytes;
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderChunk.size() + kTempoTrack.size() + 8 + static_cast<std::size_t>(length));
    TrackWriter track(out);
    track.bytes(kHeaderChunk);
    track.bytes(kTempoTrack);
    track.bytes(kTrackType);
    track.bytes(std::array<std::uint8_t, 4>{0x00, 0x00, static_cast<std::uint8_t>(length >> 8),
                                            static_cast<std::uint8_t>(length & 0xFF)});
    if (total > 0)
        track.bytes(kLeadIn);
    bool firstOfFile = true;
    for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
        const PhraseEntry& entry = bank.entry(k);
        // The silence before a phrase is the PhraseGap of the phrase numbered before it, empty or not.
        int silence = k == 1 ? 0 : bank.phraseGap(k - 1);
        for (int i = 0; i < bank.syllableCount(k); ++i) {
            const phrase& record = entry[static_cast<std::size_t>(i)];
            writeSyllable(track, record, silence, firstOfFile);
            firstOfFile = false;
            silence = record.Gap;
        }
    }
    track.bytes(kEndOfTrack);
    return out;
}

}  // namespace pomelux
