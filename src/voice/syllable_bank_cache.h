#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

class SungSyllableBank;

/// How the bank is rendered and laid out: one more whenever either changes, so that a cache
/// written by other code is never read as this one's (a build between versions included).
constexpr int kBankRenderVersion = 2;

/// What a cached bank was rendered from: the model file as it was on disk, the program that
/// rendered it and the way it rendered. A cache of any other key is rendered again.
std::optional<std::string> bankCacheKey(const std::filesystem::path& model, std::string_view programVersion,
                                        int renderVersion = kBankRenderVersion);

/// The bank as the cache file holds it: a header naming the key, the payload's size and checksum,
/// then the payload.
std::vector<std::byte> bankCacheBytes(const SungSyllableBank& bank, std::string_view key);
/// The bank of cache bytes `bytes` if they are whole and of `key`; nothing otherwise.
std::shared_ptr<const SungSyllableBank> bankFromCacheBytes(std::span<const std::byte> bytes, std::string_view key);

/// The bank cached at `file` for `key`, or nothing when it is missing, damaged or of another key.
std::shared_ptr<const SungSyllableBank> readBankCache(const std::filesystem::path& file, std::string_view key);
/// Writes the cache so that `file` is either the old one or the whole new one; false when the
/// folder cannot be written.
bool writeBankCache(const std::filesystem::path& file, std::string_view key, const SungSyllableBank& bank);

/// The cache file in the user's cache folder ($XDG_CACHE_HOME/pomelux, else ~/.cache/pomelux);
/// nothing without either variable.
std::optional<std::filesystem::path> userBankCacheFile();

}  // namespace pomelux
