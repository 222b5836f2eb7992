#pragma once

#include "audio_export/audio_exporter.h"
#include "files/file_store.h"

#include <optional>
#include <vector>

namespace pomelux::test {

/// Keeps every job it is given instead of rendering it; can fail as a full disk does, or be
/// cancelled.
class FakeAudioExporter : public AudioExporter {
public:
    ExportOutcome exportAudio(const AudioExportJob& job) override
    {
        jobs.push_back(job);
        if (failure)
            throw *failure;
        return outcome;
    }

    std::vector<AudioExportJob> jobs;
    ExportOutcome outcome = ExportOutcome::Written;
    std::optional<FileError> failure;
};

}  // namespace pomelux::test
