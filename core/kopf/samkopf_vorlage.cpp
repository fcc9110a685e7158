// Finishing of the goggle parts: every measured tube rebuilt from the
// goggle-tube template when there is one; then the hard edges of the rigid
// parts get a narrow bevel, kept off the head itself, hair, eyes, lenses and
// the optics.
#include <algorithm>
#include <cmath>
#include <map>

#include "basis/schalter.hpp"
#include "basis/text.hpp"
#include "geometrie/kantenfase.hpp"
#include "geometrie/rohre.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

using vektor::V3;

// Union-find with path halving.
std::uint32_t wurzel(std::vector<std::uint32_t>& eltern, std::uint32_t p) {
    // Path halving: each step points the node at its grandparent, so later lookups along the same
    // chain walk about half as far.
    while (eltern[p] != p) {
        eltern[p] = eltern[eltern[p]];
        p = eltern[p];
    }
    return p;
}

}  // namespace

std::optional<std::size_t> seitenrohr(std::span<const Optik> optiken) {
    std::optional<std::size_t> wahl;
    for (std::size_t i = 0; i < optiken.size(); ++i) {
        const auto& o = optiken[i];
        // The negated test also skips an optic whose x is NaN; if no optic passes, the result is
        // nullopt.
        if (!(std::fabs(o.mitte[0]) < 1.5f)) continue;
        // On equal height the later optic.
        if (!wahl || o.mitte[2] >= optiken[*wahl].mitte[2]) wahl = i;
    }
    return wahl;
}

// Returns the number of tube faces plus caps rebuilt and stores the same count in the report;
// returns zero without a template or with fewer than two optics.
std::uint32_t rohre_umbauen(Umbau& u, const upkg::Paket& paket, std::span<const Optik> optiken,
                            const rohre::Vorlage* vorlage) {
    auto& netz = u.netz;
    // Reset first so that an early return still leaves zero in the report.
    u.bericht.rohre = 0;
    if (!vorlage || optiken.size() < 2) return 0;

    // Corners of rigid triangles: lenses (glow) and tube walls, each with the
    // material of the last rigid triangle that uses it.
    const auto& materialien = u.mesh().materialien;
    // Material per corner index; corners of non-rigid triangles keep 0.
    std::vector<std::uint16_t> material(netz.ecken.size(), 0);
    std::vector<std::uint32_t> wand, linse;
    for (const auto& d : netz.dreiecke) {
        const std::string name = text::klein(material_name(paket.importe, materialien, d.material));
        if (!ist_starr(name)) continue;
        // Lens corners are those of rigid triangles whose name contains "glow". A corner shared by
        // a lens and a wall triangle lands in both lists.
        const bool glas = name.find("glow") != std::string::npos;
        for (const auto e : d.ecken) {
            material[e] = d.material;
            (glas ? linse : wand).push_back(e);
        }
    }
    // Each corner was pushed once per triangle using it; sorting and unique leave each corner
    // once.
    for (auto* liste : {&wand, &linse}) {
        std::sort(liste->begin(), liste->end());
        liste->erase(std::unique(liste->begin(), liste->end()), liste->end());
    }

    std::vector<std::optional<rohre::Platz>> plaetze;
    {
        // Places are measured against wall points only. An optic whose measurement fails is
        // skipped in the loop below.
        const auto punkte = netz.eckpunkte(wand);
        for (const auto& o : optiken) plaetze.push_back(rohre::platz_messen(o.mitte, o.achse, o.groesse, punkte));
    }
    const auto seite = seitenrohr(optiken);

    // The corners within `weite` of the centre, and the material most of
    // them hold (the lowest of equals).
    const auto nahe = [&](std::span<const std::uint32_t> ecken, const V3& mitte, float weite) {
        std::vector<std::uint32_t> aus;
        for (const auto e : ecken) {
            const V3 v = vektor::minus(netz.punkte[netz.ecken[e].punkt], mitte);
            if (vektor::punkt(v, v) < weite * weite) aus.push_back(e);
        }
        return aus;
    };
    // std::map iterates in ascending key order and only a strictly larger count replaces the
    // leader, so the lowest material wins ties; empty input gives 0.
    const auto meiste = [&](std::span<const std::uint32_t> ecken) {
        std::map<std::uint16_t, std::uint32_t> zahl;
        for (const auto e : ecken) ++zahl[material[e]];
        std::uint16_t beste = 0;
        std::uint32_t hoechste = 0;
        for (const auto& [m, z] : zahl) {
            if (z > hoechste) {
                beste = m;
                hoechste = z;
            }
        }
        return beste;
    };

    std::uint32_t zaehler = 0;
    for (std::size_t i = 0; i < optiken.size(); ++i) {
        if (!plaetze[i]) continue;
        const auto& o = optiken[i];
        // An empty side choice compares unequal to every index, so then every optic uses the main
        // tube.
        const bool ist_seite = seite == i;
        const rohre::Quelle& teil = ist_seite ? vorlage->seitenrohr : vorlage->hauptrohr;
        // Only main tubes on the negative-x side are mirrored; the side tube never is.
        const bool spiegeln = !ist_seite && o.mitte[0] < 0.0f;
        const float r = plaetze[i]->radius;
        // Example: radius 2 takes wall corners within 8 units as the tube and, below, lens corners
        // within 6.
        const auto rohr = nahe(wand, o.mitte, 4.0f * r);
        if (rohr.size() < 6) continue;
        const std::uint16_t rohrmaterial = meiste(rohr);
        const auto glas = nahe(linse, o.mitte, 3.0f * r);
        // With no lens corners nearby, the glass takes the tube material.
        const std::uint16_t glasmaterial = glas.empty() ? rohrmaterial : meiste(glas);
        if (const auto zahlen = rohre::umbauen(netz, u.quellen, *plaetze[i], teil, spiegeln, rohrmaterial,
                                               glasmaterial, rohr, glas)) {
            // Only optics whose rebuild returned counts add to the total.
            zaehler += zahlen->rohrflaechen + zahlen->kappen;
        }
    }
    u.bericht.rohre = zaehler;
    return zaehler;
}

// Returns one flag per triangle, 1 where the edge bevel may act.
std::vector<std::uint8_t> fasenwahl(const Umbau& u, const upkg::Paket& paket, std::span<const V3> optikmitten) {
    const auto& netz = u.netz;
    const auto n = static_cast<std::uint32_t>(netz.punkte.size());
    std::vector<std::uint32_t> eltern(n);
    // Union-find runs over points, not corners, so corners sharing a point join the same piece.
    for (std::uint32_t i = 0; i < n; ++i) eltern[i] = i;
    const auto punkt = [&](const brille::Dreieck& d, int k) { return netz.ecken[d.ecken[k]].punkt; };
    for (const auto& d : netz.dreiecke) {
        // Joining edges 0-1 and 1-2 is enough to connect all three points.
        for (int k = 0; k < 2; ++k) {
            const std::uint32_t a = wurzel(eltern, punkt(d, k)), b = wurzel(eltern, punkt(d, k + 1));
            if (a != b) eltern[a] = b;
        }
    }
    // The piece with the most triangles is the head itself; the first of
    // equals.
    std::vector<std::uint32_t> stueck(netz.dreiecke.size());
    std::vector<std::uint32_t> zahl(n, 0);
    for (std::size_t t = 0; t < netz.dreiecke.size(); ++t) {
        stueck[t] = wurzel(eltern, punkt(netz.dreiecke[t], 0));
        ++zahl[stueck[t]];
    }
    // max_element returns the first largest count, and its index is a root point.
    const auto groesstes = std::max_element(zahl.begin(), zahl.end()) - zahl.begin();

    // Per material: whether its name keeps it unbevelled.
    std::vector<std::int8_t> geschont(u.mesh().materialien.size() + 1, -1);
    const auto schonen = [&](std::uint16_t m) {
        const std::size_t i = std::min<std::size_t>(m, u.mesh().materialien.size());
        if (geschont[i] < 0) {
            const std::string klein = text::klein(material_name(paket.importe, u.mesh().materialien, m));
            // Substring matches on the lowercase name, so "eyelid" counts as spared through "eye".
            constexpr std::string_view kWoerter[] = {"hair", "eye", "glow", "visage"};
            geschont[i] = std::any_of(std::begin(kWoerter), std::end(kWoerter),
                                      [&](std::string_view w) { return klein.find(w) != std::string::npos; });
        }
        return geschont[i] == 1;
    };

    std::vector<std::uint8_t> wahl(netz.dreiecke.size(), 0);
    for (std::size_t t = 0; t < netz.dreiecke.size(); ++t) {
        const auto& d = netz.dreiecke[t];
        // The head piece and spared materials stay unbevelled.
        if (stueck[t] == static_cast<std::uint32_t>(groesstes) || schonen(d.material)) continue;
        V3 mitte = vektor::plus(vektor::plus(netz.punkte[punkt(d, 0)], netz.punkte[punkt(d, 1)]), netz.punkte[punkt(d, 2)]);
        mitte = vektor::durch(mitte, 3.0f);
        const bool nahe = std::any_of(optikmitten.begin(), optikmitten.end(), [&](const V3& c) {
            const V3 v = vektor::minus(mitte, c);
            // 36 is 6 squared: a triangle whose centroid lies within 6 units of any optic centre
            // is not bevelled.
            return vektor::punkt(v, v) < 36.0f;
        });
        wahl[t] = !nahe;
    }
    return wahl;
}

Ergebnis<void> kanten_fasen(Umbau& u, const upkg::Paket& paket, std::span<const V3> optikmitten) {
    const float breite = schalter::kommazahl("FASENBREITE", 0.16f);
    const float knick = schalter::kommazahl("FASENKNICK", 38.0f);
    // A zero, negative or NaN width switches the bevel off without adding a report line.
    if (!(breite > 0.0f)) return {};
    const auto wahl = fasenwahl(u, paket, optikmitten);
    // The material argument is ignored; face indices beyond the selection are rejected.
    const brille::Flaechenfilter filter = [&wahl](std::uint32_t flaeche, std::uint16_t) {
        return flaeche < wahl.size() && wahl[flaeche] == 1;
    };
    const auto b = kantenfase::fasen(u.netz, u.quellen, filter, breite, knick, 150.0f);
    auto zeile = text::f(
        "Fasen: {} Gruppen, {} Fasenkanten, {} Falten, {} Materialgrenzen, {} eingerueckt, {} festgehalten, {} "
        "Baender, {} Faecher, {} neue Dreiecke, {} entartet, offene Kanten {} -> {} (aufgerissen {})",
        b.gruppen, b.fasenkanten, b.falten, b.materialgrenzen, b.eingerueckt, b.festgehalten, b.baender, b.faecher,
        b.neue_dreiecke, b.entartet, b.offen_vorher, b.offen_nachher, b.aufgerissen);
    // The line is added before the check, so it stays in the report on failure too.
    u.bericht.zeilen.push_back(zeile);
    // Any torn edge turns the whole step into an error carrying the report line.
    if (b.aufgerissen > 0) return std::unexpected("Fase misslungen -- " + zeile);
    return {};
}

}  // namespace samkopf
