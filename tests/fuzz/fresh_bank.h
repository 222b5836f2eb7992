#pragma once

#include "bank/phrase_bank.h"

namespace pomelux::fuzz {

/// An empty bank. clang 14 crashes compiling a PhraseBank that a function value-initialises
/// (the `{}` of its nested arrays); one that a constructor defined apart builds compiles.
struct FreshBank {
    FreshBank();
    PhraseBank bank;
};

inline FreshBank::FreshBank() {}

}  // namespace pomelux::fuzz
