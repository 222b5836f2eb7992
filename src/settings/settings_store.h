#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelux {

/// What the program keeps between runs, by key: the user's choices it finds again at the next
/// start. A store that holds nothing, or holds a value of another kind, answers as if empty.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    /// The text kept under `key`; nothing when none is kept.
    virtual std::optional<std::string> text(std::string_view key) const = 0;
    virtual void setText(std::string_view key, const std::string& value) = 0;
    /// The texts kept under `key`, in order; empty when none are kept.
    virtual std::vector<std::string> texts(std::string_view key) const = 0;
    virtual void setTexts(std::string_view key, const std::vector<std::string>& values) = 0;
};

}  // namespace pomelux
