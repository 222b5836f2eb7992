#pragma once

#include "files/file_store.h"
#include "bank/phrase_controls.h"
#include "perform/loop_locks.h"
#include "session/session_controls.h"

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace pomelux {

// Failed expectations name the buttons instead of printing numbers.
inline void PrintTo(LockedButton button, std::ostream* out)
{
    const char* name = "an unnamed LockedButton";
    switch (button) {
    case LockedButton::ReadAloud:             name = "ReadAloud"; break;
    case LockedButton::StopReadAloud:         name = "StopReadAloud"; break;
    case LockedButton::ContinuousReading:     name = "ContinuousReading"; break;
    case LockedButton::StopContinuousReading: name = "StopContinuousReading"; break;
    case LockedButton::Connect:               name = "Connect"; break;
    case LockedButton::Disconnect:            name = "Disconnect"; break;
    case LockedButton::SerialReceive:         name = "SerialReceive"; break;
    case LockedButton::StopSerialReceive:     name = "StopSerialReceive"; break;
    }
    *out << name;
}

}  // namespace pomelux

namespace pomelux::test {

using LockedButtons = std::vector<LockedButton>;

/// The port list: the names it was last given.
class FakePortControls : public PortControls {
public:
    void setPortNames(const std::vector<std::string>& names) override
    {
        shown = names;
        selected = -1;
        missing.clear();
        ++fills;
    }
    void selectPort(int index) override
    {
        selected = index;
        missing.clear();
    }
    void showMissingChoice(const std::string& name) override
    {
        selected = -1;
        missing = name;
    }

    std::vector<std::string> shown;
    int selected = -1;
    std::string missing;  // the chosen port the list says is not there
    int fills = 0;
};

/// The phrase panel's selection, lyric boxes and lyric list as plain values.
class FakePhraseControls : public PhraseControls {
public:
    int selectedPhrase() const override { return selected; }
    void selectPhrase(int k) override { selected = k; }
    void setLyric(int k, const std::string& text) override { boxes.at(static_cast<std::size_t>(k - 1)) = text; }
    std::array<std::string, PhraseBank::kPhrases> lyrics() const override { return boxes; }
    void setLyricList(const std::string& text) override { list = text; }

    int selected = 1;
    std::array<std::string, PhraseBank::kPhrases> boxes{};
    std::string list = "not filled";
};

/// The buttons the loops lock; every one is enabled until told otherwise.
class FakeButtons : public ButtonStates {
public:
    void setButtonEnabled(LockedButton button, bool enabled) override
    {
        if (enabled)
            disabled.erase(button);
        else
            disabled.insert(button);
    }

    /// The buttons disabled now, in the enum's order.
    LockedButtons locked() const { return {disabled.begin(), disabled.end()}; }

    std::set<LockedButton> disabled;
};

/// Keeps each reported failure and the text shown for it, with what `snapshot` says of the
/// moment it was reported.
class FakeErrors : public ErrorReporter {
public:
    using ErrorReporter::reportError;
    void reportError(const std::exception& error, std::string_view text) override
    {
        reported.push_back(error.what());
        texts.emplace_back(text);
        if (const auto* file = dynamic_cast<const FileError*>(&error))
            reasons.push_back(file->reason());
        if (snapshot)
            snapshot();
    }

    std::vector<std::string> reported;
    std::vector<std::string> texts;
    std::vector<std::string> reasons;  // of each failure of a file, in the window's words
    std::function<void()> snapshot;
};

}  // namespace pomelux::test
