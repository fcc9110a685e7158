// The indexed working mesh of the head rebuild, which the bevel and tube code
// of the geometry toolkit edits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "basis/vektor.hpp"
#include "basis/zahl.hpp"
#include "formate/skelett.hpp"

namespace brille {

struct Ecke {
    std::uint32_t punkt = 0;  // index into Netz::punkte
    float u = 0;
    float v = 0;
    bool operator==(const Ecke&) const = default;
};

struct Dreieck {
    std::array<std::uint32_t, 3> ecken{};  // indices into Netz::ecken
    std::uint16_t material = 0;            // material index of the source section
    bool operator==(const Dreieck&) const = default;
};

// The target edge length at each point, one value per point.
using Kantenmass = std::vector<float>;

// Where the rebuild cuts a mesh: its first rebuilt section and, of that
// section, the lowest render vertex, the first face and the first strip index.
struct Schnitt {
    std::uint32_t abschnitt = 0;
    std::uint32_t vertex = 0;
    std::uint32_t flaeche = 0;
    std::uint32_t index = 0;
    bool operator==(const Schnitt&) const = default;
};

// The weld key of a position: each coordinate on a 1/512 grid, rounded half
// away from zero, saturated, NaN as 0. Render vertices with equal keys share
// a point; positions either side of a rounding boundary stay apart however
// close they are.
struct Punktschluessel {
    std::array<std::int32_t, 3> k{};

    static Punktschluessel von(const vektor::V3& p) {
        return {{zahl::gerundet<std::int32_t>(p[0] * 512.0f), zahl::gerundet<std::int32_t>(p[1] * 512.0f),
                 zahl::gerundet<std::int32_t>(p[2] * 512.0f)}};
    }
    bool operator==(const Punktschluessel&) const = default;
};

// Every corner's point and every triangle's corners index their lists.
struct Netz {
    std::vector<vektor::V3> punkte;
    std::vector<Ecke> ecken;
    std::vector<Dreieck> dreiecke;

    // The positions of the points that the given corners name, in the
    // corners' order. Every index must lie in its list (the caller's
    // contract, not checked).
    std::vector<vektor::V3> eckpunkte(std::span<const std::uint32_t> welche) const;

    bool operator==(const Netz&) const = default;
};

// The render vertex each corner came from, one record per corner in corner
// order: whoever appends a corner appends its record. At write time a record
// gives the corner's packed frame, bones and weights; its position and
// texture coordinates are taken from the corner instead.
using Eckenquelle = std::vector<skelett::RenderVertex>;

// Whether a face may be changed (bevelled), asked with the face's index into
// Netz::dreiecke and its material index. It only reads what it was built
// over.
using Flaechenfilter = std::function<bool(std::uint32_t flaeche, std::uint16_t material)>;

// ---- Zone refinement ----

// A refined mesh and where each of its corners came from: (i, i) for a corner
// i kept from the input, else the two input corners of the triangle edge the
// corner was made on, in that edge's direction in the triangle that made it.
struct Verfeinerung {
    Netz netz;
    std::vector<std::array<std::uint32_t, 2>> eltern;
};

// The (u, v) of a corner made between two corners, given their points and
// their (u, v).
using UvMitte = std::function<std::array<float, 2>(std::uint32_t punkt_a, std::uint32_t punkt_b,
                                                    std::array<float, 2> uv_a, std::array<float, 2> uv_b)>;

// The plain mean of the two (u, v), which the head rebuild passes.
std::array<float, 2> uv_mittel(std::uint32_t, std::uint32_t, std::array<float, 2> uv_a, std::array<float, 2> uv_b);

// The unit normal (p1 - p0) x (p2 - p0) of a triangle; the raw cross product
// when it is shorter than 1e-12.
vektor::V3 flaechennormale(const vektor::V3& p0, const vektor::V3& p1, const vektor::V3& p2);

// Splits every edge that touches the zone (every edge without a zone; a zone
// byte of 1 marks a triangle, triangles past the list are outside) and each
// triangle along its split edges into two, three or four, so the zone's
// border gets no T-junction. An edge whose triangles are all in the zone, two
// of them, meeting flatter than `knick_grad` degrees is smooth: its new point
// bulges toward the surface the point normals describe (one per point; a
// missing one or one shorter than 0.5 falls back to the neighbouring points),
// by at most a sixth of the edge. Any other edge is split at its midpoint.
// Old points and corners keep their indices; new points are numbered by their
// edge's first appearance (triangles in order, edges c0-c1, c1-c2, c2-c0),
// new corners in triangle order. Corners sharing an edge share its new
// corner; a texture seam gets one new point and a corner per side. Every
// index must lie in its list (the caller's contract, not checked). The
// points and corners of `netz` move on into the answer: a caller that
// hands its mesh over with std::move copies none of them.
Verfeinerung verfeinere_zone_mit_normalen(Netz netz, float knick_grad, const UvMitte& uv_mitte,
                                         std::optional<std::span<const std::uint8_t>> zone,
                                         std::span<const vektor::V3> normalen);

// ---- Optic shapes: goggle tubes, lens domes and front bevels ----
//
// Along an axis through o with unit direction a, a point p has the axial
// coordinate t = (p - o)·a, the radial vector (p - o) - t·a and the radial
// distance, that vector's length. Shapes keep their axis unit except
// Rohr::achse, which is kept as measured; every query makes it unit first.

// a / |a|, or a unchanged when shorter than 1e-12.
vektor::V3 einheit(const vektor::V3& a);

struct Axial {
    float t = 0;
    vektor::V3 radial{};
    float r = 0;  // |radial|
};
// p seen from the axis through `ursprung` along the unit `achse`.
Axial axial(const vektor::V3& ursprung, const vektor::V3& achse, const vektor::V3& p);

// The frame perpendicular to a unit axis, for angles around it: u = a x h
// (made unit) with h = +z, or +x when the axis is within 26 degrees of z;
// v = a x u.
struct Achsenrahmen {
    vektor::V3 u{};
    vektor::V3 v{};

    static Achsenrahmen von(const vektor::V3& achse);
    // atan2(radial·v, radial·u) in -pi .. pi.
    float winkel(const vektor::V3& radial) const;
};

// Glow materials (the lenses) by material index: a lower-cased material
// name holding "glow". Indices beyond the table are no glow.
struct Leuchttest {
    std::vector<std::uint8_t> leuchtet;  // one flag per material index

    bool operator()(std::uint16_t material) const { return material < leuchtet.size() && leuchtet[material] != 0; }
};

// One fitted ring of a tube wall.
struct Rohrband {
    float t = 0;       // mean t of the points fitted
    float radius = 0;  // fitted circle
    std::uint32_t punkte = 0;
    float versatz = 0;   // distance of the circle's centre from the axis
    float streuung = 0;  // rms of (distance from the centre - radius)
    // Round and centred: versatz <= 0.12 radius, streuung <= 0.06 radius,
    // and 0.4 <= radius / optic size <= 2.2.
    bool gut = false;
};

// A goggle tube: the radius along the axis through the optic centre.
struct Rohr {
    std::vector<std::array<float, 2>> profil;  // (t, radius), ascending t
    vektor::V3 ursprung{};
    vektor::V3 achse{};
    float t_von = 0;         // first profile t - 0.04
    float t_bis = 0;         // last profile t + 0.04
    float toleranz = 0.15f;  // how far off the radius (relative) a wall point may lie

    // The profile radius at t, linear between entries and held beyond its
    // ends; 0 for an empty profile.
    float radius_bei(float t) const;
};

// The lens dome of an optic: a spherical cap over the base circle of radius
// basis_r at t = basis_t, bulging toward -achse by hoehe.
struct Kuppel {
    std::vector<std::array<float, 2>> winkelprofil;  // (angle, radius) of the lens rim, ascending angle
    vektor::V3 ursprung{};
    vektor::V3 achse{};  // unit
    float basis_t = 0;
    float basis_r = 0;
    float hoehe = 0;

    // (h² + K²) / 2h, the largest float when h < 1e-5 (flat).
    float kugelradius() const;
    // The cap's t at radial distance r <= basis_r: basis_t - hoehe on the
    // axis, basis_t on the rim.
    float kappe_t(float r) const;
    // Unit vector from p toward the sphere's centre (into the tube).
    vektor::V3 normale(const vektor::V3& p) const;
};

// The front bevel of a tube: a cone between the tube's front circle (aussen)
// and the dome's base circle (innen).
struct Fase {
    vektor::V3 ursprung{};
    vektor::V3 achse{};  // unit
    float r_aussen = 0;
    float t_aussen = 0;
    float r_innen = 0;
    float t_innen = 0;

    // The cone's t at radius x, clamped to the ring; t_aussen when both
    // radii agree within 1e-6.
    float t_bei(float x) const;
    // Whether a point (seen from this axis) lies in the ring's band: between
    // the two radii widened by 1.5 % and within the two t widened by
    // 0.3 |t_aussen - t_innen| + 0.03. NaN lies nowhere.
    bool im_band(const Axial& x) const;
};

struct Kreis {
    std::array<float, 2> mitte{};
    float radius = 0;
};
// Least-squares circle through 2-D points (x² + y² = A x + B y + C, the
// normal equations solved by Cramer's rule in double precision). None for
// fewer than 3 points, collinear points (|determinant| < 1e-12) or no real
// circle.
std::optional<Kreis> kasa(std::span<const std::array<float, 2>> punkte);

// Circles fitted to the wall candidates (byte other than 0; points beyond the
// list are none) around the axis, one per 0.08-long slice of t within
// -2 .. 8 optic sizes and 0.35 .. 2.2 sizes off the axis; slices of fewer
// than 5 points near their median radius give none. Ascending slice.
// `achse` is made unit in place.
std::vector<Rohrband> rohr_baender(std::span<const vektor::V3> punkte, std::span<const std::uint8_t> kandidaten,
                                   const vektor::V3& ursprung, vektor::V3& achse, float groesse);
// The tube round the optic: the good bands near the widest good band within
// 1.5 sizes of the optic centre (equal radii: the later t); none without.
std::optional<Rohr> rohr_messen(std::span<const vektor::V3> punkte, std::span<const std::uint8_t> kandidaten,
                                const vektor::V3& ursprung, const vektor::V3& achse, float groesse);
// One byte per point: 1 on the tube's wall (within its t range and its
// tolerance of the profile radius).
std::vector<std::uint8_t> rohr_wandpunkte(std::span<const vektor::V3> punkte, const Rohr& rohr);
// The wall normal at p, pointing to the axis; none off the wall or at the
// axis.
std::optional<vektor::V3> rohr_normale(const Rohr& rohr, const vektor::V3& p);
// The lens dome of the optic at `ursprung`: its rim from the glow points
// near the axis ring by ring outward, its height `faktor` · 0.18 of the base
// radius, held within what the lens and the rim around it allow. None for a
// lens of fewer than 5 rim points or a base radius below 0.2.
std::optional<Kuppel> kuppel_messen(const Netz& netz, const vektor::V3& ursprung, const vektor::V3& achse,
                                    const Leuchttest& leuchten, float faktor);
// The front bevel of a tube: from its first profile circle (r0, t0) in to the
// base circle of the first dome whose origin lies closer than 0.5 to the
// tube's. None without such a dome, or when the ring is narrower than 0.05,
// wider than 0.45 r0, or leans more than 1.4 ring widths along the axis.
std::optional<Fase> fase_messen(const Rohr& rohr, std::span<const Kuppel> kuppeln);

// ---- Optic shaping: the points forced onto the measured shapes ----
//
// Each moves points of the working mesh in place, never adds or removes
// any, and answers how many points it wrote.

// Makes the lens outline circular: every lens point (on a glow triangle
// whose points all lie within 1.6 base radii of the axis and 1.2 of the base
// plane) scaled around the axis by basis_r over the rim radius at its angle.
// Points whose angle is not finite stay where they are.
std::uint32_t linse_rund_ziehen(Netz& netz, const Kuppel& kuppel, const Leuchttest& leuchten);

// Carries a tube's wall flags through a refinement of `netz` (`eltern` as it
// answered): one byte per point of the refined mesh, the old points keeping
// theirs, a new point 1 only when made on an edge between two different
// wall points. A parent or point outside its list gives no flag.
void wand_vererben(std::vector<std::uint8_t>& wand, const Netz& netz,
                   std::span<const std::array<std::uint32_t, 2>> eltern);

// Puts the wall points (byte 1; points past the list are none) within the
// tube's t range onto the profile radius there, keeping t and angle: only
// those off it by 1e-5 or more and by no more than the tube's tolerance.
std::uint32_t auf_rohr_schnappen(std::span<vektor::V3> punkte, const Rohr& rohr, std::span<const std::uint8_t> wand);

// Puts the lens points (as linse_rund_ziehen takes them) out to 1.02 base
// radii onto the cap, those beyond 0.86 base radii onto its rim circle;
// moves of less than 1e-6 are not made.
std::uint32_t auf_kuppel_schnappen(Netz& netz, const Kuppel& kuppel, const Leuchttest& leuchten);

// Puts the points in the bevel's band (Fase::im_band) onto the cone: within 2 % of a circle's radius onto that circle, else at their
// own radius onto the cone's t. Points whose byte in `ausnahme` is not 0
// stay (points past the list do not); moves of less than 1e-6 are not made.
std::uint32_t auf_fase_schnappen(std::span<vektor::V3> punkte, const Fase& fase, std::span<const std::uint8_t> ausnahme);

// Makes the cross-sections round the axis circular: the points with mask
// byte 1 between t_von and t_bis and 0.001 to r_max off the axis, grouped by
// slices `scheibe` long (from t_von) and, within a slice, by radii that
// follow each other within `luecke`. Every group of at least 5 goes to its
// median radius (the upper one for an even count), each point keeping its t
// and angle; points within 1e-4 of it stay. Five or fewer points in all
// move nothing.
std::uint32_t runde_querschnitte(std::span<vektor::V3> punkte, const vektor::V3& ursprung, const vektor::V3& achse,
                                 float r_max, float t_von, float t_bis, float scheibe, float luecke,
                                 std::span<const std::uint8_t> maske);

}  // namespace brille
