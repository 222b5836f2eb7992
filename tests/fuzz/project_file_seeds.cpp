// Writes valid project files into the directory named by its argument, to start the loader's
// fuzzing corpus from: a fresh bank, and banks of kana with CR LF and LF line ends.

#include "files/project_file.h"
#include "fuzz/fresh_bank.h"
#include "score/kana_table.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace pomelux;

// Phrase k starts 10 table entries after phrase k - 1, counted from `first` and wrapping at the
// table's end.
PhraseBank kanaBank(std::size_t first)
{
    PhraseBank bank = fuzz::FreshBank().bank;
    for (int k = 1; k <= PhraseBank::kPhrases; ++k) {
        for (std::size_t r = 0; r < PhraseBank::kSyllables; ++r) {
            const KanaKey& key = KanaTable[(first + 10 * static_cast<std::size_t>(k - 1) + r) % KanaTable.size()];
            // The remainders keep the three numbers within 0 to 60, 0 to 384 and 0 to 96: i = 13
            // gives 4, 96 and 20.
            const int i = static_cast<int>(r) + k;
            bank.entry(k)[r] = {std::string(key.kana), 0, key.code, 5 * i % 61, 37 * i % 385, 9 * i % 97};
        }
        // Set after the loop, whose assignments replace whole records and would overwrite the
        // count.
        bank.entry(k)[0].SyllableCount = k;
        bank.entry(k)[PhraseBank::kPhraseGapRecord].Gap = 8 * k;
    }
    return bank;
}

// Takes the bytes by value, so that dropping the carriage returns alters only its own copy. A file
// that cannot be opened leaves the stream failed, and the result is false.
bool save(const std::string& path, std::vector<std::uint8_t> bytes, bool lineFeedsOnly)
{
    if (lineFeedsOnly)
        std::erase(bytes, std::uint8_t{'\r'});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // The first failure stops the chain, leaving later files unwritten; the directory must already
    // exist, since ofstream creates none.
    const bool saved = save(dir + "/fresh.kns", writeProjectFile(fuzz::FreshBank().bank), false) &&
                       save(dir + "/kana.kns", writeProjectFile(kanaBank(0)), false) &&
                       save(dir + "/kana-lf.kns", writeProjectFile(kanaBank(100)), true);
    if (!saved)
        std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
    return saved ? 0 : 1;
}
