#pragma once

#include <optional>

namespace pomelux {

/// Which parameter a channel's data entry sets: CC 99 and 98 choose a non-registered one (NRPN),
/// CC 101 and 100 a registered one (RPN), and Reset All Controllers neither. Only what data
/// entry gives an NRPN is handed on; the RPNs are FluidSynth's.
class ParameterSelection {
public:
    struct Entry {
        int msb;
        int lsb;
        int value;
        bool operator==(const Entry&) const = default;
    };

    /// Follows controller `number` set to `value`: the NRPN's new value when it is a data entry
    /// MSB while one is chosen.
    std::optional<Entry> follow(int number, int value);
    void reset() { *this = {}; }

private:
    static constexpr int kNull = 0x7F;

    bool m_registered = false;
    int m_msb = kNull;
    int m_lsb = kNull;
};

}  // namespace pomelux
