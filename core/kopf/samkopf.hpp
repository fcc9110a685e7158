// Head and goggles rebuild of Sam's package: the goggle plans for the Double
// Agent goggle sheets, the preparation of those goggles, and the rebuild of
// the package itself with its per-mesh reports.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/bild.hpp"
#include "formate/dagent.hpp"
#include "formate/skelett.hpp"
#include "formate/upkg.hpp"
#include "geometrie/brille.hpp"
#include "geometrie/naehe.hpp"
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

// The object as read: no stage changes it, so every budget's rebuild of one
// object shares it rather than copying its render vertices.
struct Eingang {
    skelett::SkeletalMesh mesh;
    skelett::Renderteil render;
    std::vector<skelett::Abschnitt> abschnitte;  // one per material
};

// Everything one rebuild works on, made by `schneiden` and used up by
// `zurueckschreiben`. Corner c of the working mesh stands for render vertex
// schnitt.vertex + c until a stage adds corners; `quellen` has one record per
// corner and `mass` one value per point.
struct Umbau {
    std::shared_ptr<const Eingang> eingang = std::make_shared<const Eingang>();
    brille::Schnitt schnitt;
    brille::Netz netz;
    brille::Eckenquelle quellen;
    brille::Kantenmass mass;
    Bericht bericht;

    const skelett::SkeletalMesh& mesh() const { return eingang->mesh; }
    const skelett::Renderteil& render() const { return eingang->render; }
    const std::vector<skelett::Abschnitt>& abschnitte() const { return eingang->abschnitte; }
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
// the refinement; `figur` above 0 strengthens the body. It is vorstufe
// followed by fertig_bauen (below).
Ergebnis<std::pair<std::vector<std::uint8_t>, Bericht>> baue(std::span<const std::uint8_t> daten,
                                                            const upkg::Paket& paket, std::uint32_t runden,
                                                            std::uint8_t modus, std::uint32_t budget,
                                                            Relief* relief, float figur,
                                                            const rohre::Vorlage* vorlage);

// ---- Relief from the normal map ----

// The height map of a material's normal texture in the relief source: the
// material is found by name in the texture package, its "Normal" texture
// read, decoded and integrated once per package run into `relief.karten`.
// None for a rigid material, an index past `materialien`, a material the
// texture package lacks or without "Normal", and a texture that does not
// read or decodes to no pixels.
std::shared_ptr<const relief::Hoehenkarte> hoehenkarte(Relief& relief, const upkg::Paket& paket,
                                                       std::span<const std::int64_t> materialien,
                                                       std::uint16_t material);

// Raises the non-rigid points along their normals by their materials'
// height maps, relative to the median height and scaled so the spread
// between the 1st and 99th percentile is the relief's strength, braked at
// folds, steep edges, slits between touching layers and the snout; the
// point of corner 0 and rigid points stay. Without a relief source, or with
// fewer than 101 points that take a height, no point rises. Then the snout
// is pulled back (y reduced by up to 0.55) on every mesh. Appends the
// "Relief:" lines and the "Schnauze:" line.
void relief_heben(Umbau& u, const upkg::Paket& paket, Relief* relief);

// The relief's point neighbours: one entry per (triangle, edge) incidence in
// both directions, in triangle order. A triangle with two corners on one
// point lists that point beside itself.
struct Nachbarn {
    std::vector<std::uint32_t> anfang;  // per point, and one past the last
    std::vector<std::uint32_t> liste;

    explicit Nachbarn(const brille::Netz& netz);
    std::span<const std::uint32_t> von(std::uint32_t p) const {
        return {liste.data() + anfang[p], liste.data() + anfang[p + 1]};
    }
};

// Two points and their distance when the relief began: an edge, or the two
// sides of a slit.
struct Kante {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    float laenge = 0;
    bool operator==(const Kante&) const = default;
};

// The relief's slit search: for each point a, in ascending order, the
// nearest point b > a closer than 1.2 that lies more than five edge rings
// away, the other side of a slit (lips, eyelids); the first of equals in
// cell and index order over the 27 cells of a 1.2 grid round a's cell.
std::vector<Kante> spaltpaare(const brille::Netz& netz, const Nachbarn& nachbarn);

// ---- Layer separation and separation guard ----

// The skin as the game had it: the triangles of the incoming strips of the
// rebuilt sections whose material is not on top, above z 60 (mean of the
// corners), as a surface of cell size 6.
naehe::Flaeche haut_vorher(const Umbau& u, const upkg::Paket& paket);

// Pushes the points that lie only on on-top parts (housing, straps, gear)
// out along the face skin's normal until they stand 0.02 in front of the
// skin the stages left; a point more than 1.0 behind the incoming skin
// (`vorher`, from haut_vorher) only back to its old depth. At most 1.5 a pass, four passes,
// each push smoothed over the top parts' edges. A point whose nearest skin
// lies more than those passes' reach (6) away, or off to the side of it over
// a gap, pushes nothing of its own; where it continues a part pushed over
// skin, that push fades out along the part. Held: the point of corner 0,
// points for which `auf_optik` holds (counted in the line "Schichtentrennung:
// {} Optikpunkte festgehalten"), and points on or next to a seam between two
// on-top materials (1/64 grid). A point within 4.5 of an optic centre pushes
// nothing of its own. Nothing happens without skin above z 60, incoming or
// current.
void schichten_trennen(Umbau& u, const upkg::Paket& paket, const naehe::Flaeche& vorher,
                       std::span<const vektor::V3> optikmitten,
                       const std::function<bool(std::uint32_t punkt, const vektor::V3& ort)>& auf_optik);

// Gives the corners the rebuild made the bone binding of the source corners
// at their place (1/64 grid), or where only new corners meet that of the
// lowest, rewritten into the palette of their own section (read from the
// incoming object data). A place whose source corners disagree, and a
// corner whose palette lacks one of the bones, stay as they are. Changes
// only the bones and weights in `quellen` of new corners.
void trennschutz(Umbau& u, std::span<const std::uint8_t> daten);

// ---- Tube template and edge bevel ----

// Per face, 1 when the bevel may change it: not in the connected piece with
// the most faces (the head itself), not of a material whose lower-cased name
// holds "hair", "eye", "glow" or "visage", and with its centroid 6 or more
// from every optic centre.
std::vector<std::uint8_t> fasenwahl(const Umbau& u, const upkg::Paket& paket, std::span<const vektor::V3> optikmitten);

// Bevels the hard edges of the faces `fasenwahl` allows: FASENBREITE wide
// (0.16; 0 or below: no bevel and no line) at a crease angle of FASENKNICK
// degrees (38), folds beyond 150 degrees kept. Appends the "Fasen:" line.
// Error "Fase misslungen -- " and that line when the bevel tore edges open.
Ergebnis<void> kanten_fasen(Umbau& u, const upkg::Paket& paket, std::span<const vektor::V3> optikmitten);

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

// ---- Double Agent goggles: which meshes take them, and the fitting ----

// One section taken apart into goggle and rest triangles (render vertex
// indices, in strip order).
struct Zerlegt {
    std::vector<Dreieck16> restdreiecke;  // those handed back to the rest at the end
    std::vector<Dreieck16> brillendreiecke;
    std::vector<std::uint16_t> brillenpunkte;  // their corners, ascending, each once
    skelett::Abschnitt abschnitt{};
    std::uint32_t brillenzahl = 0;  // brillendreiecke.size()
    bool leuchtend = false;         // the material holds "glow" or "binoc"
};

// The goggle and rest vertices of the same mesh before its rebuild.
struct Vorgabe {
    const std::unordered_set<std::uint16_t>& brille;
    const std::unordered_set<std::uint16_t>& rest;
};

// The triangles the section's strip draws (the strip rule above), without
// those naming a vertex past the render part.
std::vector<Dreieck16> abschnitt_dreiecke(const skelett::Abschnitt& a, const skelett::Renderteil& render);

// One record per section, in the given order. Without `vorgabe` the goggles
// are found on the geometry: in rigid sections ("plastic", "equipment",
// "gear", "glow", "binoc"), the triangles joined over welded edges (1/64
// grid) to one whose lowest corner lies above z 78.5, never through one that
// dips below z 62. With it the sets are carried over by vertex index and
// unnamed vertices take their neighbours' label. Either way goggle triangles
// lying nearly in the plane of a rest triangle they border go back to the
// rest, so removing the goggles opens no hole. A strip index past the render
// vertices drops its triangle. Switch: BRILLEPROBE (lines on standard error).
std::vector<Zerlegt> brille_zerlegen(std::span<const skelett::Abschnitt> abschnitte,
                                     std::span<const upkg::ImportEintrag> importe,
                                     std::span<const std::int64_t> materialien, const skelett::Renderteil& render,
                                     const Vorgabe* vorgabe = nullptr);

// The goggle vertices of a mesh and the corners of its rest triangles, each
// ascending and once; a vertex on both kinds of triangle is in both lists.
struct Brillenpunkte {
    std::vector<std::uint16_t> brille;
    std::vector<std::uint16_t> rest;
};

// Whether the object reads, has a render part and carries goggles the Double
// Agent goggles can replace: a housing of at least 50 and a lens part of at
// least 10 goggle triangles. False for anything that does not read.
bool brille_da_passt(std::span<const std::uint8_t> daten, const upkg::Paket& paket);

// The goggle and rest vertices of the mesh before its rebuild, found on its
// geometry; both empty when the object or its render part does not read.
Brillenpunkte brille_punkte(std::span<const skelett::Abschnitt> abschnitte, std::span<const std::uint8_t> daten,
                            const upkg::Paket& paket);

// Replaces the old goggles of a rebuilt mesh by the Double Agent goggles:
// the old goggle triangles are found again from the vertex sets of
// brille_punkte taken before the rebuild, the new vertices append to the
// render part, strips and section records are rewritten, and the result is
// read back. `insel` (smallest u, largest u, smallest v, largest v) is the
// free rectangle the housing's UVs go to; without it they keep their own.
// `plan_material` is the housing material of the same plan: the goggle
// record on it takes the housing part (the one with the most goggle
// triangles when none is on it), so the part is drawn with the material
// whose rectangle was freed. Answers the new object and one report line;
// the given bytes stay as they are. Only a strip past the 16-bit limit
// answers a text with "sprengt".
// Switches: BRILLE_SITZ (strap clearance, 0.1), BRILLEPROBE.
Ergebnis<std::pair<std::vector<std::uint8_t>, std::string>> brille_da_einsetzen(
    std::span<const std::uint8_t> daten, const upkg::Paket& paket, const DaGoogle& google,
    std::span<const skelett::Abschnitt> abschnitte, const std::optional<std::array<float, 4>>& insel,
    const std::unordered_set<std::uint16_t>& brillenset, const std::unordered_set<std::uint16_t>& restset,
    std::string_view plan_material = {});

// ---- Refinement rounds: what new corners carry ----

// The direction a packed normal word stands for (bytes z, y, x as
// 128 - 127 c), made unit; (0, 0, 1) when it is not longer than 1e-6.
vektor::V3 normale_aus(std::uint32_t wort);

// Bones and weights of a vertex made between a and b: the bones of both
// with weight, a bone on both summed, the four heaviest kept (ties: lower
// bone first) and their weights scaled to sum to 255, the rest going to the
// heaviest. Without any weighted bone, a's bones and weights.
struct Knochenmischung {
    std::array<std::uint8_t, 4> knochen{};
    std::array<std::uint8_t, 4> gewichte{};
};
Knochenmischung knochen_mischen(const skelett::RenderVertex& a, const skelett::RenderVertex& b);

// After a refinement of u.netz whose corners from `alt` on are new (`eltern`
// as the refinement answered): the target edge length grows to the points,
// a new point still at 0 taking the mean of its parents' points; each new
// corner gets a source record with mixed bones and weights and, with
// `mischen`, its parents' packed frames blended (else a's copied).
void gefaehrten_nachziehen(Umbau& u, std::span<const std::array<std::uint32_t, 2>> eltern, std::size_t alt,
                           bool mischen);

// How far a triangle's face leans off the normals its corners came with:
// the square root of twice its area times the largest angle (degrees)
// between the face and a corner's stored normal; 0 for a sliver (twice the
// area below 1e-9).
float schieflage(const brille::Netz& netz, const brille::Eckenquelle& quellen, std::uint32_t dreieck);

// ---- Goggle optics ----

// One goggle optic: a cluster of glow triangles in front of the head.
struct Optik {
    vektor::V3 mitte{};  // mean of its glow triangles' centroids
    vektor::V3 achse{};  // unit, from the lens into the head
    float groesse = 0;   // 90th-percentile distance of its glow corners from the axis, above 0.3
};

// A measured tube and which points lie on its wall, one byte per point of
// the working mesh (kept in step with the points by every refinement).
struct Rohreintrag {
    brille::Rohr rohr;
    std::vector<std::uint8_t> wand;
};

// The weld keys of the render vertices before the cut: the face the rebuild
// keeps, whose seam with the goggles stays unrefined.
struct Gesichtsschluessel {
    std::vector<brille::Punktschluessel> schluessel;  // ascending, each once

    static Gesichtsschluessel von(std::span<const skelett::RenderVertex> vertices);
    bool enthaelt(const brille::Punktschluessel& s) const;
};

// The glow test of a mesh: materials whose import's lower-cased object name
// holds "glow".
brille::Leuchttest leuchttest(std::span<const upkg::ImportEintrag> importe, std::span<const std::int64_t> materialien);

// The optics of the working mesh: glow triangles in front (centroid y > 4)
// and high (z > 65), clustered by single linkage at 1.5, each of at least 3
// triangles with a definite axis and a size above 0.3.
std::vector<Optik> optiken_messen(const brille::Netz& netz, const brille::Leuchttest& leuchten);

// What the optics were measured as: tube entries and domes in optic order,
// bevels in tube order. Kept until the mesh is written.
struct Optikformen {
    brille::Leuchttest leuchten;
    std::vector<Optik> optiken;
    std::vector<Rohreintrag> rohre;
    std::vector<brille::Kuppel> kuppeln;
    std::vector<brille::Fase> fasen;
    Gesichtsschluessel gesicht;
};

// Measures tube, dome and front bevel of every optic, makes each lens
// outline circular at once, and reports one "Rohr", "Kuppel" and "Stirnfase"
// line per shape found; sets the report's optic count.
Optikformen optiken_vermessen(Umbau& u, const upkg::Paket& paket);

// ---- Tube template ----

// The optic that takes the template's side tube: of those whose centre lies
// less than 1.5 from the mid-plane the highest, the later of equals.
std::optional<std::size_t> seitenrohr(std::span<const Optik> optiken);

// Rebuilds the tube of every optic from the template (`rohre::umbauen`):
// the side tube for the optic `seitenrohr` picks, the main tube for the
// others, mirrored for optics left of the mid-plane (x < 0). A tube is
// placed by `rohre::platz_messen` over the points of the rigid corners that
// are not glow; its corners are those within 4 measured radii of the optic
// centre (at least 6), its lens's the glow corners within 3, each in the
// material most of them hold. Nothing without a template or with fewer than
// two optics. Answers and sets the report's tube counter: both counts of
// every rebuilt tube summed.
std::uint32_t rohre_umbauen(Umbau& u, const upkg::Paket& paket, std::span<const Optik> optiken,
                            const rohre::Vorlage* vorlage);

// ---- Probes ----

// The diagnostic lines after a stage, labelled `marke`: with HORNPROBE set
// one per tube entry (the widest point above its axis from 0.7 before to 0.6
// past the tube's end, within twice its wall radius there), then with
// FASENPROBE one per front bevel (its points near the cone and how far they
// lie off it along the axis). Nothing when neither switch is set.
void proben(Umbau& u, const Optikformen& formen, std::string_view marke);

// ---- Optic shaping ----

// After a refinement of u.netz (`eltern` as it answered), in this order:
// each tube's wall flags carried to the new points and its wall snapped
// onto the profile radius, each dome's lens onto its cap, each bevel's band
// onto its cone, the bevel leaving alone the wall of the first tube whose
// origin lies closer than 0.5 to its own.
void optiken_formen(Umbau& u, Optikformen& optik, std::span<const std::array<std::uint32_t, 2>> eltern);

// Makes the cross-sections round each optic without a tube (none closer
// than 0.5) circular: the points on no glow triangle from 1 in front of the
// optic centre to 2.8 sizes behind it, out to 1.6 sizes or 0.45 of the way
// to the nearest other optic, in slices 0.2 long whose radii split at gaps
// above 0.12 (brille::runde_querschnitte).
void querschnitte_runden(Umbau& u, const Optikformen& optik);

// ---- Points and triangles on the optics ----

namespace optiktest {

// Whether point `punkt` at `ort` lies on an optic's analytic surface: on a
// tube wall (its wall byte 1 and within the tube's tolerance), on a dome's
// cap (within 0.03 along the axis, 1.02 base radii out) or in a bevel's band.
bool punkt_auf_optik(std::uint32_t punkt, const vektor::V3& ort, std::span<const Rohreintrag> rohre,
                     std::span<const brille::Kuppel> kuppeln, std::span<const brille::Fase> fasen);
// Whether all three corners of the triangle lie on optics (not necessarily
// the same one).
bool auf_optik(const brille::Netz& netz, std::span<const Rohreintrag> rohre, std::span<const brille::Kuppel> kuppeln,
               std::span<const brille::Fase> fasen, const brille::Dreieck& dreieck);

}  // namespace optiktest

// ---- Refinement under the budget, optic normals, figure ----

// The refinement rounds, in two calls: the uniform rounds, which ignore the
// budget, then those under it. Every round bends new points along the point
// normals, the optics' exact ones where points lie on them, shapes the
// optics again (optiken_formen) and ends, as round 0 does, with
// querschnitte_runden. Both fail as soon as the render vertices to write
// exceed 16-bit indices ("den u16-Index"): corners are never taken away
// later.
//
// Uniform rounds 1 to `runden` split every triangle off the seam to the kept
// face (round 0 splits none). A round with nothing to split still shapes the
// optics and their cross-sections; once such a round changes nothing, the
// rounds left would repeat it and are not run.
Ergebnis<void> gleichmaessig_verfeinern(Umbau& u, Optikformen& optik, std::uint32_t runden);

// After the uniform rounds: in goggle mode 2 up to ten adaptive rounds, each
// splitting the triangles that lean most off their stored normals, as many as
// a quarter of what is left of the budget (9000 less with optics) allows.
// Then up to five passes split the triangles on the optics while four times
// their number fits the budget ("Optiknachschlag" lines), each followed by
// optiken_formen, and the probes "nach Nachschlag" run.
Ergebnis<void> am_budget_verfeinern(Umbau& u, Optikformen& optik, std::uint8_t modus, std::uint32_t budget);

// One normal per point as the rounds bend along: the mean of its corners'
// stored normals, overridden by the tube wall, then the dome cap, then the
// bevel band it lies on.
std::vector<vektor::V3> rundennormalen(const Umbau& u, const Optikformen& optik);

// Gives every corner on an optic the shape's exact normal (tube wall before
// bevel band before dome cap) and reports how many.
void optiknormalen_setzen(Umbau& u, const Optikformen& optik);

// Drops the triangles on fewer than three points and, with `staerke` above
// 0, moves every point by the athletic figure.
void figur_geben(Umbau& u, const Optikformen& optik, float staerke);

// ---- One mesh, before and under the budget ----

// What a rebuild reaches before the budget matters: the object cut and
// welded, its target edge lengths, the optics measured and shaped, the
// uniform rounds run, and the incoming skin as a surface. The package driver
// makes it once per object and starts every budget from a copy; a fresh
// start would reach the same state.
struct Vorstufe {
    Umbau umbau;
    Optikformen optik;
    naehe::Flaeche haut_vorher;
    std::uint8_t modus = 0;
};

Ergebnis<Vorstufe> vorstufe(std::span<const std::uint8_t> daten, const upkg::Paket& paket, std::uint32_t runden,
                            std::uint8_t modus);

// The rest of baue from a copy of `vorstufe`'s state for the same object
// data and package: the rounds under the budget, the optic normals, figure,
// relief, layer separation and its guard, tube template and edge bevel, and
// the strips written back. `v` stays as it is for the next budget.
Ergebnis<std::pair<std::vector<std::uint8_t>, Bericht>> fertig_bauen(const Vorstufe& v, std::span<const std::uint8_t> daten,
                                                                    const upkg::Paket& paket, std::uint32_t budget,
                                                                    Relief* relief, float figur,
                                                                    const rohre::Vorlage* vorlage);

// ---- The package driver ----
//
// paket_veredeln_ausser (above) rebuilds, in export order, every SkeletalMesh
// export with data whose mesh carries goggles (hat_brille), but not those
// named in `auslassen` and, when the switch NUR holds a name, only that one.
// Each is found again by name in the package as changed so far (the first
// export of that name), rebuilt by `veredele`, or with the Double Agent
// goggles when they are given and fit, and put back with
// upkg::Paket::ersetze_objekt. The finished package must pass `paket_pruefen`
// against the given one. Any failure ends the call with its text; the caller
// keeps its package.

// Triangle budgets of the plain rebuild and of the goggle swap, largest
// first: a mesh that does not fit 16-bit indices is rebuilt with the next.
inline constexpr std::array<std::uint32_t, 19> kBudgets{48000, 46500, 45000, 43500, 42000, 40500, 39000,
                                                        37500, 36000, 34500, 33000, 31000, 29000, 27000,
                                                        25000, 23000, 20000, 17000, 14000};
inline constexpr std::span<const std::uint32_t> kBudgetsSchlicht{kBudgets};
inline constexpr std::span<const std::uint32_t> kBudgetsTausch = kBudgetsSchlicht.subspan(1);

using Umgebaut = std::pair<std::vector<std::uint8_t>, Bericht>;

// A failed attempt: `weiter` moves on to the next budget, else the trials end.
struct Fehlversuch {
    std::string text;
    bool weiter = false;
};

// Runs `versuch` with each budget in order until one succeeds. An error
// without `weiter` is the result at once; when every budget failed, the last
// error is.
Ergebnis<Umgebaut> mit_budgets(std::span<const std::uint32_t> budgets,
                               const std::function<std::expected<Umgebaut, Fehlversuch>(std::uint32_t)>& versuch);

// The plain rebuild of one object under kBudgetsSchlicht, stepping down on an
// error that holds "den u16-Index", then read back: the new object must read
// and its render part must have the counts the report gives. Each budget
// starts from a copy of one vorstufe of the object.
Ergebnis<Umgebaut> veredele(std::span<const std::uint8_t> daten, const upkg::Paket& paket, std::uint32_t runden,
                            std::uint8_t modus, Relief* relief, float figur, const rohre::Vorlage* vorlage);

// The outline of one SkeletalMesh export: its section records (position in
// the object data and material index, in the order found) and its render
// counts. An object that is not inside the package, does not read or has no
// render part is not readable and has zero counts and no sections.
struct Umriss {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> abschnitte;
    std::uint32_t vertices = 0;
    std::uint32_t indizes = 0;
    bool lesbar = false;
    bool operator==(const Umriss&) const = default;
};

// Every SkeletalMesh export with data (serial size above 0), in export
// order, with its object name; "Paket unlesbar: {}" when the package does
// not read.
Ergebnis<std::vector<std::pair<std::string, Umriss>>> paket_umriss(std::span<const std::uint8_t> paket);

// Checks the finished package against the given one: the same SkeletalMesh
// exports in the same order and readability; those not named in `berichte`
// with unchanged outlines; the rebuilt ones (the first export of each name)
// with section records that lie in their render part and count their faces
// on from 0. Also refuses an empty report list ("kein einziges passendes
// Objekt gefunden").
Ergebnis<void> paket_pruefen(std::span<const std::uint8_t> vorher, std::span<const std::uint8_t> nachher,
                             std::span<const Bericht> berichte);

}  // namespace samkopf
