// The transplant's working state and its steps, for the module's own
// sources and its tests: a test runs the steps up to the one it checks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "anzug/dasam.hpp"
#include "basis/text.hpp"

namespace dasam {

// "[3, 17]": the numbers comma-separated in brackets.
template <class Liste>
std::string zahlenliste(const Liste& zahlen) {
    return text::f("[{}]", fmt::join(zahlen, ", "));
}

// Weight helpers on the 32-bit sum of a binding.
std::uint32_t summe(const Bindung& b);
// The weight on the listed bones over the whole weight; 0 for a zero sum.
float anteil(const Bindung& b, std::span<const std::uint8_t> knochen);
// Weight descending, ties by bone ascending, zero weights dropped.
void sortieren(Bindung& b);
// Blend factors of the corners of triangle (a, b, c) at q, a point of it:
// the positive parts of q's barycentric weights, scaled to a sum of 1 where
// they exceed 1.001 (a sliver); (1, 0, 0) on a degenerate triangle.
std::array<float, 3> eckgewichte(const vektor::V3& q, const vektor::V3& a, const vektor::V3& b, const vektor::V3& c);
// The corners' bindings blended with the factors, each bone's sum rounded
// (single precision), sorted.
Bindung mischen(const std::array<const Bindung*, 3>& ecken, const std::array<float, 3>& faktoren);
// Takes the listed bones off `b`, keeping the order of the rest; their
// weight goes to the heaviest remaining entry (the last of equals, capped at
// 255), or, when none remains, `b` becomes [(ersatz, that weight)]. Returns
// the weight taken (0 and nothing changed when no listed bone is in `b`
// and `b` is not empty).
std::uint32_t abnehmen(Bindung& b, std::span<const std::uint8_t> knochen, std::uint8_t ersatz);

// The places of the skin: vertices with bit-identical positions, numbered in
// the order of their first vertex. Positions never change in a transplant,
// so they are found once per call.
struct Orte {
    std::vector<std::uint32_t> ort_index;  // per skin vertex
    std::vector<std::uint32_t> erster;     // per place its first vertex

    static Orte finden(std::span<const skelett::RenderVertex> punkte);
};

struct Verpflanzung;

// The count and bounding box of the positions a pass changed.
struct Punktkasten {
    std::uint32_t zahl = 0;
    vektor::V3 lo{}, hi{};

    void dazu(const vektor::V3& p);
    // "x {lo}..{hi}, y ..., z ..." with one decimal.
    std::string text() const;
};

// A bone's share of a binding normalised to a sum of 1.
struct Knochenanteil {
    std::uint8_t knochen;
    float anteil;
    bool operator==(const Knochenanteil&) const = default;
};
using Anteile = std::vector<Knochenanteil>;
// The binding's weights over their sum, in its order; empty for a zero sum.
Anteile anteile_von(const Bindung& b);
// Half the summed share differences of two lists: 0 when equal, 1 when they
// share no bone.
float unterschied(const Anteile& p, const Anteile& q);

// Two places joined along the skin, a < b, and their distance.
struct Ortskante {
    std::uint32_t a, b;
    float laenge;
    bool operator==(const Ortskante&) const = default;
};
// Each pair of places that a skin triangle edge joins and `nimm` accepts,
// once, with its length where that is above 0.001 (a pair counts as seen
// from its first edge on); sorted by (a, b).
std::vector<Ortskante> ortskanten(const Verpflanzung& v,
                                  const std::function<bool(std::uint32_t, std::uint32_t)>& nimm);
// Linked places' shares drawn together where they differ by more than the
// link's limit (plus 0.0001): both ends move t = (d - limit) / d / 2 of the
// way, averaged over the links that moved them in the pass, read as they
// were at its start; shares at or below 0.0001 dropped, the rest scaled to
// 1 and sorted (largest first, then by bone). At most `paesse` passes, none
// after one that moves nothing. Returns per place whether any pass moved it.
std::vector<std::uint8_t> anteile_angleichen(std::vector<Anteile>& anteile, std::span<const Ortskante> kanten,
                                             std::span<const float> grenzen, std::uint32_t paesse);
// The moved places' shares written to their vertices, each scaled to its
// binding's sum (a binding that would be left empty stays); the box of the
// vertices changed.
Punktkasten anteile_zurueck(Verpflanzung& v, std::span<const Anteile> anteile, std::span<const std::uint8_t> bewegt);

// The suit's bone numbers by name: "B Head", "B Neck" and every "BF..."
// (kopfkette); "B Head" and "B Neck" (kopf_hals); "B Neck" (hals_knochen);
// names containing "Goggles" (brillen_knochen). All in bone order.
struct Knochenlisten {
    std::vector<std::uint8_t> kopfkette, kopf_hals, hals_knochen, brillen_knochen;

    static Knochenlisten aus(std::span<const skelett::KnochenSatz> knochen);
};

// A bone's statistics over the influences (vertex and bone with weight)
// that name it: mean position, root mean square distance from it, count,
// and how many carry at least nine tenths of their vertex's weight.
struct Knochenstreuung {
    std::array<double, 3> mitte{};
    double streuung = 0;
    std::uint32_t anzahl = 0;
    std::uint32_t fest = 0;
};

// One palette slot rewritten: the section record's position in the object
// bytes, the slot and the bone it now names.
struct Palettenwechsel {
    std::uint32_t pos;
    std::uint32_t slot;
    std::uint8_t knochen;
    bool operator==(const Palettenwechsel&) const = default;
};

// A rectangle of texture coordinates in raw units (2048 = 1.0); empty
// until widened.
struct UvKasten {
    float u_lo = std::numeric_limits<float>::max(), u_hi = -std::numeric_limits<float>::max();
    float v_lo = std::numeric_limits<float>::max(), v_hi = -std::numeric_limits<float>::max();

    void dazu(std::uint16_t u, std::uint16_t v);
    bool operator==(const UvKasten&) const = default;
};

// The working state of one transplant. The inputs stay the caller's.
struct Verpflanzung {
    Verpflanzung(std::span<const std::uint8_t> o, const upkg::Paket& p, const DaHaut& h)
        : objekt(o), paket(p), haut(h) {}

    std::span<const std::uint8_t> objekt;
    const upkg::Paket& paket;
    const DaHaut& haut;
    std::optional<std::span<const std::uint8_t>> mund;  // the mouth model's object bytes
    std::span<const std::pair<std::uint16_t, std::string>> leuchten;  // the skin plan's glow classes
    std::span<const std::string> nutzbar;                             // the skin plan's body materials

    skelett::SkeletalMesh ct{};
    skelett::Renderteil renderteil{};
    std::vector<skelett::KnochenSatz> ct_knochen;  // the suit's bones, bone number = index
    std::vector<skelett::RenderVertex> ct_punkte;
    std::vector<Zielabschnitt> ziel_abschnitte;
    std::vector<Zieldreieck> ziel_dreiecke;
    std::vector<Bindung> ct_bindung;
    std::vector<std::vector<std::uint16_t>> abschnitt_punkte;
    Knochenlisten knochen;
    Gitter gitter;
    Orte orte;
    std::vector<Bindung> haut_bindung;
    std::vector<float> haut_abstand;
    std::vector<std::uint32_t> haut_dreieck;
    std::vector<std::uint8_t> kopf_hals;
    std::map<std::uint8_t, float> kopfnah;  // per outfit bone number
    // Eyes and mouth.
    std::vector<std::uint8_t> gesperrt;         // 1: an eyeball vertex, left alone from here on
    std::map<std::uint8_t, double> da_streumass;  // spread per outfit bone number
    std::vector<double> oertlich;                // per skin vertex: smallest spread of its own bones
    vektor::V3 mundmitte{};
    std::vector<std::uint8_t> mundseite;  // 255 jaw side, 1 head side, 0 neither
    std::vector<std::optional<Bindung>> lippen_vorgemerkt;
    bool mund_zu = false;
    std::vector<std::pair<std::uint32_t, Bindung>> kiefer_rueckgabe;  // bindings before the jaw release
    // Bone spread and devices.
    std::map<std::uint8_t, Knochenstreuung> ct_streuung;  // per suit bone over the suit
    std::map<std::uint8_t, Knochenstreuung> da_streuung;  // per outfit bone over the skin's own bytes
    std::vector<std::uint8_t> geraet_kandidaten;          // outfit bones that look like devices, ascending
    std::vector<std::uint32_t> vertreter;                 // per skin vertex: whose own bone bytes speak for it
    // Neck and face.
    std::vector<Bindung> haut_bindung_geloest;  // the bindings before the jaw release is taken back
    // Hem, rigid pieces and holster.
    std::vector<Ortskante> saum_kanten;  // sorted by (a, b), each pair once
    std::vector<Anteile> da_vorlage;     // per place: its first own-weighted vertex's own bones, largest first
    std::vector<Anteile> ort_bindung;    // per place: its first bound vertex's binding, normalised
    std::vector<float> holster_versatz;  // per skin vertex: added to x at the rebuild
    // Sections and palettes.
    std::vector<std::uint32_t> dreieck_abschnitt;  // per skin triangle its target section
    std::vector<std::vector<std::uint8_t>> alte_paletten;  // the palettes as the suit has them
    std::vector<Palettenwechsel> palettenwechsel;          // slot rewrites, in the order made
    // Per glow section: the outfit's glow rectangle and the suit's spot.
    std::map<std::uint32_t, std::pair<UvKasten, UvKasten>> leuchtfleck;
    Bericht bericht;
    // The rebuild's object bytes and figures; the report joins them at the
    // end.
    Verpflanzt ergebnis;
};

// Step 1: the suit mesh, its sections, triangles and binding. Refuses a
// section record or palette reaching past the render part's start (the
// rebuild writes them back in place).
Ergebnis<void> ct_lesen(Verpflanzung& v);
// Step 2: the grid and the nearest-triangle weight transfer.
Ergebnis<void> gewichte_uebertragen(Verpflanzung& v);
// Step 3: steep weight steps smoothed ("STEIL", "STUFEN").
Ergebnis<void> gewichtsstufen(Verpflanzung& v);
// Step 4: head bones and the head-nearness of the outfit's bones.
Ergebnis<void> kopfnaehe(Verpflanzung& v);

// Eyes and mouth.
// A least-squares sphere through the points: centre, radius and the largest
// distance of a point from it; none for 3 points or fewer, a (near) singular
// fit, or a radius that is not positive and finite.
struct Kugel {
    vektor::V3 mitte;
    float radius;
    float fehler;
};
std::optional<Kugel> kugelmitte(std::span<const vektor::V3> punkte);
// Step 5: the head-nearness dump ("PAARE") and the eyeballs rebound as the
// suit binds its eyes, then locked.
Ergebnis<void> augen(Verpflanzung& v);
// The weight on "BF Jaw" and bones ending "BtmMouth" plus half that on bones
// ending " Mouth", over the whole weight; 0 for a zero sum. Bones past the
// list count in the whole weight only.
float kieferanteil(const Bindung& b, std::span<const skelett::KnochenSatz> knochen);
// Step 6: spreads of the outfit's bones, the mouth centre, the jaw side, and
// the lips from the mouth model (open mouth) or off the fine mouth bones
// (closed mouth).
Ergebnis<void> kiefer_und_mund(Verpflanzung& v);
// Lip bindings from the open mouth model, for the unlocked skin vertices
// within 5 of `mundmitte`: the nearest model triangle near the mouth that
// agrees with the vertex's side, blended and mapped to the suit's bones by
// name. Returns how many vertices got one; refuses a model that does not
// read, has no render part, sections or triangle within 12 of the mouth, or
// whose strip names a vertex it does not have ("Vorbild: ...").
Ergebnis<std::uint32_t> mund_vom_vorbild(std::span<const std::uint8_t> modell, const upkg::Paket& paket,
                                         std::span<const skelett::RenderVertex> haut_punkte,
                                         std::vector<std::optional<Bindung>>& lippen,
                                         std::span<const std::uint8_t> gesperrt, const vektor::V3& mundmitte,
                                         std::span<const std::uint8_t> mundseite,
                                         std::span<const skelett::KnochenSatz> knochen);

// Bone spread, devices and head chain.
// The bone's index by exact name; none when missing or past 255.
std::optional<std::uint8_t> knochen_nr(std::span<const skelett::KnochenSatz> knochen, std::string_view name);
// The bone's name; "?" past the list.
std::string_view knochenname(std::span<const skelett::KnochenSatz> knochen, std::uint32_t k);
// Per place the places that share a skin triangle edge with it, ascending,
// each once. Corners past the skin's vertices are passed over.
std::vector<std::vector<std::uint32_t>> ort_nachbarn(const Orte& orte,
                                                     std::span<const std::array<std::uint16_t, 4>> dreiecke);
// A binding as the dump lines show it: "[(bone, weight), ...]".
std::string bindung_text(const Bindung& b);
// Squared distance in double precision.
double quadratabstand(const vektor::V3& a, const vektor::V3& b);
// Step 7: suit gadget bones dropped from skin the outfit binds only to wide
// bones, the bone statistics, device candidates and representatives.
Ergebnis<void> knochenstreuung(Verpflanzung& v);
// Step 8: rigid devices paired and set to the outfit's shares ("GERAET"),
// lagging vertices lifted to their neighbourhood, rigid skin off the jaw.
Ergebnis<void> geraete(Verpflanzung& v);
// Step 9: skin standing off the body on wide outfit bones loses the head
// chain ("KETTE_KASTEN", "KETTE").
Ergebnis<void> kopfkette_abhaengen(Verpflanzung& v);

// Collar, head shell and neck.
// Whether the binding carries weight on a goggle bone.
bool mit_brille(const Verpflanzung& v, const Bindung& b);
// Step 10: inherited head and neck weight lowered to the outfit's head share
// plus a margin ("KRAGEN", "KRAGENZEIG"); rigid head parts off the trunk.
Ergebnis<void> kragen_und_kopfschale(Verpflanzung& v);
// Per outfit bone the box of the skin positions at which it has an own
// weight byte of 128 or more; none where it has no such byte.
struct Kasten {
    vektor::V3 lo, hi;
};
std::array<std::optional<Kasten>, 256> da_kaesten(std::span<const skelett::RenderVertex> punkte);
// How many of the suit bones' world positions lie in the box (bounds
// inclusive), and the last of them.
struct Kasteninhalt {
    std::uint32_t zahl = 0;
    std::size_t knochen = 0;
};
Kasteninhalt im_kasten(const Kasten& k, std::span<const skelett::KnochenWelt> welt);
// Inherited neck weight above the outfit bones' median neck share plus a
// margin scaled down ("Halsanteil").
void halsanteil_angleichen(Verpflanzung& v);
// The outfit's bones at the suit's neck (their box of heavy weights holds
// "B Neck" and no other suit bone) take, at places all of whose vertices
// carry them, their share of the trunk weight straight to "B Neck".
void eigenen_hals_herstellen(Verpflanzung& v);
// Step 11: inherited neck weight lowered to the outfit's measure, the
// outfit's own neck bones' trunk weight to the neck, the jaw release taken
// back for a covered face (after keeping the bindings in
// `haut_bindung_geloest`).
Ergebnis<void> halsanteil_und_gesicht(Verpflanzung& v);

// Hem, rigid pieces and holster.
// Step 12: places the outfit binds rigidly to one bone, grown by "SAUM"
// rings into the hem; the links the smoothing evens out (skin edges at the
// hem, and hem places within 1.2 of others that no edge joins); rigid
// pieces lagging more than 0.15 behind their outfit bone's typical head
// chain lifted; and the places' outfit and transplanted shares.
Ergebnis<void> saum(Verpflanzung& v);
// Step 13: linked places whose transplanted bindings differ by more than
// their outfit shares plus 0.1 drawn together ("STUECK" passes) and written
// back; the holster shell's push along -x ("HOLSTER").
Ergebnis<void> stuecke_und_holster(Verpflanzung& v);

// The neck zone.
// How fully a position lies in the neck zone, 0 to 1: |x| below 9.5, z from
// 55 (full 3 above) to 71 (full 2 below), at least 5 from the mouth centre
// (full at 8), and in front (y below -8) only from z 58 on (full at 61).
float halsgewicht(const vektor::V3& p, const vektor::V3& mundmitte);
// Step 14: where the outfit has its own neck bone (its box of heavy
// weights holds "B Neck" alone), the outfit bones weighting the neck zone
// are matched to suit bones (by box, by the transplanted weights' vote, by
// nearness, as a mirror image) and, when nearly all their mass found a
// partner, the zone takes the outfit's own binding, blended at its edges;
// then skin the outfit binds rigidly to the jaw leaves neck and trunk.
Ergebnis<void> halszone(Verpflanzung& v);
// Sections and palettes.
// How well a section's palette carries a skin triangle's corners, on the
// bindings before the face restore: the smallest share of a corner's
// weight on the palette (`s1`), and the corners' weight on it over their
// whole weight (`s2`); a corner without weight counts 0.
struct Abdeckung {
    float s1, s2;
};
Abdeckung abdeckung(const Verpflanzung& v, const std::array<std::uint16_t, 4>& dreieck, std::uint32_t abschnitt);
// Step 15: every skin triangle into a target section: glow classes into
// their glow sections, the rest into the body section whose palette covers
// it best, eye triangles into an eye section carrying their bones, then
// triangles follow their edge neighbours where that costs almost nothing.
// Refuses a suit without a body section and an eye triangle no eye section
// carries.
Ergebnis<void> abschnitte_waehlen(Verpflanzung& v);
// Step 16: in each section, slots whose bones its skin does not use take
// the bones it misses (from the noted lip bindings where there are any),
// heaviest first, mirrored pairs (" L "/" R ") together; where a mouth bone
// finds no slot the section's skin first gives up its eye-following bones
// (" Eye") to the heaviest other bone or "B Head". Added halves whose
// partner no palette carries are taken out again. Keeps the palettes as
// they were and every rewrite.
Ergebnis<void> paletten_nachziehen(Verpflanzung& v);
// Step 17: noted lip bindings set at places where every palette there
// carries at least half their weight ("LIPPEN" prints the refused places);
// bones no palette carries cut out of every binding (a binding left empty
// goes wholly to "BF Jaw"); the vertices of a place on a section border,
// unlocked and of one own bone, given the entries of the heaviest one's
// binding every palette there carries ("NAHT" prints places without any).
Ergebnis<void> lippen_und_naehte(Verpflanzung& v);
// Step 18: per glow section the outfit's glow rectangle and the suit's
// spot, measured near the outfit's light (6 around its triangles) or,
// where no suit vertex lies there, over the whole glow sections.
Ergebnis<void> leuchtfleck_messen(Verpflanzung& v);
// Step 19: per section new render vertices copied from the skin, their
// bindings written in the section's palette (the heaviest four, weight bytes
// summing to 255; a vertex none of whose bones the palette has takes the
// nearest suit vertex's), one strip per section, a stilled section one
// vertex and one empty strip triangle; the render part, section records and
// palette slots written, the first wedge's point moved to the first new
// vertex, and the figures kept in `ergebnis` ("MAGER" prints vertices
// whose palette carries less than half their weight). Refuses strips and
// vertex numbers past 16 bits, a non-finite position, and a render part
// outside the object.
Ergebnis<void> renderteil_bauen(Verpflanzung& v);

using Schritt = Ergebnis<void> (*)(Verpflanzung&);
inline constexpr Schritt kSchritte[] = {ct_lesen,        gewichte_uebertragen, gewichtsstufen,
                                        kopfnaehe,       augen,                kiefer_und_mund,
                                        knochenstreuung, geraete,              kopfkette_abhaengen,
                                        kragen_und_kopfschale, halsanteil_und_gesicht, saum,
                                        stuecke_und_holster,   halszone,             abschnitte_waehlen,
                                        paletten_nachziehen,   lippen_und_naehte,    leuchtfleck_messen,
                                        renderteil_bauen};

// Steps 1 to `n` run on a fresh state over the given inputs.
Ergebnis<void> bis_schritt(Verpflanzung& v, std::size_t n);

}  // namespace dasam
