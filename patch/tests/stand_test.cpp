/*
 * Checks the window state Stand: its default fields, which fields count as a choice, how a point
 * is matched against the list of click targets, and the per-thread Stand reached only through
 * mit_stand, which aborts when it is entered again while already held.
 */
#include "stand.hpp"

#include <gtest/gtest.h>

namespace stand_test {

using namespace fenster;

TEST(Stand, Vorgaben) {
    const Stand s;
    EXPECT_EQ(s.wahl, (std::array<std::uint32_t, 7>{1, 1, 0, 2, 0, 0, 0}));
    EXPECT_EQ(s.vorschau_id, 402u);
    EXPECT_EQ(s.schrift_mass, 96u);
    EXPECT_FALSE(s.galerie.has_value());
    EXPECT_FALSE(s.beschaeftigt);
}

TEST(Stand, EtwasGewaehlt) {
    Stand s;
    EXPECT_TRUE(s.etwas_gewaehlt());
    s.wahl = {};
    EXPECT_FALSE(s.etwas_gewaehlt());
    s.visier = 1;
    s.anstrich = 2;
    s.reiter = 3;
    // The outfit array and the last slot of wahl are checked one at a time, so each can make a
    // choice count without the other.
    EXPECT_FALSE(s.etwas_gewaehlt()) << "sub-options and the tab do not count";
    s.anzug[2] = 4;
    EXPECT_TRUE(s.etwas_gewaehlt());
    s.anzug = {};
    s.wahl[6] = 1;
    EXPECT_TRUE(s.etwas_gewaehlt());
}

TEST(Stand, TrefferKantenUndReihenfolge) {
    // Each target is left, top, right, bottom, id, and right and bottom are exclusive. The second
    // target contains the first, so a point inside both returns 7, because the first matching
    // entry in vector order wins. A point outside all of them returns 0.
    const std::vector<Trefferfeld> t = {{10, 20, 30, 40, 7}, {0, 0, 100, 100, 9}};
    struct Fall {
        std::int32_t x, y;
        std::uint32_t id;
    };
    const Fall faelle[] = {
        {10, 20, 7},   // left/top edge hits
        {29, 39, 7},   // last pixel inside
        {30, 25, 9},   // right edge is outside the first target
        {15, 40, 9},   // bottom edge too
        {100, 5, 0},   // outside everything
        {-1, 5, 0},
    };
    for (const auto& f : faelle) EXPECT_EQ(treffer_bei(t, f.x, f.y), f.id) << f.x << "," << f.y;
}

TEST(Stand, SlotJeThreadMitVorgaben) {
    // The second call reads takt 5, written by the first, so the slot keeps its values between
    // calls on the same thread. mit_stand hands back whatever its callback returns.
    mit_stand([](Stand& s) {
        EXPECT_EQ(s.vorschau_id, 402u);
        s.takt = 5;
    });
    EXPECT_EQ(mit_stand([](Stand& s) { return s.takt; }), 5u);
}

TEST(StandDeathTest, VerschachtelterZugriffBricht) {
    // Calling mit_stand from inside its own callback aborts with a message containing "taken
    // twice". It does not deadlock or hand out the Stand a second time.
    EXPECT_DEATH(mit_stand([](Stand&) { mit_stand([](Stand&) {}); }), "taken twice");
}

}  // namespace stand_test
