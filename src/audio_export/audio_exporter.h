#pragma once

#include "audio_export/audio_format.h"
#include "audio_export/message_timeline.h"

#include <string>

namespace pomelux {

/// A song to be written as a sound file.
struct AudioExportJob {
    MessageTimeline timeline;
    std::string path;
    AudioFormat format = AudioFormat::Wav;
};

enum class ExportOutcome { Written, Cancelled };

/// Renders a song's timeline through the built-in module into a sound file, where the user can
/// follow it and cancel it. Throws FileError when the file cannot be written. A cancelled or
/// failed export leaves no file, and an earlier file of that name as it was.
class AudioExporter {
public:
    virtual ~AudioExporter() = default;
    virtual ExportOutcome exportAudio(const AudioExportJob& job) = 0;
};

}  // namespace pomelux
