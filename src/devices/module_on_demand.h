#pragma once

#include "devices/midi_backend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pomelux {

/// The built-in module as the program lists it: its library is loaded by the first listing, on
/// the lister's thread, and the module made from it at the first open. Without the library the
/// module is not listed and an open says why.
class ModuleOnDemand : public MidiBackend {
public:
    ModuleOnDemand();
    ~ModuleOnDemand() override;

    std::vector<std::string> portNames() override { return listing()(); }
    std::function<std::vector<std::string>()> listing() override;
    bool open(const std::string& name) override;
    bool openVirtual() override;
    void close() override;
    void send(std::span<const std::uint8_t> bytes, DueTime due) override;
    std::optional<OpenFailure> openFailure() const override;
    bool connectionLost() const override;

private:
    std::unique_ptr<MidiBackend> m_module;  // none until the first open
    std::optional<OpenFailure> m_failure;
};

}  // namespace pomelux
