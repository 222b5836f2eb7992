#include "voice/model_singer.h"

#include <HTS_engine.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pomelux {

namespace {

constexpr std::size_t kSpectrumStream = 0;
constexpr std::size_t kLf0Stream = 1;
constexpr std::size_t kLowPassStream = 2;
// The leading silence is only the context the consonant starts from: the shortest it can be.
constexpr std::size_t kSilenceStateFrames = 1;
// The vowel's steady states (all but its first and its last two, where an utterance-final vowel
// falls silent and loses its voicing) are stretched to at least this many frames: the first half
// for the glide from the consonant, the second half held still for the sustain loop.
constexpr std::size_t kSteadyFrames = 18;
constexpr std::size_t kFallingStates = 2;
// The fall is never sung: a frame of each of its states is enough for the parameter generation
// to end the vowel.
constexpr std::size_t kFallingStateFrames = 1;

struct Vowel {
    std::size_t from;   // its first frame, where the consonant ends
    std::size_t begin;  // its steady states, as a range of frames
    std::size_t end;
};

// Holds the leading silence and the vowel's fall to their shortest and the vowel's steady
// states to at least kSteadyFrames; returns where the vowel and its steady states lie.
Vowel shapeDurations(HTS_SStreamSet& states)
{
    const std::size_t perPhone = states.nstate;
    std::size_t* const duration = states.duration;
    std::fill(duration, duration + perPhone, kSilenceStateFrames);
    std::size_t* const steady = duration + states.total_state - perPhone + 1;
    std::size_t* const falling = duration + states.total_state - kFallingStates;
    const std::size_t own = std::accumulate(steady, falling, std::size_t{0});
    if (own < kSteadyFrames) {
        for (std::size_t* state = steady; state != falling; ++state)
            *state = (*state * kSteadyFrames + own - 1) / own;
    }
    std::fill(falling, duration + states.total_state, kFallingStateFrames);
    states.total_frame = std::accumulate(duration, duration + states.total_state, std::size_t{0});
    const std::size_t begin = std::accumulate(duration, steady, std::size_t{0});
    return {begin - *(steady - 1), begin, begin + std::accumulate(steady, falling, std::size_t{0})};
}

// Every frame from `from` on takes the parameters of frame `from`.
void hold(HTS_PStream& stream, std::size_t from)
{
    for (std::size_t frame = from + 1; frame < stream.length; ++frame)
        std::copy(stream.par[from], stream.par[from] + stream.vector_length, stream.par[frame]);
}

// The model's own melody gives way to one pitch; the voicing it chose stays.
void flatten(HTS_PStream& lf0, double f0)
{
    for (std::size_t frame = 0; frame < lf0.length; ++frame)
        lf0.par[frame][0] = std::log(f0);
}

// Pulses alone, no noise: the mixed excitation's low-pass filter made a unit impulse.
void pulsesOnly(HTS_PStream& lowPass, std::size_t from)
{
    for (std::size_t frame = from; frame < lowPass.length; ++frame) {
        for (std::size_t k = 0; k < lowPass.vector_length; ++k)
            lowPass.par[frame][k] = k == lowPass.vector_length / 2 ? 1.0 : 0.0;
    }
}

}  // namespace

struct ModelSinger::Engine {
    HTS_Engine hts{};
    Engine() { HTS_Engine_initialize(&hts); }
    ~Engine() { HTS_Engine_clear(&hts); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

ModelSinger::ModelSinger() : m_engine(std::make_unique<Engine>()) {}

ModelSinger::~ModelSinger() = default;

std::unique_ptr<ModelSinger> ModelSinger::load(const std::filesystem::path& model)
{
    std::unique_ptr<ModelSinger> singer(new ModelSinger);
    std::string name = model.string();
    char* voices[] = {name.data()};
    HTS_Engine& hts = singer->m_engine->hts;
    if (HTS_Engine_load(&hts, voices, 1) != TRUE || HTS_Engine_get_nstream(&hts) <= kLowPassStream)
        return nullptr;
    return singer;
}

std::size_t ModelSinger::sampleRate() const { return HTS_Engine_get_sampling_frequency(&m_engine->hts); }

std::optional<FlatSinging> ModelSinger::sing(const std::vector<std::string>& labels, double f0)
{
    HTS_Engine& hts = m_engine->hts;
    std::vector<std::string> lines = labels;
    std::vector<char*> pointers;
    for (std::string& line : lines)
        pointers.push_back(line.data());
    struct Refresh {
        HTS_Engine& hts;
        ~Refresh() { HTS_Engine_refresh(&hts); }
    } refresh{hts};
    if (HTS_Engine_generate_state_sequence_from_strings(&hts, pointers.data(), pointers.size()) != TRUE)
        return std::nullopt;
    const Vowel vowel = shapeDurations(hts.sss);
    if (HTS_Engine_generate_parameter_sequence(&hts) != TRUE)
        return std::nullopt;
    FlatSinging singing;
    // From the middle of the steady vowel on, every period is the same: the periods the sustain
    // loop repeats are alike, so that the grains of a high note, laid many over each other, add
    // up to one clean period.
    singing.heldFrom = (vowel.begin + vowel.end) / 2;
    singing.vowelFrom = vowel.from;
    HTS_PStream* streams = hts.pss.pstream;
    hold(streams[kSpectrumStream], singing.heldFrom);
    flatten(streams[kLf0Stream], f0);
    // The model's breath in the vowel's onset is noise that the grains of a high note, laid
    // many over each other, would turn into a wavering pitch: a sung vowel is voice alone.
    pulsesOnly(streams[kLowPassStream], singing.vowelFrom);
    singing.voicedFrames.assign(streams[kLf0Stream].msd_flag, streams[kLf0Stream].msd_flag + hts.pss.total_frame);
    if (HTS_Engine_generate_sample_sequence(&hts) != TRUE)
        return std::nullopt;
    singing.sampleRate = sampleRate();
    singing.framePeriod = HTS_Engine_get_fperiod(&hts);
    singing.samples.resize(HTS_Engine_get_nsamples(&hts));
    for (std::size_t k = 0; k < singing.samples.size(); ++k)
        singing.samples[k] = static_cast<float>(HTS_Engine_get_generated_speech(&hts, k) / 32768.0);
    return singing;
}

}  // namespace pomelux
