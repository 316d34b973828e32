#pragma once
// Small numeric ids for C++ types (components, resources, events, sets) and
// their readable names. The ids are process-wide, so every world agrees on them.
#include <cstdint>
#include <string>
#include <typeinfo>

namespace engine::detail {

std::uint32_t next_type_seq();
std::string demangle(const char* mangled);

template <class T>
std::uint32_t type_seq() {
    static const std::uint32_t id = next_type_seq();
    return id;
}

template <class T>
const std::string& type_name() {
    static const std::string name = demangle(typeid(T).name());
    return name;
}

}  // namespace engine::detail
