/*
 * Exercises the byte reader: its variable-length signed index, read against a table of encodings
 * and written back by schreibe_index, its fixed-size reads and its end-of-data errors. Each short
 * read must report the offset, the bytes needed and the bytes present, and must leave the position
 * where it was. The error's display and debug texts are pinned word for word.
 */
#include "basis/reader.hpp"

#include <gtest/gtest.h>

#include "kit/bytes.hpp"

namespace reader_test {

using reader::LeseFehler;
using reader::Leser;

namespace {

// Builds an end-of-data error whose three numbers are the offset, the bytes needed and the bytes
// present, as the debug form tested below spells them out.
LeseFehler ende(std::uint32_t o, std::uint32_t b, std::uint32_t h) { return {LeseFehler::Ende{o, b, h}}; }

// One case: the exact bytes of an encoding and the value they must read as.
struct IndexFall {
    kit::Bytes bytes;
    std::int64_t wert;
};

TEST(Index, LiestDieTabelle) {
    // Encodings run from one to five bytes. 0x80 also reads as zero, so zero has two encodings,
    // and the writing test below expects only 0x00 for it.
    const IndexFall faelle[] = {
        {{0x00}, 0},
        {{0x80}, 0},
        {{0x3F}, 63},
        {{0x81}, -1},
        {{0x40, 0x01}, 64},
        {{0xC0, 0x01}, -64},
        {{0x68, 0x0F}, 1000},
        {{0x7F, 0x7F}, 8191},
        {{0x40, 0x80, 0x01}, 8192},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0x1F}, 4294967295},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0xFF}, 17179869183},
    };
    for (const auto& fall : faelle) {
        kit::Bytes daten = fall.bytes;
        daten.push_back(0x99);  // a following byte must stay unread
        Leser l(daten);
        auto wert = l.index();
        ASSERT_TRUE(wert.has_value()) << fall.wert;
        EXPECT_EQ(*wert, fall.wert);
        // The position must land exactly after the encoding, so the reader took neither too few
        // bytes nor the extra one.
        EXPECT_EQ(l.position(), fall.bytes.size()) << fall.wert;
    }
}

TEST(Index, SchreibtUndZaehlt) {
    // Only encodings the writer produces are listed; the written bytes, the predicted length and a
    // read-back must all agree.
    const IndexFall faelle[] = {
        {{0x00}, 0},          {{0x3F}, 63},         {{0x40, 0x01}, 64},
        {{0xC0, 0x01}, -64},  {{0x7F, 0x7F}, 8191}, {{0x40, 0x80, 0x01}, 8192},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0x1F}, 4294967295},
    };
    for (const auto& fall : faelle) {
        kit::Bytes aus;
        reader::schreibe_index(fall.wert, aus);
        EXPECT_EQ(aus, fall.bytes) << fall.wert;
        EXPECT_EQ(reader::index_laenge(fall.wert), fall.bytes.size()) << fall.wert;
        Leser l(aus);
        EXPECT_EQ(l.index().value(), fall.wert);
    }
    // The boundary between four- and five-byte lengths lies between these two values.
    EXPECT_EQ(reader::index_laenge(134217727), 4u);
    EXPECT_EQ(reader::index_laenge(134217728), 5u);
}

TEST(Index, AbgebrochenMeldetDieFehlendeStelle) {
    // With 0x40 alone the reader wants one more byte at offset 1 and has none; with no bytes at
    // all it wants one at offset 0.
    const kit::Bytes daten{0x40};
    Leser l(daten);
    EXPECT_EQ(l.index().error(), ende(1, 1, 0));
    const kit::Bytes leer;
    Leser l2(leer);
    EXPECT_EQ(l2.index().error(), ende(0, 1, 0));
}

TEST(Leser, LiestLittleEndian) {
    // Values are written in order with the test kit's Schreiber and must read back in that order,
    // ending exactly at the end of the data.
    auto daten = kit::Schreiber().u8(7).u16(0xBEEF).i16(-2).u32(0xDEADBEEF).i32(-5).f32(1.5f).fertig();
    Leser l(daten);
    EXPECT_EQ(l.u8().value(), 7);
    EXPECT_EQ(l.u16().value(), 0xBEEF);
    EXPECT_EQ(l.i16().value(), -2);
    EXPECT_EQ(l.u32().value(), 0xDEADBEEFu);
    EXPECT_EQ(l.i32().value(), -5);
    EXPECT_EQ(l.f32().value(), 1.5f);
    EXPECT_EQ(l.position(), daten.size());
}

TEST(Leser, KurzeLesungenLassenDiePositionStehen) {
    const kit::Bytes daten{1, 2, 3};
    // The second argument starts the reader at offset 3, the end of the data, so every fixed-size
    // read fails with nothing present while taking zero bytes still succeeds.
    Leser l(daten, 3);
    EXPECT_EQ(l.u8().error(), ende(3, 1, 0));
    EXPECT_EQ(l.u16().error(), ende(3, 2, 0));
    EXPECT_EQ(l.u32().error(), ende(3, 4, 0));
    EXPECT_EQ(l.nimm(0).value().size(), 0u);

    l.setze_position(1);
    // From offset 1 only two of the four bytes are present, and the failed read leaves the
    // position at 1.
    EXPECT_EQ(l.u32().error(), ende(1, 4, 2));
    EXPECT_EQ(l.position(), 1u);
    EXPECT_EQ(l.nimm(2).value().data(), daten.data() + 1);  // a view, not a copy

    l.setze_position(10);  // past the end: nothing present, never a wrapped count
    EXPECT_EQ(l.u8().error(), ende(10, 1, 0));
    l.setze_position(0xFFFFFFFF);  // an end beyond 32 bits is past the end too
    EXPECT_EQ(l.nimm(2).error(), ende(0xFFFFFFFF, 2, 0));
}

TEST(LeseFehler, AnzeigeUndDebugForm) {
    EXPECT_EQ(ende(12, 4, 0).anzeige(), "Daten enden vorzeitig bei Offset 12 (brauche 4, habe 0)");
    EXPECT_EQ(ende(12, 4, 0).debug(), "Ende { offset: 12, brauche: 4, habe: 0 }");
    const auto u = LeseFehler::unplausibel("Namenslaenge 0");
    EXPECT_EQ(u.anzeige(), "Unplausibler Wert: Namenslaenge 0");
    EXPECT_EQ(u.debug(), "Unplausibel(\"Namenslaenge 0\")");
}

}  // namespace

}  // namespace reader_test
