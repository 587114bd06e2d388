/*
 * Turns a type's mangled name into a readable one, without anonymous-namespace markers.
 */
#include "platform/di/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform::di {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free. If it fails, the raw name
    // is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
    // Keeps messages short for types local to one source file.
    static constexpr std::string_view kAnonymous = "(anonymous namespace)::";
    // Searching resumes at the erased position, where the following text now starts.
    for (auto at = name.find(kAnonymous); at != std::string::npos; at = name.find(kAnonymous, at)) {
        name.erase(at, kAnonymous.size());
    }
    return name;
}

}  // namespace platform::di
