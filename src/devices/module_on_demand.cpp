/*
 * Forwards MIDI backend calls to a module that the first open makes from the loaded library and
 * later opens reuse. Until then sends are dropped, closing does nothing and no connection counts
 * as lost. A failed load is recorded here; once the module exists, its own failure is reported
 * instead.
 */
#include "devices/module_on_demand.h"

#include "devices/module_library.h"

namespace pomelux {

ModuleOnDemand::ModuleOnDemand() = default;

ModuleOnDemand::~ModuleOnDemand() = default;

std::function<std::vector<std::string>()> ModuleOnDemand::listing()
{
    if (m_module)
        return m_module->listing();
    // A module never opened names itself by the voice model's file alone, so a module of the
    // listing's own says what the program's would.
    return [] {
        // Captures nothing of this object, so the lister may run it on another thread while this
        // one changes m_module.
        ModuleFactory* library = moduleLibrary();
        return library ? library->makeModule()->portNames() : std::vector<std::string>{};
    };
}

bool ModuleOnDemand::open(const std::string& name)
{
    m_failure.reset();
    if (!m_module) {
        ModuleFactory* library = moduleLibrary();
        if (!library) {
            m_failure = OpenFailure{.cause = moduleLibraryFailure()};
            return false;
        }
        m_module = library->makeModule();
    }
    return m_module->open(name);
}

bool ModuleOnDemand::openVirtual()
{
    // Ends any open connection even though a virtual port is always refused.
    close();
    return false;
}

void ModuleOnDemand::close()
{
    if (m_module)
        m_module->close();
}

void ModuleOnDemand::send(std::span<const std::uint8_t> bytes, DueTime due)
{
    if (m_module)
        m_module->send(bytes, due);
}

std::optional<OpenFailure> ModuleOnDemand::openFailure() const
{
    return m_module ? m_module->openFailure() : m_failure;
}

bool ModuleOnDemand::connectionLost() const { return m_module && m_module->connectionLost(); }

}  // namespace pomelux
