#pragma once

#include "audio_export/audio_exporter.h"
#include "devices/midi_backend.h"

#include <functional>
#include <memory>
#include <string>

namespace pomelux {

class FileStore;

/// Told of the share done (0..1) now and then; false asks the export to stop.
using ExportProgress = std::function<bool(double done)>;

/// What the built-in module's library (FluidSynth, libsndfile, the voice: about as much to load as
/// Qt Widgets) gives the program. Built with the program, so its C++ objects cross as they are.
class ModuleFactory {
public:
    /// The built-in module as a MIDI backend, on the program's shared voice.
    virtual std::unique_ptr<MidiBackend> makeModule() = 0;
    /// writeAudioFile() through the program's shared voice and the module's SoundFont.
    virtual ExportOutcome exportAudio(const AudioExportJob& job, FileStore& store, const ExportProgress& progress) = 0;

protected:
    ~ModuleFactory() = default;
};

/// The name of the library's one entry point, pomelux_module_factory().
inline constexpr const char* kModuleFactorySymbol = "pomelux_module_factory";

/// The library, loaded at the first call, on whichever thread makes it (never the UI thread before
/// the window's first picture: it takes some 15 ms), once in the process; null when it cannot be,
/// which stderr is told once, with why.
ModuleFactory* moduleLibrary();
/// Why moduleLibrary() is null; empty while it is not.
const std::string& moduleLibraryFailure();
/// For a program with the module linked in (the tests): its factory, used before any library.
void linkModule(ModuleFactory& factory);

}  // namespace pomelux

/// The library's entry point: its factory, alive until the program ends.
extern "C" pomelux::ModuleFactory* pomelux_module_factory();
