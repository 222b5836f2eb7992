#pragma once

#include <string_view>

namespace pomelux {

/// The kinds of sound file a song is exported to.
enum class AudioFormat { Wav, Flac, OggVorbis };

/// The format a file's name asks for by its suffix (.wav, .flac, .ogg, in any case); WAV, the
/// first of the export's filters, for a name with any other suffix or none.
AudioFormat audioFormatOf(std::string_view path);

}  // namespace pomelux
