/*
 * Encodes property tags into one Schreiber stream: each typed call builds a Tag through einfach
 * and hands it to tag(), which writes the name index, a header byte, an optional struct name, size
 * field and array index, and then the value bytes. The header byte ORs the type into its low bits,
 * the size code shifted by four, and bit 7 for either a boolean's value or a nonzero array index.
 * Names are interned through the shared Namen, so the order of calls sets their order of first
 * use. fertig appends the name "None" as the terminator and returns the stream.
 */
#include "kit/props.hpp"

namespace kit {

namespace {

// Lengths 1, 2, 4, 12 and 16 have codes 0 to 4 of their own. Any other length takes 5, 6 or 7 by
// whether it fits a byte, 16 bits or needs 32 bits: 3 bytes gives 5, 300 gives 6, and an empty
// value also gives 5.
std::uint8_t kuerzester_code(std::size_t laenge) {
    switch (laenge) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 12: return 3;
        case 16: return 4;
        default: return laenge <= 0xFF ? 5 : laenge <= 0xFFFF ? 6 : 7;
    }
}

// Only name, type, value and array index are filled; the override fields stay empty, so tag()
// derives the size code and size field from the value.
Tag einfach(std::string_view name, std::uint8_t typ, Bytes wert, std::uint32_t array_index) {
    Tag t;
    t.name = std::string(name);
    t.typ = typ;
    t.wert = std::move(wert);
    t.array_index = array_index;
    return t;
}

}  // namespace

Tags& Tags::byte(std::string_view name, std::uint8_t v, std::uint32_t i) { return tag(einfach(name, 1, {v}, i)); }

Tags& Tags::ganz(std::string_view name, std::int32_t v, std::uint32_t i) {
    return tag(einfach(name, 2, Schreiber().i32(v).fertig(), i));
}

// Booleans carry no value bytes; their value travels in bit 7 of the header, and tag() writes no
// array index for them.
Tags& Tags::wahr(std::string_view name, bool v) {
    Tag t = einfach(name, 3, {}, 0);
    t.wahr = v;
    return tag(t);
}

Tags& Tags::gleit(std::string_view name, float v, std::uint32_t i) {
    return tag(einfach(name, 4, Schreiber().f32(v).fertig(), i));
}

Tags& Tags::objekt(std::string_view name, std::int64_t ref, std::uint32_t i) {
    return tag(einfach(name, 5, Schreiber().index(ref).fertig(), i));
}

// The stored value is the index of `wert` in the shared name table, so `wert` enters that table
// too.
Tags& Tags::name(std::string_view name, std::string_view wert, std::uint32_t i) {
    return tag(einfach(name, 6, Schreiber().index(namen_.index(wert)).fertig(), i));
}

Tags& Tags::struktur(std::string_view name, std::string_view struct_name, Bytes roh, std::uint32_t i) {
    Tag t = einfach(name, 10, std::move(roh), i);
    t.struct_name = std::string(struct_name);
    return tag(t);
}

Tags& Tags::roh(std::string_view name, std::uint8_t typ, Bytes roh, std::uint32_t i) {
    return tag(einfach(name, typ, std::move(roh), i));
}

Tags& Tags::tag(const Tag& t) {
    // An explicit groessen_code wins even when it does not match the value's length, which is how
    // malformed lists are written; booleans otherwise take code 0.
    const std::uint8_t code = t.groessen_code.value_or(t.typ == 3 ? 0 : kuerzester_code(t.wert.size()));
    // For example, ganz with index 2 has a 4-byte value, code 2, and a header of 2 | 2 << 4 | 0x80
    // = 0xA2.
    const bool bit7 = t.typ == 3 ? t.wahr : t.array_index > 0;
    s_.index(namen_.index(t.name)).u8(static_cast<std::uint8_t>(t.typ | code << 4 | (bit7 ? 0x80 : 0)));
    // Type 10 puts its struct name between the header and the size field; an absent one is written
    // as the empty name.
    if (t.typ == 10) s_.index(namen_.index(t.struct_name.value_or("")));
    const auto groesse = t.groesse.value_or(static_cast<std::uint32_t>(t.wert.size()));
    // Only codes 5 to 7 carry a size field, and codes 0 to 4 imply the length; a groesse override
    // is narrowed to the field's width.
    if (code == 5) s_.u8(static_cast<std::uint8_t>(groesse));
    if (code == 6) s_.u16(static_cast<std::uint16_t>(groesse));
    if (code == 7) s_.u32(groesse);
    if (t.typ != 3 && t.array_index > 0) {
        const auto i = t.array_index;
        // The index is written in one, two or four bytes, with the top bits of the first byte
        // giving the width: 5 is 0x05, 300 is 0x81 0x2C, 20000 is 0xC0 0x00 0x4E 0x20.
        if (i < 0x80) {
            s_.u8(static_cast<std::uint8_t>(i));
        } else if (i < 0x4000) {
            s_.u8(static_cast<std::uint8_t>(0x80 | i >> 8)).u8(static_cast<std::uint8_t>(i));
        } else {
            s_.u8(static_cast<std::uint8_t>(0xC0 | i >> 24)).u8(static_cast<std::uint8_t>(i >> 16));
            s_.u8(static_cast<std::uint8_t>(i >> 8)).u8(static_cast<std::uint8_t>(i));
        }
    }
    s_.bytes(t.wert);
    return *this;
}

Bytes Tags::fertig() {
    s_.index(namen_.index("None"));
    return s_.fertig();
}

}  // namespace kit
