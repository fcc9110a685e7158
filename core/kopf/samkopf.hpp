// Head and goggles rebuild of Sam's package: the goggle plans for the Double
// Agent goggle sheets, the preparation of those goggles, and the rebuild of
// the package itself with its per-mesh reports.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/bild.hpp"
#include "formate/dagent.hpp"
#include "formate/skelett.hpp"
#include "formate/upkg.hpp"
#include "geometrie/brille.hpp"
#include "geometrie/rohre.hpp"

namespace relief {
struct Hoehenkarte;
}

namespace samkopf {

template <class T>
using Ergebnis = std::expected<T, std::string>;

// Where the Double Agent goggle sheets go in Sam's texture for one mesh.
struct Brilleplan {
    // Free rectangle: smallest u, largest u, smallest v, largest v (0 to 1).
    std::optional<std::array<float, 4>> insel;
    std::string export_name;
    std::string material;                      // the goggle housing's material
    std::vector<bild::UvDreieck> brillen_uv;   // the old goggles on that material
    std::uint32_t restzahl = 0;                // rest triangles sharing the material
};

// The Double Agent goggles prepared for Sam's head.
struct DaGoogle {
    std::vector<vektor::V3> punkte;                     // head space
    std::vector<std::array<std::uint16_t, 2>> uv;       // u, v in units of 1/2048
    std::vector<std::array<float, 9>> basis;            // three unit vectors per vertex
    std::vector<std::array<std::uint16_t, 3>> haupt;    // housing and strap
    std::vector<std::array<std::uint16_t, 3>> leuchte;  // lenses
};

// The report on one rebuilt mesh.
struct Bericht {
    std::string export_name;
    std::vector<std::string> zeilen;
    std::uint32_t sections = 0;
    std::uint32_t erster_umbau = 0;
    std::uint32_t optiken = 0;
    std::uint32_t rohre = 0;
    std::uint32_t dreiecke_vorher = 0;
    std::uint32_t dreiecke_nachher = 0;
    std::uint32_t rendervertices_vorher = 0;
    std::uint32_t rendervertices_nachher = 0;
    std::uint32_t bandindizes_vorher = 0;
    std::uint32_t bandindizes_nachher = 0;
    std::uint32_t bytes_vorher = 0;
    std::uint32_t bytes_nachher = 0;
    bool bandpruefung = false;
};

// The relief source of one package run. Package and bytes stay the caller's
// and must outlive it; the height-map cache fills as the rebuild goes.
struct Relief {
    const upkg::Paket* paket = nullptr;
    std::span<const std::uint8_t> bytes;
    float staerke = 0;
    std::map<std::uint32_t, std::shared_ptr<const relief::Hoehenkarte>> karten;

    static Relief neu(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, float staerke);
};

// ---- Triangle strips ----
//
// A section's strip starts at position s of the mesh's index list. The window
// at position i (indices i, i + 1, i + 2) draws nothing when two of its
// indices are equal; otherwise it is the triangle (a, b, c) when i - s is
// even and (a, c, b) when odd.

using Dreieck16 = std::array<std::uint16_t, 3>;

// Appends one strip holding every triangle exactly once, in its winding, to
// `indizes`, starting at `start` (the list's current length). Answers the
// triangles as the strip decodes them, in strip order. Does not check the
// 16-bit limit of the list: callers check its length afterwards.
// Switches: WEBESAAT (seed candidates, 128), WEBETIEFE (look-ahead, 24),
// WEBEPROBE (a statistics line on standard error above 1000 triangles).
std::vector<Dreieck16> webe_band(std::vector<std::uint16_t>& indizes, std::uint32_t start,
                                 std::span<const Dreieck16> dreiecke);

// Appends the triangle as a new piece of the strip: (t0, t1, t2) on an empty
// strip, else the last index, t0, t0 and the other two in the order that
// makes the strip decode (t0, t1, t2). Answers the triangle as placed.
Dreieck16 lege_in(std::vector<std::uint16_t>& indizes, std::uint32_t start, const Dreieck16& dreieck);

// The steps of webe_band. Trial runs see the index list through `Band` and
// the triangles they took through `Ausschluss`, both undone by `zurueck`, so
// no trial copies the list.
namespace weben {

// Directed edge (a, b) -> the triangles that have it, in input order.
class Kantenkarte {
public:
    explicit Kantenkarte(std::span<const Dreieck16> dreiecke);
    std::span<const std::uint32_t> dreiecke(std::uint16_t a, std::uint16_t b) const;

private:
    // Open addressing over the edge keys (a << 16 | b): a slot holds a key
    // and where its triangles stand, or nothing (zahl 0). One slot read per
    // probe, then the triangles themselves.
    struct Platz {
        std::uint32_t schluessel = 0;
        std::uint32_t anfang = 0;
        std::uint32_t zahl = 0;
    };
    std::vector<Platz> plaetze_;            // a power of two, at most half full
    std::vector<std::uint32_t> eintraege_;  // triangles, grouped by edge, in input order
};

// The index list as seen by a trial: the real list, untouched, and a tail.
struct Band {
    std::span<const std::uint16_t> liste;
    std::vector<std::uint16_t> anhang;

    std::size_t groesse() const { return liste.size() + anhang.size(); }
    // k = 1 is the last index; the caller makes sure k <= groesse().
    std::uint16_t vom_ende(std::size_t k) const;
    void zurueck(std::size_t anhang_groesse) { anhang.resize(anhang_groesse); }
};

// Triangles excluded for one trial: a flag per triangle and the list of those
// set, so undoing costs only what the trial took.
struct Ausschluss {
    std::vector<std::uint8_t> flagge;
    std::vector<std::uint32_t> gesetzt;

    explicit Ausschluss(std::size_t dreiecke) : flagge(dreiecke, 0) {}
    void dazu(std::uint32_t t);
    void zurueck(std::size_t zahl);
};

// What a step appends (1 index for an extension, 3 for a turn), the input
// triangle it weaves and that triangle as the strip decodes it.
struct Schritt {
    std::array<std::uint16_t, 3> indizes{};
    std::uint8_t zahl = 0;
    std::uint32_t dreieck = 0;
    Dreieck16 gelegt{};
};

// The state a step reads. `benutzt` and `grad` are the weave's own, one
// entry per triangle; trials never change them.
struct Lage {
    std::span<const Dreieck16> dreiecke;
    const Kantenkarte& karte;
    std::span<const std::uint16_t> grad;
    std::span<const std::uint8_t> benutzt;
};

// The next step from the end of the strip: an extension over the last edge,
// or with `tiefe` above 0 a turn when a trial run of `tiefe` steps scores it
// strictly better; a turn when there is no extension; none at the strip's end.
std::optional<Schritt> schritt(const Lage& lage, Ausschluss& aus, Band& band, std::uint32_t start,
                               std::uint32_t tiefe);
// Continues from the other edge of the last triangle: appends c, b, n.
std::optional<Schritt> abbiegen(const Lage& lage, const Ausschluss& aus, const Band& band, std::uint32_t start);

struct Probe {
    std::uint32_t dreiecke = 0;
    std::uint32_t indizes = 0;
};
// Up to `schritte` plain steps appended to the band and the exclusion; the
// caller undoes them.
Probe probelauf(const Lage& lage, Ausschluss& aus, Band& band, std::uint32_t start, std::uint32_t schritte);

}  // namespace weben

// ---- Goggle sections ----

// Goggle modes: 0 rigid on-top sections, 1 also "Visage" sections in the
// trailing run, 2 the whole mesh.

// The object name of the import a section's material refers to; empty for
// exports, nothing and references out of range.
std::string material_name(std::span<const upkg::ImportEintrag> importe, std::span<const std::int64_t> materialien,
                          std::uint16_t material);
// Rigid equipment: the lower-cased name holds "plastic", "equipment", "gear",
// "glow", "binoc", "radio", "eye" or "hair".
bool ist_starr(std::string_view name);
// Rigid and not an eye: sits on top of the head.
bool liegt_oben(std::string_view name);
// Index of the first section of the trailing goggle run; none when the last
// section does not end at the last render vertex, the run is empty, holds no
// on-top material or more than half of the render vertices.
std::optional<std::uint32_t> brille_ab(std::span<const upkg::ImportEintrag> importe,
                                       std::span<const std::int64_t> materialien,
                                       std::span<const skelett::RenderVertex> vertices,
                                       std::span<const skelett::Abschnitt> abschnitte, std::uint8_t modus);
// Whether the object reads, has its render part and one section per material,
// and brille_ab finds a cut.
bool hat_brille(std::span<const std::uint8_t> daten, const upkg::Paket& paket, std::uint8_t modus);

// ---- One mesh ----

// Everything one rebuild works on, made by `schneiden` and used up by
// `zurueckschreiben`. Corner c of the working mesh stands for render vertex
// schnitt.vertex + c until a stage adds corners; `quellen` has one record per
// corner and `mass` one value per point.
struct Umbau {
    skelett::SkeletalMesh mesh;
    skelett::Renderteil render;
    std::vector<skelett::Abschnitt> abschnitte;  // one per material
    brille::Schnitt schnitt;
    brille::Netz netz;
    brille::Eckenquelle quellen;
    brille::Kantenmass mass;
    Bericht bericht;
};

// Reads the object, finds the goggle cut and welds the render vertices from
// the cut on into the working mesh, their strips into its triangles. Refuses
// a strip that names a render vertex below the cut or past the last.
Ergebnis<Umbau> schneiden(std::span<const std::uint8_t> daten, const upkg::Paket& paket, std::uint8_t modus);

// The target edge length at each point: the upper median of the lengths of
// its triangle edges, smoothed twice with its edge neighbours; 0 for a point
// on no edge.
brille::Kantenmass kantenmass(const brille::Netz& netz);

// Writes the corners as render vertices behind those before the cut, weaves
// one strip per rebuilt section behind the strips before the cut, writes the
// section records and checks that the strips decode to the woven triangles.
// The raw point of the first wedge follows render vertex 0 when the cut is at
// 0 and the figure or a stage moved it, so the render part is found again.
Ergebnis<std::vector<std::uint8_t>> zurueckschreiben(std::span<const std::uint8_t> daten, const upkg::Paket& paket,
                                                     Umbau& u, float figur);

// Rebuilds the goggle part of one SkeletalMesh object: everything before the
// cut is kept byte for byte, the sections from the cut on are welded into a
// working mesh, reshaped and written back as fresh render vertices and one
// strip per section, then read back and checked. `runden` and `budget` bound
// the refinement; `figur` above 0 strengthens the body.
Ergebnis<std::pair<std::vector<std::uint8_t>, Bericht>> baue(std::span<const std::uint8_t> daten,
                                                            const upkg::Paket& paket, std::uint32_t runden,
                                                            std::uint8_t modus, std::uint32_t budget,
                                                            Relief* relief, float figur,
                                                            const rohre::Vorlage* vorlage);

struct Veredelt {
    std::vector<std::uint8_t> paket;
    std::vector<Bericht> berichte;  // one per rebuilt mesh, in rebuild order
};

// The goggle part "google_SC4" moved into head space.
Ergebnis<DaGoogle> da_google_vorbereiten(dagent::Teil teil);

// One plan per goggle-carrying skeletal mesh of Sam's package.
Ergebnis<std::vector<Brilleplan>> brille_plan(std::span<const std::uint8_t> paket);

// Rebuilds head and goggles of every skeletal mesh of Sam's package but the
// named ones. `modus` is 0 to 2; relief, template and goggles are optional.
Ergebnis<Veredelt> paket_veredeln_ausser(std::span<const std::uint8_t> paket, std::uint32_t runden,
                                         std::uint8_t modus, Relief* relief, float figur,
                                         const rohre::Vorlage* vorlage, const DaGoogle* da_google,
                                         std::span<const std::string> auslassen);

}  // namespace samkopf
