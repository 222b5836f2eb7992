/*
 * Chooses a sound file's format by trying a small table of suffixes against the end of its name,
 * with WAV when none fits.
 */
#include "audio_export/audio_format.h"

#include <algorithm>
#include <cctype>

namespace pomelux {

namespace {

struct SuffixFormat {
    std::string_view suffix;
    AudioFormat format;
};

// suffix    format
constexpr SuffixFormat kSuffixes[] = {
    {".wav", AudioFormat::Wav},
    {".flac", AudioFormat::Flac},
    {".ogg", AudioFormat::OggVorbis},
};

// The suffix must be in lower case, as only the text is folded: "A.WAV" matches, but a bare ".wav"
// does not.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    return text.size() > suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char want, char got) { return want == std::tolower(static_cast<unsigned char>(got)); });
}

}  // namespace

AudioFormat audioFormatOf(std::string_view path)
{
    for (const SuffixFormat& entry : kSuffixes)
        if (endsWithIgnoringCase(path, entry.suffix))
            return entry.format;
    return AudioFormat::Wav;
}

}  // namespace pomelux
