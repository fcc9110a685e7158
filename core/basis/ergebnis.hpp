// Error propagation for std::expected (GCC 12 has no and_then/transform).
#pragma once

#include <expected>
#include <utility>

#define KV_VERBINDE_(a, b) a##b
#define KV_VERBINDE(a, b) KV_VERBINDE_(a, b)

// VERSUCH(name, ausdruck): evaluates an expected; on error returns it from the
// enclosing function (converted to that function's error type), otherwise
// binds the value to `name`.
#define VERSUCH(name, ...) VERSUCH_(KV_VERBINDE(versuch_, __LINE__), name, __VA_ARGS__)
#define VERSUCH_(tmp, name, ...)                                  \
    auto tmp = (__VA_ARGS__);                                     \
    if (!tmp) return std::unexpected(std::move(tmp).error());     \
    auto name = std::move(*tmp)

// PRUEFE(ausdruck): for an expected<void, E>; returns its error if any.
#define PRUEFE(...) PRUEFE_(KV_VERBINDE(pruefe_, __LINE__), __VA_ARGS__)
#define PRUEFE_(tmp, ...)                                         \
    if (auto tmp = (__VA_ARGS__); !tmp) return std::unexpected(std::move(tmp).error())
