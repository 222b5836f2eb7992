#pragma once

#include "audio_export/audio_exporter.h"

class QWidget;

namespace pomelux {

class FileStore;

/// Exports on a thread of its own behind a progress dialog, modal to the window, whose
/// "キャンセル" stops it; the window keeps painting meanwhile. Renders through the built-in
/// module as the program has it: the shared voice and the default SoundFont.
class ProgressAudioExporter : public AudioExporter {
public:
    static constexpr const char* kProgressText = "音声ファイルを書き出しています…";
    static constexpr const char* kCancelText = "キャンセル";

    ProgressAudioExporter(QWidget& parent, FileStore& store) : m_parent(parent), m_store(store) {}

    ExportOutcome exportAudio(const AudioExportJob& job) override;

private:
    QWidget& m_parent;
    FileStore& m_store;
};

}  // namespace pomelux
