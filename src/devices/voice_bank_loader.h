#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pomelux {

class SyllableBank;

/// The singing voice's syllable bank, rendered on a thread of its own from the moment the loader
/// is made, so that no caller ever waits for it.
class VoiceBankLoader {
public:
    enum class State { Rendering, Ready, Missing };

    /// Renders the bank of the voice model at `model`, or reads it from `cacheFile` when that holds
    /// the bank of this model and program (and writes it there otherwise); Missing at once
    /// without a model. Says on stderr how long the voice took to be ready.
    explicit VoiceBankLoader(std::optional<std::filesystem::path> model,
                             std::optional<std::filesystem::path> cacheFile = std::nullopt);
    /// Waits for a rendering still under way: it reads data that static destruction would free.
    ~VoiceBankLoader();
    VoiceBankLoader(const VoiceBankLoader&) = delete;
    VoiceBankLoader& operator=(const VoiceBankLoader&) = delete;

    /// The program's one loader, of the model findVoiceModel() finds and cached in the user's
    /// cache folder, started at the first call.
    static std::shared_ptr<VoiceBankLoader> shared();

    State state() const { return m_state.load(std::memory_order_acquire); }
    /// The bank once Ready, else nothing.
    std::shared_ptr<const SyllableBank> bank() const;
    /// The bank resampled to `sampleRate` once Ready and resampled, else nothing. The first call
    /// for a rate other than the model's starts the resampling on a thread of its own, so that
    /// no caller waits for that either.
    std::shared_ptr<const SyllableBank> bank(double sampleRate);
    /// Waits for the rendering to end and returns bank().
    std::shared_ptr<const SyllableBank> wait() const;

private:
    std::atomic<State> m_state{State::Rendering};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    std::shared_ptr<const SyllableBank> m_bank;
    std::map<double, std::shared_ptr<const SyllableBank>> m_atRate;  // empty while resampling
    std::vector<std::thread> m_resamplers;
    std::thread m_thread;  // last: it starts once the rest exists
};

}  // namespace pomelux
