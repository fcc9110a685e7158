#include "kit/obj.hpp"

#include <fmt/format.h>

namespace kit {

Obj& Obj::v(float x, float y, float z) {
    ++positionen_;
    return zeile(fmt::format("v {:.9g} {:.9g} {:.9g}", x, y, z));
}

Obj& Obj::vt(float u, float v) { return zeile(fmt::format("vt {:.9g} {:.9g}", u, v)); }

Obj& Obj::vn(float x, float y, float z) { return zeile(fmt::format("vn {:.9g} {:.9g} {:.9g}", x, y, z)); }

Obj& Obj::f(std::string_view ecken) { return zeile(fmt::format("f {}", ecken)); }

Obj& Obj::zeile(std::string_view z) {
    zeilen_.emplace_back(z);
    return *this;
}

Obj& Obj::quader(const P& a, const P& b, std::string_view zusatz) {
    const std::uint32_t erste = positionen_ + 1;
    // Corner k has x from bit 0, y from bit 1, z from bit 2.
    for (std::uint32_t k = 0; k < 8; ++k) v(k & 1 ? b[0] : a[0], k & 2 ? b[1] : a[1], k & 4 ? b[2] : a[2]);
    // Counter-clockwise seen from outside.
    constexpr std::array<std::array<std::uint32_t, 4>, 6> seiten{{
        {0, 2, 3, 1},  // z min
        {4, 5, 7, 6},  // z max
        {0, 1, 5, 4},  // y min
        {2, 6, 7, 3},  // y max
        {0, 4, 6, 2},  // x min
        {1, 3, 7, 5},  // x max
    }};
    for (const auto& s : seiten) {
        f(fmt::format("{0}{4} {1}{4} {2}{4} {3}{4}", erste + s[0], erste + s[1], erste + s[2], erste + s[3], zusatz));
    }
    return *this;
}

std::string Obj::text(bool crlf) const {
    std::string aus;
    for (const auto& z : zeilen_) {
        aus += z;
        aus += crlf ? "\r\n" : "\n";
    }
    return aus;
}

Bytes Obj::bytes(bool crlf) const {
    const std::string t = text(crlf);
    return Bytes(t.begin(), t.end());
}

}  // namespace kit
