// Wavefront OBJ texts for the part readers' tests, written line by line.
//
//   kit::Obj o;
//   o.v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).f("1 2 3");
//   std::string text = o.text();
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bytes.hpp"

namespace kit {

class Obj {
public:
    using P = std::array<float, 3>;

    // Numbers are written with nine significant digits, so they read back
    // as the same floats.
    Obj& v(float x, float y, float z);
    Obj& v(const P& p) { return v(p[0], p[1], p[2]); }
    Obj& vt(float u, float v);
    Obj& vn(float x, float y, float z);
    // A face line "f " + the corners as given.
    Obj& f(std::string_view ecken);
    // Any line as it is.
    Obj& zeile(std::string_view z);

    // An axis-parallel box: its eight corners as new positions and its six
    // sides as quads "f a b c d", counter-clockwise seen from outside, with
    // `zusatz` behind every corner number (e.g. "/1/1", "//2", "/3").
    Obj& quader(const P& min, const P& max, std::string_view zusatz = "");

    // Positions written so far.
    std::uint32_t positionen() const { return positionen_; }

    std::string text(bool crlf = false) const;
    Bytes bytes(bool crlf = false) const;

private:
    std::vector<std::string> zeilen_;
    std::uint32_t positionen_ = 0;
};

}  // namespace kit
