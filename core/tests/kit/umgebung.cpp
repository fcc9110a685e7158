/*
 * Guards one environment variable. The constructor reads the old value with getenv, then sets or
 * clears the variable. The destructor writes the remembered value back, or clears the variable if
 * it did not exist before. On Windows, names and values are first converted from UTF-8 to UTF-16.
 */
#include "kit/umgebung.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace kit {

namespace {

#ifdef _WIN32
// Decodes UTF-8 by its lead byte into code points and writes them as UTF-16. Code points from
// 0x10000 up become surrogate pairs: U+1F600 gives 0xD83D 0xDE00. A sequence cut off at the end
// keeps only the bytes present.
std::wstring breit(std::string_view s) {
    std::wstring aus;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::uint32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (s[i + k] & 0x3F);
        i += n;
        if (c >= 0x10000) {
            aus += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            aus += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            aus += static_cast<wchar_t>(c);
        }
    }
    return aus;
}
#endif

void setze(const std::string& name, const std::optional<std::string>& wert) {
#ifdef _WIN32
    // An empty value removes the variable on Windows, so an empty text
    // cannot be set there.
    _wputenv_s(breit(name).c_str(), wert ? breit(*wert).c_str() : L"");
#else
    if (wert) {
        ::setenv(name.c_str(), wert->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
#endif
}

}  // namespace

Umgebung::Umgebung(std::string name, const std::optional<std::string>& wert) : name_(std::move(name)) {
    // The old value must be read before setze changes the variable. If the variable was absent,
    // vorher_ stays empty and the destructor clears it again.
    if (const char* alt = std::getenv(name_.c_str())) vorher_ = alt;
    setze(name_, wert);
}

Umgebung::~Umgebung() { setze(name_, vorher_); }

}  // namespace kit
