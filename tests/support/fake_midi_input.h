#pragma once

#include "keys/midi_input.h"
#include "session/midi_input_commands.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pomelux::test {

/// A MIDI input whose listing answers when the test says, whose sources are what the test
/// names, and whose bytes arrive when the test plays them.
class FakeMidiInput : public MidiInput {
public:
    void list(Listed listed) override { asked.push_back(std::move(listed)); }
    bool open(const std::string& source) override
    {
        opens.push_back(source);
        isOpen = source == kOwnPortOnly || std::find(sources.begin(), sources.end(), source) != sources.end();
        lost = false;
        return isOpen;
    }
    void close() override { isOpen = false; }
    std::optional<OpenFailure> openFailure() const override
    {
        return isOpen ? std::nullopt : std::optional<OpenFailure>(OpenFailure{.cause = "no such source"});
    }
    bool connectionLost() const override { return isOpen && lost; }
    void drain(const Receive& receive) override
    {
        for (const auto& [bytes, at] : std::exchange(pending, {}))
            receive(bytes, at);
    }
    void onArrival(std::function<void()> arrived) override { m_arrived = std::move(arrived); }

    /// Answers the oldest listing still waiting with `sources`.
    void answer()
    {
        Listed listed = std::move(asked.front());
        asked.pop_front();
        listed(sources);
    }
    /// Bytes from the keyboard at `at`, told to the commands at once as the event loop would.
    void play(std::vector<std::uint8_t> bytes, DueTime at)
    {
        if (!isOpen)
            return;
        pending.emplace_back(std::move(bytes), at);
        if (m_arrived)
            m_arrived();
    }

    std::vector<std::string> sources{"Keystation MIDI 1", "a2j:Piano [24] (capture): Piano MIDI 1"};
    std::deque<Listed> asked;
    std::vector<std::string> opens;
    bool isOpen = false;
    bool lost = false;
    std::vector<std::pair<std::vector<std::uint8_t>, DueTime>> pending;

private:
    std::function<void()> m_arrived;
};

/// The MIDI input panel: what it was told to show.
class FakeMidiInputControls : public MidiInputControls {
public:
    void setSourceNames(const std::vector<std::string>& names) override
    {
        items = names;
        selected = -1;
    }
    void selectSource(int index) override { selected = index; missing.reset(); }
    void showMissingChoice(const std::string& name) override
    {
        selected = -1;
        missing = name;
    }
    void showConnection(const std::optional<std::string>& source) override { connection = source; }
    void showOptions(const Options& shown) override { options = shown; }
    void showActivity() override { ++activity; }

    std::vector<std::string> items;
    int selected = -1;
    std::optional<std::string> missing;
    std::optional<std::string> connection;
    Options options;
    int activity = 0;
};

}  // namespace pomelux::test
