#pragma once

#include "settings/settings_store.h"

#include <map>
#include <string>
#include <vector>

namespace pomelux::test {

/// Settings in memory, empty as on a first run; a test may fill them as an earlier run left them.
class FakeSettingsStore : public SettingsStore {
public:
    std::optional<std::string> text(std::string_view key) const override
    {
        const auto found = values.find(std::string(key));
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    void setText(std::string_view key, const std::string& value) override { values[std::string(key)] = value; }
    std::vector<std::string> texts(std::string_view key) const override
    {
        const auto found = lists.find(std::string(key));
        return found == lists.end() ? std::vector<std::string>{} : found->second;
    }
    void setTexts(std::string_view key, const std::vector<std::string>& kept) override
    {
        lists[std::string(key)] = kept;
    }

    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<std::string>> lists;
};

}  // namespace pomelux::test
