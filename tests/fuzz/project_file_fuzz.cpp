// Any bytes as a project file. Either the file is refused (ProjectFileError) and the bank is as
// it was, or every loaded value is one a control can hold, the bank saves and loads back to
// itself, and it exports without a data byte above 7F (the SMF writer throws rather than write
// one, which would end here as a crash).

#include "files/project_file.h"
#include "files/smf_writer.h"
#include "score/slot_controls.h"
#include "fuzz/fresh_bank.h"
#include "support/project_lines.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace pomelux;

void check(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what.c_str());
        std::abort();
    }
}

// A bank whose fields all differ from what a file of zeros would load, so that any change shows.
PhraseBank distinctBank()
{
    PhraseBank bank = fuzz::FreshBank().bank;
    for (int k = 1; k <= PhraseBank::kPhrases; ++k)
        for (std::size_t r = 0; r < bank.entry(k).size(); ++r)
            bank.entry(k)[r] = {"ぽ", 7, 0x55, 33, 333, 33};
    return bank;
}

void checkRange(std::int64_t value, std::int64_t max, const char* field, int k, std::size_t r)
{
    check(value >= 0 && value <= max, std::string(field) + " of phrase " + std::to_string(k) + " record " +
                                          std::to_string(r) + " is " + std::to_string(value));
}

void checkLoadedValues(const PhraseBank& bank)
{
    for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
        const PhraseEntry& entry = bank.entry(k);
        checkRange(entry[0].SyllableCount, PhraseBank::kSyllables, "SyllableCount", k, 0);
        for (std::size_t r = 0; r < PhraseBank::kSyllables; ++r) {
            checkRange(entry[r].PhonemeCode, 0x7F, "PhonemeCode", k, r);
            checkRange(entry[r].PitchStep, SlotControls::kMaxPitchStep, "PitchStep", k, r);
            checkRange(entry[r].Duration, SlotControls::kMaxLength, "Duration", k, r);
            checkRange(entry[r].Gap, SlotControls::kMaxGap, "Gap", k, r);
        }
        checkRange(bank.phraseGap(k), SlotControls::kMaxPhraseGap, "PhraseGap", k, PhraseBank::kPhraseGapRecord);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const PhraseBank kBefore = distinctBank();
    PhraseBank bank = kBefore;
    try {
        readProjectFile({data, size}, bank);
    } catch (const ProjectFileError&) {
        check(test::bankDifference(bank, kBefore).empty(), "a refused file changed the bank");
        return 0;
    }
    checkLoadedValues(bank);

    PhraseBank again = kBefore;
    readProjectFile(writeProjectFile(bank), again);
    const std::string difference = test::bankDifference(again, bank);
    check(difference.empty(), "saved and loaded back, the bank differs: " + difference);

    const std::vector<std::uint8_t> smf = writeSmf(bank);
    const int total = syllableTotal(bank);
    check(smf.size() == static_cast<std::size_t>(total == 0 ? 45 : 46 + 20 * total), "the SMF has a wrong length");
    return 0;
}
