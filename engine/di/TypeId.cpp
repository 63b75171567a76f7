/*
 * Turns type information into readable names for messages, with a placeholder when a TypeId has
 * none.
 */
#include "engine/di/TypeId.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine {

std::string DemangledName(const std::type_info& info) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so the buffer needs std::free, not delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(info.name());
}

std::string TypeId::Name() const { return info ? DemangledName(*info) : std::string("<unknown type>"); }

} // namespace Engine
