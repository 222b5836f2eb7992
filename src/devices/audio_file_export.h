#pragma once

#include "audio_export/audio_exporter.h"
#include "devices/builtin_module.h"
#include "devices/module_library.h"

#include <filesystem>
#include <memory>

namespace pomelux {

class FileStore;
class VoiceBankLoader;

/// The built-in module an export renders through: the voice's bank and the SoundFont, the
/// module's own.
struct ExportModule {
    std::shared_ptr<VoiceBankLoader> voice;
    std::filesystem::path soundFont = BuiltinModule::kSoundFont;
};

/// The sample rate and channels of every exported file.
inline constexpr double kExportRate = 48000;
inline constexpr int kExportChannels = 2;

/// Renders the job's timeline through a module of its own, each message at the sample its time
/// falls on, buffer after buffer until the performance's end and the tail of its effects have
/// sounded; encodes it in the job's format and writes it through `store`, which replaces a file
/// only once it is whole. Waits for the voice while it is still being prepared; without one,
/// channel 1 sings Voice Oohs, as the module does. Nothing is written when `progress` asks to
/// stop. Throws FileError naming the job's path.
ExportOutcome writeAudioFile(const AudioExportJob& job, const ExportModule& module, FileStore& store,
                             const ExportProgress& progress);

}  // namespace pomelux
