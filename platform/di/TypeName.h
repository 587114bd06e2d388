#pragma once

#include <string>
#include <typeinfo>

namespace platform::di {

// Readable name of a type for log lines and error messages.
std::string TypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
    return TypeName(typeid(T));
}

}  // namespace platform::di
