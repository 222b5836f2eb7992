#include "devices/voice_bank_loader.h"

#include "voice/syllable_bank.h"
#include "voice/voice_model.h"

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

std::shared_ptr<const SyllableBank> VoiceBankLoader::wait() const
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return state() != State::Rendering; });
    return m_bank;
}

}  // namespace pomelux
