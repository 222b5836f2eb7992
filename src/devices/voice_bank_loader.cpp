#include "devices/voice_bank_loader.h"

#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pomelux {

struct VoiceBankLoader::Result {
    std::atomic<State> state{State::Rendering};
    std::mutex mutex;
    std::condition_variable done;
    std::shared_ptr<const SyllableBank> bank;
};

VoiceBankLoader::VoiceBankLoader(std::optional<std::filesystem::path> model) : m_result(std::make_shared<Result>())
{
    if (!model) {
        m_result->state = State::Missing;
        return;
    }
    // Detached: a program that quits while the bank renders must not wait for it.
    std::thread([result = m_result, path = std::move(*model)] {
        std::shared_ptr<const SyllableBank> bank = renderSyllableBank(path);
        std::lock_guard lock(result->mutex);
        result->bank = std::move(bank);
        result->state.store(result->bank ? State::Ready : State::Missing, std::memory_order_release);
        result->done.notify_all();
    }).detach();
}

VoiceBankLoader::~VoiceBankLoader() = default;

std::shared_ptr<VoiceBankLoader> VoiceBankLoader::shared()
{
    static const auto* loader = new std::shared_ptr<VoiceBankLoader>(std::make_shared<VoiceBankLoader>(findVoiceModel()));
    return *loader;
}

VoiceBankLoader::State VoiceBankLoader::state() const { return m_result->state.load(std::memory_order_acquire); }

std::shared_ptr<const SyllableBank> VoiceBankLoader::bank() const
{
    if (state() == State::Rendering)
        return nullptr;
    std::lock_guard lock(m_result->mutex);
    return m_result->bank;
}

std::shared_ptr<const SyllableBank> VoiceBankLoader::wait() const
{
    std::unique_lock lock(m_result->mutex);
    m_result->done.wait(lock, [this] { return state() != State::Rendering; });
    return m_result->bank;
}

}  // namespace pomelux
