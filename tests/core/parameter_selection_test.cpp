#include "midi/parameter_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace pomelux {
namespace {

using Entry = ParameterSelection::Entry;
using Controls = std::vector<std::pair<int, int>>;

// What the last of `controls` hands on, after the ones before it.
std::optional<Entry> last(const Controls& controls)
{
    ParameterSelection selection;
    std::optional<Entry> entry;
    for (const auto& [number, value] : controls)
        entry = selection.follow(number, value);
    return entry;
}

TEST(ParameterSelection, DataEntryReachesTheChosenNrpnOnly)
{
    const struct {
        Controls controls;
        std::optional<Entry> entry;
    } cases[] = {
        {{{99, 0x70}, {98, 0x04}, {6, 90}}, Entry{0x70, 0x04, 90}},
        {{{98, 0x03}, {99, 0x70}, {6, 1}}, Entry{0x70, 0x03, 1}},                  // either half first
        {{{99, 0x70}, {98, 0x04}, {6, 90}, {6, 20}}, Entry{0x70, 0x04, 20}},       // stays chosen
        {{{99, 0x70}, {98, 0x04}, {1, 90}}, std::nullopt},                         // another controller
        {{{6, 90}}, std::nullopt},                                                 // nothing chosen
        {{{99, 0x70}, {98, 0x04}, {101, 0}, {100, 0}, {6, 12}}, std::nullopt},     // an RPN chosen since
        {{{101, 0}, {100, 0}, {99, 0x70}, {98, 0x03}, {6, 3}}, Entry{0x70, 0x03, 3}},
        {{{99, 0x70}, {98, 0x04}, {121, 0}, {6, 90}}, std::nullopt},               // Reset All Controllers
        {{{99, 0x7F}, {98, 0x7F}, {6, 90}}, std::nullopt},                         // the null parameter
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(last(c.controls) == c.entry) << c.controls.size() << " controls, first " << c.controls[0].first;
    }
}

}  // namespace
}  // namespace pomelux
