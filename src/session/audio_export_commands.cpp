/*
 * Exports the song in two guarded stages: the performance is recorded first, and only when there
 * is one is the user asked for a file to render it into.
 */
#include "session/audio_export_commands.h"

#include "audio_export/audio_exporter.h"
#include "audio_export/performance_recording.h"
#include "files/file_chooser.h"
#include "files/file_store.h"
#include "session/command_guard.h"
#include "state/main_state.h"

#include <optional>
#include <string_view>

namespace pomelux {

namespace {

constexpr std::string_view kOverwriteQuestion = "上書きしますか？";
constexpr std::string_view kWriteError = "書き込みエラー！";

}  // namespace

void AudioExportCommands::exportAudio()
{
    // The voice is read as a performance reads it, and fails as one does.
    std::optional<MessageTimeline> song;
    m.guard.run([this, &song] {
        song = recordSong({m.bank, m.state.score, m_views.slotControls, m_views.continuous, m_views.voice});
    });
    // Empty when there was nothing to sing, or when the recording failed and the guard reported
    // it.
    if (!song)
        return;
    m.guard.run(
        [this, &song] {
            const std::optional<std::string> path = m_views.chooser.chooseFile(FileDialog::ExportAudio);
            // Confirmation is asked only for a file that exists; declining either dialog ends the
            // command without an error.
            if (!path || (m_views.store.exists(*path) && !m_views.chooser.confirm(kOverwriteQuestion)))
                return;
            m_views.exporter.exportAudio({std::move(*song), *path, audioFormatOf(*path)});
        },
        kWriteError);
}

}  // namespace pomelux
