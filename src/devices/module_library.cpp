/*
 * Finds the built-in module's factory once per process and keeps the outcome: a linked-in factory
 * wins, otherwise the private library is loaded and its entry point called.
 */
#include "devices/module_library.h"

#include "devices/private_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace pomelux {

namespace {

// Null before any dynamic initialization, so a linkModule call from another file's static
// initializer is not overwritten.
ModuleFactory* linkedFactory = nullptr;
std::string failure;

ModuleFactory* load()
{
    if (linkedFactory)
        return linkedFactory;
    const auto library = findPrivateLibrary(POMELUX_MODULE_FILE);
    if (!library) {
        failure = std::string(POMELUX_MODULE_FILE) + " is missing";
    } else if (void* handle = dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL)) {
        // Never closed: its threads and the objects it made live until the program ends.
        if (auto entry = reinterpret_cast<ModuleFactory* (*)()>(dlsym(handle, kModuleFactorySymbol)))
            return entry();
        failure = library->string() + " has no " + kModuleFactorySymbol;
    } else {
        failure = dlerror();
    }
    std::fprintf(stderr, "pomelux: the built-in module cannot be loaded: %s\n", failure.c_str());
    return nullptr;
}

}  // namespace

ModuleFactory* moduleLibrary()
{
    // Runs load() once, even when threads race here: a failure is not retried, and a later
    // linkModule changes nothing.
    static ModuleFactory* const factory = load();
    return factory;
}

const std::string& moduleLibraryFailure()
{
    // Forces the load attempt first, so the text is already settled when returned.
    moduleLibrary();
    return failure;
}

void linkModule(ModuleFactory& factory) { linkedFactory = &factory; }

}  // namespace pomelux
