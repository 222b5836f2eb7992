#include "devices/voice_bank_loader.h"

#include "voice/bank_resampler.h"
#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <cstdio>
#include <exception>

namespace pomelux {

VoiceBankLoader::VoiceBankLoader(std::optional<std::filesystem::path> model)
{
    if (!model) {
        m_state = State::Missing;
        return;
    }
    m_thread = std::thread([this, path = std::move(*model)] {
        std::shared_ptr<const SyllableBank> bank = renderSyllableBank(path);
        std::lock_guard lock(m_mutex);
        m_bank = std::move(bank);
        m_state.store(m_bank ? State::Ready : State::Missing, std::memory_order_release);
        m_done.notify_all();
    });
}

VoiceBankLoader::~VoiceBankLoader()
{
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& resampler : m_resamplers)
        resampler.join();
}

std::shared_ptr<VoiceBankLoader> VoiceBankLoader::shared()
{
    static const std::shared_ptr<VoiceBankLoader> loader = std::make_shared<VoiceBankLoader>(findVoiceModel());
    return loader;
}

std::shared_ptr<const SyllableBank> VoiceBankLoader::bank() const
{
    if (state() == State::Rendering)
        return nullptr;
    std::lock_guard lock(m_mutex);
    return m_bank;
}

std::shared_ptr<const SyllableBank> VoiceBankLoader::bank(double sampleRate)
{
    if (state() != State::Ready)
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_bank || m_bank->sampleRate() == sampleRate)
        return m_bank;
    const auto found = m_atRate.find(sampleRate);
    if (found != m_atRate.end())
        return found->second;
    m_atRate[sampleRate] = nullptr;
    m_resamplers.emplace_back([this, sampleRate, bank = m_bank] {
        std::shared_ptr<const SyllableBank> resampled;
        try {
            resampled = bankAtRate(bank, sampleRate);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "pomelux: the voice cannot be resampled to %g Hz (%s); channel 1 sings without it\n",
                         sampleRate, error.what());
        }
        std::lock_guard done(m_mutex);
        m_atRate[sampleRate] = std::move(resampled);
    });
    return nullptr;
}

std::shared_ptr<const SyllableBank> VoiceBankLoader::wait() const
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return state() != State::Rendering; });
    return m_bank;
}

}  // namespace pomelux
