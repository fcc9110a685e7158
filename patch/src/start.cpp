// The START tab: what the tool is, how to use it, and the project.
#include <algorithm>
#include <string>

#include "einstellungen.hpp"
#include "leinwand.hpp"

namespace fenster {

namespace {

// Six lines, the last one blank, to fill the six line rows that p1 reserves.
constexpr Tafelzeile WAS[] = {
    {"Chaos Theory, rebuilt. Not upscaled and", farbe::TEXT}, {"not repacked: every mesh is re-bound to", farbe::TEXT},
    {"Sam's skeleton, every sheet re-drawn, and", farbe::TEXT}, {"the whole thing built back into the", farbe::TEXT},
    {"game's own container.", farbe::TEXT},                    {"", farbe::TEXT},
};
// Nine lines, matching the nine rows that p2 reserves.
constexpr Tafelzeile WIE[] = {
    {"1  open a tab and pick one line per row", farbe::TEXT},
    {"2  INSTALL shows the plan, then asks for", farbe::TEXT},
    {"   your SplinterCell3.exe", farbe::TEXT},
    {"3  RESTORE puts the game back, byte for", farbe::TEXT},
    {"   byte - safe to press at any time", farbe::TEXT},
    {"", farbe::TEXT},
    {"A tab with a * carries something that is", farbe::MATT},
    {"not on ORIGINAL. Nothing is written before", farbe::MATT},
    {"you confirm the build plan.", farbe::MATT},
};
// Shown in the last left panel, which runs down to C, so on a short window its last lines are
// dropped.
constexpr Tafelzeile BAUSTELLE[] = {
    {"All of this is work in progress. Parts of", farbe::TEXT},
    {"it are days old, and every model is hand-", farbe::TEXT},
    {"rebuilt - so bugs are expected, not a", farbe::TEXT},
    {"surprise. RESTORE always puts the game", farbe::TEXT},
    {"back, byte for byte.", farbe::TEXT},
    {"", farbe::TEXT},
    {"Found something odd? A screenshot helps", farbe::BERNSTEIN},
    {"more than anything else. Feedback is very", farbe::BERNSTEIN},
    {"welcome and it does get acted on.", farbe::BERNSTEIN},
};

}  // namespace

void start_zeichnen(const Leinwand& l) {
    const Einheit u = l.u;
    const Maler m = l.maler();
    const std::int32_t C = l.C();

    // Title margin plus six 16.u lines, capped at C. At s = 96 this panel spans y 96 to 212.
    const Rechteck p1{u(14), u(96), u(430), std::min(C, u(96) + u(20) + 6 * u(16))};
    m.kasten(p1, "KERV VANTREL");
    tafelzeilen(l, p1, WAS);

    // Each left panel starts 14.u below the one above it.
    const std::int32_t T2 = p1.unten + u(14);
    // max(C, T2) keeps the bottom from rising above the top when C is small; min caps the panel at
    // nine lines.
    const Rechteck p2{u(14), T2, u(430), std::min(std::max(C, T2), T2 + u(20) + 9 * u(16))};
    m.kasten(p2, "HOW TO USE IT");
    tafelzeilen(l, p2, WIE);

    const std::int32_t T3 = p2.unten + u(14);
    // The last left panel takes all the remaining height down to C, however many of its lines fit.
    const Rechteck p3{u(14), T3, u(430), std::max(C, T3)};
    m.kasten(p3, "WORK IN PROGRESS");
    tafelzeilen(l, p3, BAUSTELLE);

    // Starts level with the first panel and is nine lines tall at most. It never ends lower than
    // T3, the top of the last left panel, nor above its own top.
    const Rechteck p4{u(442), u(96), l.R(), std::min(std::max(T3, u(96)), u(96) + u(20) + 9 * u(16))};
    m.kasten(p4, "THE PROJECT");
    // Kept as a named local because Tafelzeile holds only a string_view, so this string must
    // outlive the tafelzeilen call below.
    const std::string discord = "discord: " + std::string(einstellung::DISCORD);
    const Tafelzeile projekt[] = {
        {"This began with one rounded silencer and", farbe::TEXT},
        {"never stopped. Models, textures, the HUD", farbe::TEXT},
        {"and the loading screens, all rebuilt by", farbe::TEXT},
        {"hand - and much more is coming.", farbe::TEXT},
        {"", farbe::TEXT},
        {einstellung::WEBSEITE, farbe::BERNSTEIN},
        {"  (being rebuilt right now)", farbe::MATT},
        {einstellung::MAIL, farbe::MATT},
        {discord, farbe::MATT},
    };
    // Lines that do not fit above the panel bottom are left out by tafelzeilen.
    tafelzeilen(l, p4, projekt);
}

}  // namespace fenster
