#include "devices/audio_file_export.h"

#include "audio_export/sound_tail.h"
#include "devices/module_synth.h"
#include "devices/encoding_thread.h"
#include "devices/voice_bank_loader.h"
#include "files/file_store.h"
#include "voice/bank_resampler.h"
#include "voice/syllable_bank.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace pomelux {

namespace {

using Clock = ModuleSynth::Clock;

// Offline, a buffer costs the same whatever its size: a larger one only makes fewer calls.
constexpr std::size_t kBufferFrames = 512;
constexpr auto kVoicePoll = std::chrono::milliseconds(10);
constexpr double kRenderedShare = 0.99;  // of the progress; encoding's end and the write the rest

Clock::time_point timeAt(double ms)
{
    return Clock::time_point{} + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

double msAtFrame(std::size_t frame) { return static_cast<double>(frame) * 1000.0 / kExportRate; }

std::size_t frameAt(double ms) { return static_cast<std::size_t>(std::ceil(ms * kExportRate / 1000.0)); }

// The voice at the export's rate, once the loader has it; nothing without a model, or when the
// user stops the export meanwhile (then `stopped`).
std::shared_ptr<const SyllableBank> voiceOf(VoiceBankLoader& loader, const ExportProgress& progress, bool& stopped)
{
    while (loader.state() == VoiceBankLoader::State::Rendering) {
        if (!progress(0)) {
            stopped = true;
            return nullptr;
        }
        std::this_thread::sleep_for(kVoicePoll);
    }
    std::shared_ptr<const SyllableBank> bank = loader.bank();
    if (!bank || bank->sampleRate() == kExportRate)
        return bank;
    try {
        return bankAtRate(bank, kExportRate);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pomelux: the voice cannot be resampled to %g Hz (%s); the export sings without it\n",
                     kExportRate, error.what());
        return nullptr;
    }
}

// Renders the timeline buffer by buffer and hands on the frames the file certainly holds; the
// quiet after the end is held back until the tail proves to go on.
class TimelineRender {
public:
    TimelineRender(ModuleSynth& synth, const MessageTimeline& timeline, EncodingThread& encoder)
        : m_synth(synth), m_messages(timeline.messages), m_encoder(encoder), m_tail(frameAt(timeline.endMs), kExportRate)
    {
    }

    bool ended() const { return m_tail.ended(); }
    double share() const
    {
        return std::min(1.0, static_cast<double>(m_tail.rendered()) / static_cast<double>(m_tail.expectedFrames()));
    }

    void renderBuffer()
    {
        const std::size_t end = m_tail.rendered() + kBufferFrames;
        postUntil(msAtFrame(end));
        std::fill(m_left.begin(), m_left.end(), 0.0F);
        std::fill(m_right.begin(), m_right.end(), 0.0F);
        m_synth.render(m_left.data(), m_right.data(), kBufferFrames, timeAt(msAtFrame(end)));
        float peak = 0;
        for (std::size_t k = 0; k < kBufferFrames; ++k) {
            m_held.push_back(m_left[k]);
            m_held.push_back(m_right[k]);
            peak = std::max({peak, std::abs(m_left[k]), std::abs(m_right[k])});
        }
        m_tail.heard(kBufferFrames, peak);
        const std::size_t certain = m_tail.fileFrames() - m_written;
        if (certain == 0)
            return;
        const auto samples = static_cast<std::ptrdiff_t>(certain * kExportChannels);
        m_encoder.write({m_held.data(), static_cast<std::size_t>(samples)});
        m_held.erase(m_held.begin(), m_held.begin() + samples);
        m_written += certain;
    }

private:
    // A message the module's queue cannot take now waits for the next buffer, which empties it;
    // one longer than the queue holds is dropped, as the live module drops it.
    void postUntil(double ms)
    {
        for (; m_next < m_messages.size() && m_messages[m_next].ms < ms; ++m_next) {
            const TimelineMessage& message = m_messages[m_next];
            if (message.bytes.size() <= TimedMidiQueue::kMaxBytes && !m_synth.post(message.bytes, timeAt(message.ms)))
                return;
        }
    }

    ModuleSynth& m_synth;
    const std::vector<TimelineMessage>& m_messages;
    EncodingThread& m_encoder;
    SoundTail m_tail;
    std::size_t m_next = 0;
    std::size_t m_written = 0;
    std::vector<float> m_left = std::vector<float>(kBufferFrames), m_right = std::vector<float>(kBufferFrames);
    std::vector<float> m_held;
};

std::optional<std::vector<std::uint8_t>> encodedSong(const AudioExportJob& job, const ExportModule& module,
                                                     const ExportProgress& progress)
{
    bool stopped = false;
    std::shared_ptr<const SyllableBank> voice = voiceOf(*module.voice, progress, stopped);
    if (stopped)
        return std::nullopt;
    ModuleSynth synth(kExportRate, module.soundFont);
    synth.giveVoice(std::move(voice));
    EncodingThread encoder(job.format, kExportRate, kExportChannels);
    TimelineRender render(synth, job.timeline, encoder);
    while (!render.ended()) {
        render.renderBuffer();
        if (!progress(kRenderedShare * render.share()))
            return std::nullopt;
    }
    return encoder.finish();
}

}  // namespace

ExportOutcome writeAudioFile(const AudioExportJob& job, const ExportModule& module, FileStore& store,
                             const ExportProgress& progress)
{
    std::optional<std::vector<std::uint8_t>> file;
    try {
        file = encodedSong(job, module, progress);
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& error) {
        throw FileError(job.path, error.what());
    }
    if (!file || !progress(kRenderedShare))
        return ExportOutcome::Cancelled;
    store.write(job.path, *file);
    progress(1);
    return ExportOutcome::Written;
}

}  // namespace pomelux
