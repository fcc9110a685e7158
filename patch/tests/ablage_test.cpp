/*
 * Checks that Ablage::lese parses a blob laid out as the tag KVAB, an entry count, and then for
 * each entry a length-prefixed name, a 32-bit offset and a size, followed by the data. It also
 * checks that finde returns an entry's bytes by exact name. Malformed blobs must fail with an
 * error whose debug text is pinned case by case. The asset file that gets built must list the
 * preview table in order, with PNG data in each entry.
 */
#include "ablage.hpp"

#include <gtest/gtest.h>

#include "katalog.hpp"
#include "kit/bytes.hpp"

namespace ablage_test {

using namespace fenster;

namespace {

// Layout: 4 tag + 4 count + 4 name length + 3 name + 4 offset + 4 size makes 23 bytes of index,
// followed by 5 data bytes, 28 in all. So offset 23 with size 5 ends exactly at the blob's end,
// while size 6 reaches past it.
kit::Bytes eine_datei(std::uint32_t offset, std::uint32_t groesse) {
    kit::Schreiber s;
    s.text("KVAB").u32(1).u32(3).text("abc").u32(offset).u32(groesse).text("DATEN");
    return s.fertig();
}

}  // namespace

TEST(Ablage, LiestIndexUndDaten) {
    const auto blob = eine_datei(23, 5);
    auto a = Ablage::lese(blob);
    ASSERT_TRUE(a.has_value()) << a.error().debug();
    ASSERT_EQ(a->eintraege().size(), 1u);
    EXPECT_EQ(a->eintraege()[0].name, "abc");
    auto d = a->finde("abc");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(std::string(d->begin(), d->end()), "DATEN");
    // A prefix of a stored name does not match; lookup is by the whole name.
    EXPECT_FALSE(a->finde("ab").has_value());
}

TEST(Ablage, Fehler) {
    kit::Schreiber riesig;
    riesig.text("KVAB").u32(0xFFFFFFFF).u32(0);
    kit::Schreiber langer_name;
    // The 5100 zero bytes are really there, so the name length 5000 is refused as implausible, not
    // for running out of input.
    langer_name.text("KVAB").u32(1).u32(5000).nullen(5100);
    struct Fall {
        kit::Bytes blob;
        std::string debug;
    };
    // In the last case 0xFFFFFFFF + 2 wraps around in 32 bits, yet the expected message still
    // reports the entry as reaching past 28, so the range check is not fooled by the wrap.
    const Fall faelle[] = {
        {{'K', 'V'}, "KeineAblage"},
        {kit::Bytes{'P', 'K', 0, 0, 0, 0, 0, 0}, "KeineAblage"},
        {kit::Bytes{'K', 'V', 'A', 'B', 1}, "Lese(Ende { offset: 4, brauche: 4, habe: 1 })"},
        {riesig.fertig(), "Lese(Unplausibel(\"4294967295 Ablageeintraege\"))"},
        {langer_name.fertig(), "Lese(Unplausibel(\"Namenslaenge 5000\"))"},
        {eine_datei(23, 6), "Lese(Unplausibel(\"Eintrag 0 bei 23 mit 6 Byte reicht hinter 28\"))"},
        {eine_datei(0xFFFFFFFF, 2), "Lese(Unplausibel(\"Eintrag 0 bei 4294967295 mit 2 Byte reicht hinter 28\"))"},
    };
    for (const auto& f : faelle) {
        auto a = Ablage::lese(f.blob);
        ASSERT_FALSE(a.has_value()) << f.debug;
        EXPECT_EQ(a.error().debug(), f.debug);
    }
    EXPECT_EQ(AblageFehler(AblageFehler::KeineAblage{}).anzeige(), "Keine Asset-Ablage (Kennung KVAB fehlt)");
}

TEST(Ablage, GebauteAblageTraegtDieVorschautabelle) {
    const auto blob = kit::lies_datei(KV_ABLAGE);
    auto a = Ablage::lese(blob);
    ASSERT_TRUE(a.has_value()) << a.error().debug();
    ASSERT_EQ(a->eintraege().size(), VORSCHAU_ANZAHL);
    for (std::size_t i = 0; i < VORSCHAU_ANZAHL; ++i) {
        const auto& e = a->eintraege()[i];
        EXPECT_EQ(e.name, VORSCHAU_SCHLUESSEL[i]);
        // Bytes 1 to 3 of the eight-byte PNG signature are 'P', 'N', 'G'; byte 0 is not a letter
        // and is left unchecked.
        ASSERT_GE(e.daten.size(), 8u);
        EXPECT_EQ(e.daten[1], 'P');
        EXPECT_EQ(e.daten[2], 'N');
        EXPECT_EQ(e.daten[3], 'G');
    }
}

}  // namespace ablage_test
