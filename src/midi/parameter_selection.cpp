/*
 * Follows a channel's controllers in the order they are sent, since what a data entry sets depends
 * on the selection made before it. RPN and NRPN selections share m_msb and m_lsb; m_registered
 * tells which of the two came last.
 */
#include "midi/parameter_selection.h"

#include "midi/midi_vocabulary.h"

namespace pomelux {

namespace {

constexpr int kRpnLsbController = 100;
constexpr int kRpnMsbController = 101;

}  // namespace

std::optional<ParameterSelection::Entry> ParameterSelection::follow(int number, int value)
{
    switch (number) {
    case kNrpnMsbController:
    case kRpnMsbController:
        m_registered = number == kRpnMsbController;
        m_msb = value;
        break;
    case kNrpnLsbController:
    case kRpnLsbController:
        m_registered = number == kRpnLsbController;
        m_lsb = value;
        break;
    case kResetAllControllers:
        reset();
        break;
    case kDataEntryController:
        // Only both halves at 7F mean that nothing is chosen. One half is enough: after a reset,
        // CC 99 = 1 and then CC 6 = 5 give {1, 127, 5}.
        if (!m_registered && !(m_msb == kNull && m_lsb == kNull))
            return Entry{m_msb, m_lsb, value};
        break;
    default:
        break;
    }
    return std::nullopt;
}

}  // namespace pomelux
