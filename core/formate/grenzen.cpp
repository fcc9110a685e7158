/*
 * Reads the bounds record in its stored order, with each corner and the sphere centre taken as
 * three floats through vek3, and fills a Grenzen only after every field has been read.
 */
#include "formate/grenzen.hpp"

#include "basis/ergebnis.hpp"

namespace grenzen {

reader::Ergebnis<vektor::V3> vek3(reader::Leser& l) {
    VERSUCH(x, l.f32());
    VERSUCH(y, l.f32());
    VERSUCH(z, l.f32());
    return vektor::V3{x, y, z};
}

reader::Ergebnis<Grenzen> lese(reader::Leser& l) {
    Grenzen g;
    VERSUCH(box_min, vek3(l));
    VERSUCH(box_max, vek3(l));
    VERSUCH(gueltig, l.u8());
    VERSUCH(mitte, vek3(l));
    VERSUCH(radius, l.f32());
    g.box_min = box_min;
    g.box_max = box_max;
    g.box_gueltig = gueltig;
    g.kugel_mitte = mitte;
    g.kugel_radius = radius;
    return g;
}

}  // namespace grenzen
