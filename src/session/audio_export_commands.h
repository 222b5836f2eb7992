#pragma once

#include "session/command_context.h"

namespace pomelux {

class AudioExporter;
class ContinuousControls;
class FileChooser;
class FileStore;
class SlotControls;
class VoiceSource;

/// The song as a sound file: the performance it would be, rendered through the built-in module.
class AudioExportCommands {
public:
    struct Views {
        FileChooser& chooser;
        FileStore& store;  // whether the chosen file exists already
        SlotControls& slotControls;
        ContinuousControls& continuous;
        VoiceSource& voice;
        AudioExporter& exporter;
    };

    AudioExportCommands(const CommandContext& context, const Views& views) : m(context), m_views(views) {}

    /// "音声ファイル出力…": the bank's continuous reading, one pass (the Score's read-aloud, once,
    /// when the bank is empty), recorded as it stands now, into the chosen WAV, FLAC or Ogg Vorbis
    /// file, asking before one is replaced. Nothing at all when there is no syllable to sing. It
    /// sends nothing to the port, locks no button and changes neither the Score nor the bank.
    void exportAudio();

private:
    CommandContext m;
    Views m_views;
};

}  // namespace pomelux
