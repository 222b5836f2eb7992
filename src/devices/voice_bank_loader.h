#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace pomelux {

class SyllableBank;

/// The singing voice's syllable bank, rendered on a thread of its own from the moment the loader
/// is made, so that no caller ever waits for it.
class VoiceBankLoader {
public:
    enum class State { Rendering, Ready, Missing };

    /// Renders the bank of the voice model at `model`; Missing at once without one.
    explicit VoiceBankLoader(std::optional<std::filesystem::path> model);
    ~VoiceBankLoader();
    VoiceBankLoader(const VoiceBankLoader&) = delete;
    VoiceBankLoader& operator=(const VoiceBankLoader&) = delete;

    /// The program's one loader, of the model findVoiceModel() finds, started at the first call.
    static std::shared_ptr<VoiceBankLoader> shared();

    State state() const;
    /// The bank once Ready, else nothing.
    std::shared_ptr<const SyllableBank> bank() const;
    /// Waits for the rendering to end and returns bank().
    std::shared_ptr<const SyllableBank> wait() const;

    struct Result;

private:
    std::shared_ptr<Result> m_result;  // shared with the thread, which may outlive the loader
};

}  // namespace pomelux
