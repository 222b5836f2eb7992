// The built-in module through its library, as the program has it (this binary links none of the
// module's code and exports its symbols as the program does): nothing of FluidSynth is in the
// process before the first listing, which loads the library on the listing's thread; the module
// then connects and a song exports through it. Run from a folder without the library, a copy of
// this binary lists no module, says why at an open, and tells stderr once.
#include "audio_export/audio_exporter.h"
#include "devices/module_library.h"
#include "devices/module_on_demand.h"
#include "devices/system_midi_out.h"
#include "files/disk_file_store.h"
#include "midi/builtin_port_name.h"
#include "midi/short_message.h"
#include "support/child_process.h"
#include "support/fresh_config_home.h"
#include "support/jack_server.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace pomelux::test {
namespace {

constexpr const char* kMissingLibraryChild = "--missing-library-child";

bool fluidSynthLoaded()
{
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    return text.find("libfluidsynth") != std::string::npos;
}

std::vector<std::unique_ptr<MidiBackend>> moduleAlone()
{
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(std::make_unique<ModuleOnDemand>());
    return backends;
}

// As SystemPortLister does: the job made here, run on a thread of its own.
std::vector<SystemMidiOut::Port> listedElsewhere(SystemMidiOut& out)
{
    auto listing = out.listing();
    std::vector<SystemMidiOut::Port> ports;
    std::thread([&] { ports = listing(); }).join();
    return ports;
}

int moduleIndex(const std::vector<SystemMidiOut::Port>& ports)
{
    const auto found = std::ranges::find_if(
        ports, [](const SystemMidiOut::Port& port) { return portIdentity(port.name) == kBuiltinPortName; });
    return found == ports.end() ? -1 : static_cast<int>(found - ports.begin());
}

class ModuleLibraryTest : public ::testing::Test {
protected:
    // No voice to wait for: the module without a model sings Voice Oohs.
    void SetUp() override { setenv("POMELUX_VOICE_MODEL", "/nonexistent/voice.htsvoice", 1); }
    void TearDown() override { unsetenv("POMELUX_VOICE_MODEL"); }
};

TEST_F(ModuleLibraryTest, TheFirstListingLoadsItAndTheModuleConnectsThroughIt)
{
    if (!JackServer::installed())
        GTEST_SKIP() << "no jackd";
    JackServer server(256);
    SystemMidiOut out(moduleAlone());
    EXPECT_FALSE(fluidSynthLoaded()) << "FluidSynth is loaded before the module is listed";
    const auto ports = listedElsewhere(out);
    EXPECT_TRUE(fluidSynthLoaded());
    out.show(ports);
    const int index = moduleIndex(ports);
    ASSERT_GE(index, 0) << "the module is not listed: " << moduleLibraryFailure();
    out.open(index);
    EXPECT_FALSE(out.openFailure()) << out.openFailure()->cause;
    out.sendShort(packShort(0x91, 60, 100), std::chrono::steady_clock::now());
    out.sendShort(packShort(0x81, 60, 0), std::chrono::steady_clock::now());
    EXPECT_FALSE(out.connectionLost());
    out.close();
}

TEST_F(ModuleLibraryTest, ASongExportsThroughIt)
{
    ModuleFactory* library = moduleLibrary();
    ASSERT_NE(library, nullptr) << moduleLibraryFailure();
    TemporaryDirectory folder;
    DiskFileStore store;
    AudioExportJob job;
    job.timeline = {{{0, {0x91, 60, 100}}, {200, {0x81, 60, 0}}}, 200};
    job.path = (folder.path() / "song.wav").string();
    EXPECT_EQ(library->exportAudio(job, store, [](double) { return true; }), ExportOutcome::Written);
    std::ifstream file(job.path, std::ios::binary);
    char magic[4] = {};
    file.read(magic, sizeof magic);
    EXPECT_EQ(std::string(magic, sizeof magic), "RIFF");
}

TEST(ModuleLibraryMissing, NoModuleIsListedAndAnOpenAndStderrSayWhy)
{
    TemporaryDirectory folder;
    const std::filesystem::path copy = folder.path() / "module_library_tests";
    std::filesystem::copy_file(std::filesystem::canonical("/proc/self/exe"), copy);
    const std::filesystem::path log = folder.path() / "child.log";
    const pid_t child = startChild({copy.string(), kMissingLibraryChild}, log.string());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::ifstream in(log);
    const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    const std::string line = "pomelux: the built-in module cannot be loaded: pomelux-module.so is missing\n";
    const auto first = said.find(line);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said more than once:\n" << said;
}

// The child's part: twice listed, once opened; what it found goes to its log.
int missingLibraryChild()
{
    SystemMidiOut out(moduleAlone());
    listedElsewhere(out);
    const auto ports = listedElsewhere(out);
    if (!ports.empty()) {
        std::fprintf(stderr, "listed %s\n", ports.front().name.c_str());
        return 1;
    }
    ModuleOnDemand module;
    if (module.open(std::string(kBuiltinPortName)) || !module.openFailure() ||
        module.openFailure()->cause != "pomelux-module.so is missing") {
        std::fprintf(stderr, "the open did not say why\n");
        return 2;
    }
    return moduleLibrary() ? 3 : 0;
}

}  // namespace
}  // namespace pomelux::test

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], pomelux::test::kMissingLibraryChild) == 0)
        return pomelux::test::missingLibraryChild();
    pomelux::test::useFreshConfigHome();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
