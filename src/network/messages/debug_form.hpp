#pragma once
// The debug form of protocol values, used in log lines:
//   records      Name { field: value, ... }   (or just Name without fields)
//   identifiers  AgentId(5)
//   enumerations the variant name
//   lists        [a, b]
//   optionals    None / Some(value)
//   strings      quoted, with quotes, backslashes and control characters escaped
//
// A record lists its fields once with VELMORAN_FIELDS(a, b, c); the macro gives
// the formatter the field references and their names in declared order.
#include <fmt/format.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#define VELMORAN_FIELDS(...)                                                       \
    auto fields() const { return std::tie(__VA_ARGS__); }                          \
    static constexpr std::string_view field_names() { return #__VA_ARGS__; }

namespace network::messages::debug {

template <class T>
concept Record = requires(const T& v) {
    { T::type_name } -> std::convertible_to<std::string_view>;
    v.fields();
    T::field_names();
};

template <class T>
concept FieldlessRecord = requires {
    { T::type_name } -> std::convertible_to<std::string_view>;
} && !Record<T>;

// Enumerations name their variants through an overload of variant_name found
// by argument-dependent look-up.
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T v) {
    { variant_name(v) } -> std::convertible_to<std::string_view>;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

using Out = fmt::memory_buffer;

void write_quoted(Out& out, std::string_view s);

template <class T>
void write(Out& out, const T& v);

template <class Tuple, size_t... I>
void write_fields(Out& out, const Tuple& values, std::string_view names, std::index_sequence<I...>) {
    // names is the macro's stringised argument list: "a, b, c".
    auto next_name = [&names]() {
        size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        return name;
    };
    bool first = true;
    auto one = [&](const auto& value) {
        out.append(std::string_view(first ? " { " : ", "));
        first = false;
        std::string_view name = next_name();
        out.append(name);
        out.append(std::string_view(": "));
        write(out, value);
    };
    (one(std::get<I>(values)), ...);
    out.append(std::string_view(" }"));
}

template <class T>
void write(Out& out, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        out.append(std::string_view(v ? "true" : "false"));
    } else if constexpr (std::is_integral_v<T>) {
        fmt::format_to(std::back_inserter(out), "{}", static_cast<std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>(v));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        write_quoted(out, v);
    } else if constexpr (NamedEnum<T>) {
        out.append(std::string_view(variant_name(v)));
    } else if constexpr (IsOptional<T>::value) {
        if (v) {
            out.append(std::string_view("Some("));
            write(out, *v);
            out.push_back(')');
        } else {
            out.append(std::string_view("None"));
        }
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        out.push_back('[');
        bool first = true;
        for (const auto& item : v) {
            if (!first) out.append(std::string_view(", "));
            first = false;
            write(out, item);
        }
        out.push_back(']');
    } else if constexpr (IsPair<T>::value) {
        out.push_back('(');
        write(out, v.first);
        out.append(std::string_view(", "));
        write(out, v.second);
        out.push_back(')');
    } else if constexpr (Record<T>) {
        out.append(std::string_view(T::type_name));
        auto values = v.fields();
        write_fields(out, values, T::field_names(), std::make_index_sequence<std::tuple_size_v<decltype(values)>>{});
    } else if constexpr (FieldlessRecord<T>) {
        out.append(std::string_view(T::type_name));
    } else {
        // Anything else brings its own formatter (identifiers, positions, boxes).
        fmt::format_to(std::back_inserter(out), "{}", v);
    }
}

template <class T>
std::string to_string(const T& v) {
    Out out;
    write(out, v);
    return fmt::to_string(out);
}

// A formatter base for types printed through write().
template <class T>
struct Formatter {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const T& v, Ctx& ctx) const {
        Out out;
        write(out, v);
        return std::copy(out.begin(), out.end(), ctx.out());
    }
};

// A formatter base for a message variant: the debug form of the kind it holds.
template <class Variant>
struct KindFormatter {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const Variant& m, Ctx& ctx) const {
        Out out;
        std::visit([&out](const auto& kind) { write(out, kind); }, m);
        return std::copy(out.begin(), out.end(), ctx.out());
    }
};

}  // namespace network::messages::debug
