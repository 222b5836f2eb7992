#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pomelux {

/// What the voice model sang for one syllable at a flat pitch.
struct FlatSinging {
    std::vector<float> samples;      // full scale is 1
    std::size_t sampleRate = 0;
    std::vector<bool> voicedFrames;  // one flag per frame of `framePeriod` samples
    std::size_t framePeriod = 0;
    /// The frame where the consonant ends and the vowel begins, as the model timed its states.
    std::size_t vowelFrom = 0;
    /// The frame from which the vowel holds still: every period after it is the same.
    std::size_t heldFrom = 0;
};

/// One HTS engine with the voice model loaded: it sings full-context labels with its own
/// durations, the vowel's middle longer and its second half held still, at one constant F0. An engine is not shared
/// between threads; each thread loads its own.
class ModelSinger {
public:
    /// Nothing when the model cannot be loaded.
    static std::unique_ptr<ModelSinger> load(const std::filesystem::path& model);
    ~ModelSinger();
    ModelSinger(const ModelSinger&) = delete;
    ModelSinger& operator=(const ModelSinger&) = delete;

    std::size_t sampleRate() const;
    /// The syllable of `labels` (the last one its vowel) at `f0` Hz; nothing if the engine fails.
    std::optional<FlatSinging> sing(const std::vector<std::string>& labels, double f0);

private:
    ModelSinger();
    struct Engine;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace pomelux
