/*
 * Produces the syllable bank on a background thread, from the cache file or by rendering the
 * model, and publishes it under a mutex together with an atomic state. Readers check the state
 * first, so polling during the rendering returns at once without the lock. Banks at other sample
 * rates are made on request, each on its own thread, and kept in a map. The destructor joins every
 * thread, since they all write to members.
 */
#include "devices/voice_bank_loader.h"

#include "voice/bank_resampler.h"
#include "voice/sung_syllable.h"
#include "voice/syllable_bank.h"
#include "voice/syllable_bank_cache.h"
#include "voice/voice_model.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace pomelux {

namespace {

// A cache that cannot be read or written only costs the time of a rendering.
std::shared_ptr<const SyllableBank> cachedOrRendered(const std::filesystem::path& model,
                                                     const std::optional<std::filesystem::path>& cacheFile)
{
    // Without a key the cache is neither read nor written, and the model is rendered every time.
    const std::optional<std::string> key = cacheFile ? bankCacheKey(model, POMELUX_VERSION) : std::nullopt;
    if (key) {
        if (auto cached = readBankCache(*cacheFile, *key))
            return cached;
    }
    std::shared_ptr<const SyllableBank> bank = renderSyllableBank(model);
    // Only a SungSyllableBank can be written to the cache; another kind of bank, or null, is
    // returned uncached.
    const auto sung = std::dynamic_pointer_cast<const SungSyllableBank>(bank);
    if (key && sung)
        writeBankCache(*cacheFile, *key, *sung);
    return bank;
}

}  // namespace

VoiceBankLoader::VoiceBankLoader(std::optional<std::filesystem::path> model, std::optional<std::filesystem::path> cacheFile)
{
    // No thread starts here, which is why the destructor tests joinable().
    if (!model) {
        m_state = State::Missing;
        return;
    }
    m_thread = std::thread([this, path = std::move(*model), cache = std::move(cacheFile),
                            started = std::chrono::steady_clock::now()] {
        std::shared_ptr<const SyllableBank> bank = cachedOrRendered(path, cache);
        if (bank) {
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            std::fprintf(stderr, "Pomelux: voice ready in %lld ms\n", static_cast<long long>(took.count()));
        }
        std::lock_guard lock(m_mutex);
        m_bank = std::move(bank);
        // Set after m_bank and under the mutex: whoever sees Ready finds the bank in place, and
        // wait() cannot miss the notification between its test and its sleep. A null bank ends as
        // Missing, so waiters wake then too.
        m_state.store(m_bank ? State::Ready : State::Missing, std::memory_order_release);
        m_done.notify_all();
    });
}

VoiceBankLoader::~VoiceBankLoader()
{
    if (m_thread.joinable())
        m_thread.join();
    // Joined without holding m_mutex, which each resampler needs to store its result.
    for (std::thread& resampler : m_resamplers)
        resampler.join();
}

std::shared_ptr<VoiceBankLoader> VoiceBankLoader::shared()
{
    static const std::shared_ptr<VoiceBankLoader> loader = std::make_shared<VoiceBankLoader>(findVoiceModel(), userBankCacheFile());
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
    // The null entry marks the rate as started. With a 44100 Hz bank, the first call for 48000
    // stores null and starts a thread; later calls find the entry and get null until the thread
    // replaces it. After a failure it stays null, so that rate is not tried again.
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
