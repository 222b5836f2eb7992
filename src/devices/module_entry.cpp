// The built-in module's library: its one entry point, which the program finds by name.
#include "devices/audio_file_export.h"
#include "devices/builtin_module.h"
#include "devices/module_library.h"
#include "devices/voice_bank_loader.h"

namespace pomelux {

namespace {

class LibraryFactory final : public ModuleFactory {
public:
    std::unique_ptr<MidiBackend> makeModule() override { return std::make_unique<BuiltinModule>(); }

    ExportOutcome exportAudio(const AudioExportJob& job, FileStore& store, const ExportProgress& progress) override
    {
        return writeAudioFile(job, ExportModule{VoiceBankLoader::shared()}, store, progress);
    }
};

}  // namespace

}  // namespace pomelux

extern "C" __attribute__((visibility("default"))) pomelux::ModuleFactory* pomelux_module_factory()
{
    static pomelux::LibraryFactory factory;
    return &factory;
}
