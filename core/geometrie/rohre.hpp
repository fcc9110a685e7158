// Goggle-tube templates: two tubes cut out of an OBJ goggle model, which the
// head rebuild places on Sam's goggles.
//
// Developer switches: ROHR_DEBUG (set: diagnostic lines on standard error)
// and ROHR_ANTEIL (the cut-out's cylinder share, see ausschneiden).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basis/vektor.hpp"
#include "formate/objio.hpp"
#include "geometrie/brille.hpp"

namespace rohre {

using Dreieck = std::array<std::uint32_t, 3>;

// One cut-out tube of the model.
struct Quelle {
    std::vector<vektor::V3> punkte;  // welded points used by `dreiecke`, in welded order
    std::vector<Dreieck> dreiecke;   // in welded order, corners index `punkte`
    vektor::V3 vorne{};              // axis point at the front end (largest achse · p)
    vektor::V3 achse{};              // unit, from the end nearer the model's mean point to the farther one
    float radius = 0;                // 95th percentile of the points' distances from the axis line
    float hinten = 0;                // back end's offset from `vorne` along `achse`, <= 0
};

struct Vorlage {
    Quelle seitenrohr;  // cut out first
    Quelle hauptrohr;

    // Finds the model's common tube direction, the flat front rings of its
    // tubes and their axes, and cuts out the axis nearest the plane x = 0 in
    // tube coordinates as `hauptrohr` and the farthest on the positive side,
    // more than 0.5 away from it, as `seitenrohr`. A model whose triangle
    // names a position past the list is refused before any work.
    // Errors: "Dreieck {} nennt Punkt {} von {}", "nur {} Dreiecke -- falsches
    // Modell?" (fewer than 200), "nur {} Frontdreiecke -- falsches Modell?"
    // (fewer than 100 of non-zero area in the half of smaller y), "nur {}
    // Blendenringe gefunden", "nur {} Rohrachsen gefunden" (fewer than 3
    // each), "kein Seitenrohr gefunden", and the errors of ausschneiden.
    static std::expected<Vorlage, std::string> lesen(objio::ObjDaten modell);
};

struct Verschmolzen {
    std::vector<vektor::V3> punkte;
    std::vector<Dreieck> dreiecke;
};

// Welds a triangle soup: points whose coordinates times 2048, rounded half
// away from zero and saturated to 32 bits, agree become one point with the
// coordinates of the first of them, in order of first appearance. Triangles
// that collapse, or that name a point past the list, are dropped; the others
// keep their order and corner order.
Verschmolzen verschmelzen(std::span<const vektor::V3> punkte, std::span<const Dreieck> dreiecke);

// A tube's axis line: the points a·u + b·w + t·d, with unit d along the tube
// and unit u, w = d × u across it.
struct Achslinie {
    float a = 0;
    float b = 0;
    vektor::V3 d{};
    vektor::V3 u{};
    vektor::V3 w{};
};

// Cuts the tube around `linie` out of the welded model: the triangles inside
// a cylinder of radius (largest extent × share) connected to the one
// farthest along d and nearest the axis, grown by up to six rounds of
// neighbours within 1.15 times the radius and inside the piece's axial
// range. The share is ROHR_ANTEIL as schalter::als_kommazahl reads it (NaN
// and infinities included), else 0.1624; `mitte` is the model's mean point.
// Corners of `dreiecke` past the list are dropped with their triangles.
// Error: "nur {} Dreiecke im Rohrzylinder" (fewer than 30 inside).
std::expected<Quelle, std::string> ausschneiden(std::span<const vektor::V3> punkte, std::span<const Dreieck> dreiecke,
                                                const Achslinie& linie, const vektor::V3& mitte);

// A goggle tube of the head mesh as measured around its axis.
struct Platz {
    vektor::V3 ursprung{};
    vektor::V3 achse{};  // unit
    float radius = 0;    // at least 0.3
    float versatz = 0;   // -0.5 × radius
};

// The wall points of the tube around the line through `ursprung` along
// `richtung` (any length; (0, 0, 1) when shorter than 1e-9): points within
// -0.3 R .. 2 R along it and 0.05 .. 1.6 R from it (all bounds open). The
// radius is the 90th percentile of their distances. None with fewer than 6
// wall points or a radius below 0.3. The order of `punkte` does not matter.
std::optional<Platz> platz_messen(const vektor::V3& ursprung, const vektor::V3& richtung, float radius,
                                  std::span<const vektor::V3> punkte);

// Texture coordinates around the tube axis, measured on the optic corners:
// for a point at distance rho and azimuth phi, alpha = sinn · phi + drehung
// and (u, v) = (u_innen, v_innen) + rho · skala · (cos alpha, sin alpha).
struct Abbildung {
    float u_innen = 0;
    float v_innen = 0;
    float skala = 0;
    float drehung = 0;
    float sinn = 1;  // -1 for a mirrored texture
};

struct Umbauzahlen {
    std::uint32_t rohrflaechen = 0;  // template faces kept and appended
    std::uint32_t kappen = 0;        // cap faces: the lengths of the capped loops summed
    bool operator==(const Umbauzahlen&) const = default;
};

// Places the front of the template tube `quelle` on the front of the tube
// `platz` of the working mesh, scaled to its radius (mirrored across its
// first cross axis with `spiegeln`), and appends the template's faces down to
// 2.2 radii behind the front: lens faces (flat, near the axis) in
// `material_linse` with corners borrowed from `optik` and mapped texture
// coordinates, plain faces in `material_rohr` from `umgebung`, caps on flat
// open rims, and fresh tangent frames on every new corner. Only appends:
// points, corners, one record per corner in `daten`, and faces.
// Preconditions: every index of `umgebung` and `optik` is a corner of
// `netz`, every corner names a point, `daten` holds one record per corner.
// Gives nothing, and leaves `netz` and `daten` as they were, when no mesh
// face marks the old front, the template has no positive radius or names a
// point past its list, fewer than 20 template faces are kept, or `umgebung`
// is empty when a corner must come from it.
std::optional<Umbauzahlen> umbauen(brille::Netz& netz, brille::Eckenquelle& daten, const Platz& platz,
                                   const Quelle& quelle, bool spiegeln, std::uint16_t material_rohr,
                                   std::uint16_t material_linse, std::span<const std::uint32_t> umgebung,
                                   std::span<const std::uint32_t> optik);

// ---------------------------------------------------------------------------
// Steps of Vorlage::lesen, each a pure function of its arguments.

// A triangle of the model's front half with non-zero area.
struct Frontdreieck {
    vektor::V3 normale{};  // unit
    float flaeche = 0;
    vektor::V3 schwerpunkt{};
};

// The triangles whose centroid lies at or below the middle of the model's y
// range, in order; corners must lie in `punkte`.
std::vector<Frontdreieck> frontdreiecke(std::span<const vektor::V3> punkte, std::span<const Dreieck> dreiecke);

// The direction (0, k, l)/|(k, l)|, k and l in -40..40, that the largest
// area of front triangles lies along (|n · d| < 0.12); ties and no match
// take the first in order of k, then l.
vektor::V3 achse_abstimmen(std::span<const Frontdreieck> front);

// Up to three rounds: the least-covered direction of the front triangles
// along `d` (|n · d| <= 0.2), turned to agree with `d`. With fewer than 50
// of them `d` stays.
vektor::V3 achse_verfeinern(std::span<const Frontdreieck> front, vektor::V3 d);

// A fitted front ring, or a tube axis of rings: centre in plane coordinates
// (u · p, w · p) and point count.
struct Ring {
    float x = 0;
    float y = 0;
    std::uint32_t punkte = 0;
    bool operator==(const Ring&) const = default;
};

// Rings in order grouped into axes: a ring joins the first axis less than
// 0.35 away in both coordinates, which takes its centre when it has more
// points than the axis so far; the counts add up.
std::vector<Ring> rohrachsen(std::span<const Ring> ringe);

}  // namespace rohre
