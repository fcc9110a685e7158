// The frame of one mesh rebuild: cut the mesh at its goggles, weld the
// rebuilt sections into the working mesh, measure target edge lengths, run
// the shaping stages, then weave the sections back into strips, write them
// and check that the strips give back the woven triangles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

struct SchluesselHash {
    std::size_t operator()(const brille::Punktschluessel& s) const {
        std::uint64_t h = 0;
        for (std::int32_t c : s.k) h = (h ^ static_cast<std::uint32_t>(c)) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

}  // namespace

Ergebnis<Umbau> schneiden(std::span<const std::uint8_t> daten, const upkg::Paket& paket, std::uint8_t modus) {
    auto mesh = skelett::lese_mit_namen(daten, paket.namen);
    if (!mesh) return std::unexpected(text::f("Skelett: {}", mesh.error().anzeige()));
    auto render = skelett::finde_render(daten, *mesh);
    if (!render) return std::unexpected(std::string("kein Renderteil"));
    auto abschnitte = skelett::finde_abschnitte(daten, *mesh);
    if (abschnitte.size() != mesh->materialien.size()) {
        return std::unexpected(
            text::f("nur {} von {} Abschnitten gefunden", abschnitte.size(), mesh->materialien.size()));
    }
    Umbau u;
    u.eingang = std::make_shared<const Eingang>(Eingang{std::move(*mesh), std::move(*render), std::move(abschnitte)});
    const auto k = brille_ab(paket.importe, u.mesh().materialien, u.render().vertices, u.abschnitte(), modus);
    if (!k) return std::unexpected(std::string("kein Brillenabschnitt am Schluss"));
    const auto& erster = u.abschnitte()[*k];
    u.schnitt = {*k, erster.tiefster_vertex, erster.erste_flaeche, erster.erster_index};
    const auto& vertices = u.render().vertices;
    const auto& indizes = u.render().indizes;
    const std::size_t n = vertices.size();
    // Only goggle mode 2 takes section 0 without looking at its range.
    if (u.schnitt.vertex > n) {
        return std::unexpected(text::f("Abschnitt {} beginnt bei Rendervertex {}, es gibt nur {}",
                                       material_name(paket.importe, u.mesh().materialien, erster.material),
                                       u.schnitt.vertex, n));
    }

    // Corner c stands for render vertex cut + c; render vertices whose keys
    // agree share a point, but keep their own corners (texture seams). The
    // corners and their records get room once for as many as the render
    // part can hold: the rounds stop at that limit, so they append in place.
    const std::size_t platz = std::max<std::size_t>(n, 65535) - u.schnitt.vertex;
    std::unordered_map<brille::Punktschluessel, std::uint32_t, SchluesselHash> punkt_von;
    u.netz.ecken.reserve(platz);
    u.quellen.reserve(platz);
    for (std::size_t i = u.schnitt.vertex; i < n; ++i) {
        const auto& v = vertices[i];
        const auto [it, neu] = punkt_von.try_emplace(brille::Punktschluessel::von(v.position),
                                                     static_cast<std::uint32_t>(u.netz.punkte.size()));
        if (neu) u.netz.punkte.push_back(v.position);
        u.netz.ecken.push_back({it->second, static_cast<float>(v.u) / 2048.0f, static_cast<float>(v.v) / 2048.0f});
    }
    u.quellen.assign(vertices.begin() + u.schnitt.vertex, vertices.end());

    const std::size_t zahl = indizes.size();
    for (std::size_t s = *k; s < u.abschnitte().size(); ++s) {
        const auto& a = u.abschnitte()[s];
        std::uint32_t gemacht = 0;
        for (std::size_t i = a.erster_index; i + 2 < zahl && gemacht < a.flaechenzahl; ++i) {
            const std::array<std::uint16_t, 3> f{indizes[i], indizes[i + 1], indizes[i + 2]};
            if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) continue;
            // A strip index outside the rebuilt vertices would make a corner
            // without a source record, or name no render vertex at all.
            for (std::uint16_t e : f) {
                if (e < u.schnitt.vertex || e >= n) {
                    return std::unexpected(text::f(
                        "Abschnitt {}: Bandindex {} nennt Rendervertex {} ausserhalb von {} bis {}",
                        material_name(paket.importe, u.mesh().materialien, a.material), i, e, u.schnitt.vertex,
                        n - 1));
                }
            }
            const auto ecke = [&](std::uint16_t e) { return static_cast<std::uint32_t>(e - u.schnitt.vertex); };
            const bool gerade = (i - a.erster_index) % 2 == 0;
            u.netz.dreiecke.push_back(
                {gerade ? std::array{ecke(f[0]), ecke(f[1]), ecke(f[2])} : std::array{ecke(f[0]), ecke(f[2]), ecke(f[1])},
                 a.material});
            ++gemacht;
        }
    }

    u.bericht.sections = static_cast<std::uint32_t>(u.abschnitte().size());
    u.bericht.erster_umbau = *k;
    u.bericht.dreiecke_vorher = static_cast<std::uint32_t>(u.netz.dreiecke.size());
    u.bericht.rendervertices_vorher = static_cast<std::uint32_t>(n);
    u.bericht.bandindizes_vorher = static_cast<std::uint32_t>(zahl);
    u.bericht.bytes_vorher = static_cast<std::uint32_t>(daten.size());
    return u;
}

namespace {

// Total order for lengths: NaN last, so the sort stays within its range.
bool kuerzer(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// Calls f(a, b) for every triangle edge between two different points, in
// triangle order and within a triangle (p0, p1), (p1, p2), (p2, p0).
template <class F>
void jede_kante(const brille::Netz& netz, F&& f) {
    for (const auto& d : netz.dreiecke) {
        const std::array<std::uint32_t, 3> p{netz.ecken[d.ecken[0]].punkt, netz.ecken[d.ecken[1]].punkt,
                                             netz.ecken[d.ecken[2]].punkt};
        for (int k = 0; k < 3; ++k) {
            if (p[k] != p[(k + 1) % 3]) f(p[k], p[(k + 1) % 3]);
        }
    }
}

}  // namespace

brille::Kantenmass kantenmass(const brille::Netz& netz) {
    const std::size_t n = netz.punkte.size();
    // Lengths per point as count, prefix sum, fill.
    std::vector<std::uint32_t> anfang(n + 1, 0);
    jede_kante(netz, [&](std::uint32_t a, std::uint32_t b) {
        ++anfang[a + 1];
        ++anfang[b + 1];
    });
    for (std::size_t i = 0; i < n; ++i) anfang[i + 1] += anfang[i];
    std::vector<float> laengen(anfang[n]);
    std::vector<std::uint32_t> frei(anfang.begin(), anfang.end() - 1);
    jede_kante(netz, [&](std::uint32_t a, std::uint32_t b) {
        const float l = vektor::laenge(vektor::minus(netz.punkte[b], netz.punkte[a]));
        laengen[frei[a]++] = l;
        laengen[frei[b]++] = l;
    });

    brille::Kantenmass mass(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const auto von = laengen.begin() + anfang[i], bis = laengen.begin() + anfang[i + 1];
        if (von == bis) continue;
        std::sort(von, bis, kuerzer);
        // The upper median for an even count.
        mass[i] = *(von + (bis - von) / 2);
    }

    std::vector<float> summe(n);
    std::vector<std::uint32_t> nachbarn(n);
    for (int durchgang = 0; durchgang < 2; ++durchgang) {
        const brille::Kantenmass alt = mass;
        std::fill(summe.begin(), summe.end(), 0.0f);
        std::fill(nachbarn.begin(), nachbarn.end(), 0u);
        // An edge of two triangles counts twice.
        jede_kante(netz, [&](std::uint32_t a, std::uint32_t b) {
            summe[a] += alt[b];
            summe[b] += alt[a];
            ++nachbarn[a];
            ++nachbarn[b];
        });
        for (std::size_t i = 0; i < n; ++i) {
            if (nachbarn[i] > 0) mass[i] = 0.5f * alt[i] + (0.5f * summe[i]) / static_cast<float>(nachbarn[i]);
        }
    }
    return mass;
}

namespace {

// Decodes the strip of one section as the game draws it.
void entschluesseln(std::span<const std::uint16_t> liste, std::uint32_t erster, std::uint32_t primitive,
                    std::vector<Dreieck16>& aus) {
    const std::uint64_t ende = std::min<std::uint64_t>(static_cast<std::uint64_t>(erster) + primitive + 2, liste.size());
    for (std::uint64_t i = erster; i + 2 < ende; ++i) {
        const std::uint16_t a = liste[i], b = liste[i + 1], c = liste[i + 2];
        if (a == b || b == c || a == c) continue;
        aus.push_back((i - erster) % 2 == 0 ? Dreieck16{a, b, c} : Dreieck16{a, c, b});
    }
}

}  // namespace

Ergebnis<std::vector<std::uint8_t>> zurueckschreiben(std::span<const std::uint8_t> daten, const upkg::Paket& paket,
                                                     Umbau& u, float figur) {
    const auto& netz = u.netz;
    const std::uint32_t schnitt = u.schnitt.vertex;
    if (u.quellen.size() != netz.ecken.size()) {
        return std::unexpected(
            text::f("{} Ecken, aber {} Quellvertices im Arbeitsnetz", netz.ecken.size(), u.quellen.size()));
    }
    const std::uint64_t gesamt = static_cast<std::uint64_t>(schnitt) + netz.ecken.size();
    if (gesamt > 65535) return std::unexpected(text::f("{} Rendervertices sprengen den u16-Index", gesamt));

    std::vector<skelett::RenderVertex> vertices(u.render().vertices.begin(), u.render().vertices.begin() + schnitt);
    vertices.reserve(gesamt);
    for (std::size_t c = 0; c < netz.ecken.size(); ++c) {
        const auto& e = netz.ecken[c];
        if (e.punkt >= netz.punkte.size()) {
            return std::unexpected(text::f("Ecke {} nennt Punkt {} von {}", c, e.punkt, netz.punkte.size()));
        }
        skelett::RenderVertex v = u.quellen[c];
        v.position = netz.punkte[e.punkt];
        // Saturating: 0..65535, NaN as 0.
        v.u = zahl::gerundet<std::uint16_t>(e.u * 2048.0f);
        v.v = zahl::gerundet<std::uint16_t>(e.v * 2048.0f);
        vertices.push_back(v);
    }

    std::vector<std::uint16_t> indizes(
        u.render().indizes.begin(),
        u.render().indizes.begin() + std::min<std::size_t>(u.schnitt.index, u.render().indizes.size()));
    std::vector<skelett::Abschnitt> neu;
    std::vector<Dreieck16> gewoben;
    std::vector<Dreieck16> dreiecke;
    std::uint32_t erste_flaeche = u.schnitt.flaeche;
    for (std::size_t s = u.schnitt.abschnitt; s < u.abschnitte().size(); ++s) {
        skelett::Abschnitt a = u.abschnitte()[s];
        dreiecke.clear();
        std::uint16_t tief = 0xFFFF, hoch = 0;
        for (std::size_t t = 0; t < netz.dreiecke.size(); ++t) {
            const auto& d = netz.dreiecke[t];
            if (d.material != a.material) continue;
            Dreieck16 f{};
            for (int k = 0; k < 3; ++k) {
                if (d.ecken[k] >= netz.ecken.size()) {
                    return std::unexpected(text::f("Dreieck {} nennt Ecke {} von {}", t, d.ecken[k], netz.ecken.size()));
                }
                f[k] = static_cast<std::uint16_t>(d.ecken[k] + schnitt);
                tief = std::min(tief, f[k]);
                hoch = std::max(hoch, f[k]);
            }
            dreiecke.push_back(f);
        }
        if (dreiecke.empty()) {
            return std::unexpected(
                text::f("Abschnitt {} bleibt leer", material_name(paket.importe, u.mesh().materialien, a.material)));
        }
        const auto start = static_cast<std::uint32_t>(indizes.size());
        const auto band = webe_band(indizes, start, dreiecke);
        gewoben.insert(gewoben.end(), band.begin(), band.end());
        a.erster_index = start;
        a.tiefster_vertex = tief;
        a.hoechster_vertex = hoch;
        a.vertexzahl = static_cast<std::uint32_t>(hoch - tief + 1);
        a.erste_flaeche = erste_flaeche;
        a.flaechenzahl = static_cast<std::uint32_t>(dreiecke.size());
        a.bandlaenge = static_cast<std::uint32_t>(indizes.size() - start - 2);
        erste_flaeche += a.flaechenzahl;
        neu.push_back(a);
    }
    if (indizes.size() > 65535) {
        return std::unexpected(
            text::f("Band mit {} Indizes sprengt den u16-Index (weniger Runden waehlen)", indizes.size()));
    }

    std::vector<Dreieck16> gelesen;
    gelesen.reserve(gewoben.size());
    bool band_passt = true;
    for (const auto& a : neu) {
        band_passt = band_passt && static_cast<std::uint64_t>(a.erster_index) + a.bandlaenge + 2 <= indizes.size();
        entschluesseln(indizes, a.erster_index, a.bandlaenge, gelesen);
    }
    band_passt = band_passt && gelesen == gewoben;

    auto geschrieben = skelett::schreibe_render(daten, u.render(), vertices, indizes);
    if (!geschrieben) {
        return std::unexpected(std::string("Renderteil liegt nicht in den Objektdaten und ist nicht zu ersetzen"));
    }
    std::vector<std::uint8_t> aus = std::move(*geschrieben);
    for (const auto& a : neu) a.setze(aus);

    // The reader finds the render part by the raw point of the first wedge,
    // which must sit where render vertex 0 now is: after the figure, and
    // whenever a stage moved vertex 0.
    const bool bewegt = !vertices.empty() && std::memcmp(vertices.front().position.data(), u.render().vertices.front().position.data(),
                                    sizeof(vektor::V3)) != 0;
    if ((figur > 0 || bewegt) && schnitt == 0 && !vertices.empty() && !u.mesh().wedges.empty()) {
        skelett::setze_rohpunkt(aus, u.mesh(), u.mesh().wedges[0].punkt, vertices.front().position);
    }

    auto& b = u.bericht;
    b.dreiecke_nachher = static_cast<std::uint32_t>(netz.dreiecke.size());
    b.rendervertices_nachher = static_cast<std::uint32_t>(vertices.size());
    b.bandindizes_nachher = static_cast<std::uint32_t>(indizes.size());
    b.bytes_nachher = static_cast<std::uint32_t>(aus.size());
    b.bandpruefung = band_passt;
    if (!band_passt) {
        return std::unexpected(std::string("Bandprobe fehlgeschlagen: das Band gibt andere Dreiecke zurueck"));
    }
    return aus;
}

Ergebnis<Vorstufe> vorstufe(std::span<const std::uint8_t> daten, const upkg::Paket& paket, std::uint32_t runden,
                            std::uint8_t modus) {
    VERSUCH(u, schneiden(daten, paket, modus));
    u.mass = kantenmass(u.netz);
    Vorstufe v{std::move(u), {}, {}, modus};
    v.optik = optiken_vermessen(v.umbau, paket);
    PRUEFE(gleichmaessig_verfeinern(v.umbau, v.optik, runden));
    v.haut_vorher = haut_vorher(v.umbau, paket);
    return v;
}

namespace {

// One budget's own copy of the state before the budget, made by the types'
// own copy, so every field comes along. The lists the rounds under the
// budget append to get the room the uniform rounds grew them to first: a
// copy into a list that holds it keeps the list's storage, while a plain copy
// is exactly full, and its first round would move every point, corner and
// corner record to a larger list, which a fresh rebuild never does.
Vorstufe kopie(const Vorstufe& v) {
    Vorstufe k;
    k.umbau.netz.punkte.reserve(v.umbau.netz.punkte.capacity());
    k.umbau.netz.ecken.reserve(v.umbau.netz.ecken.capacity());
    k.umbau.quellen.reserve(v.umbau.quellen.capacity());
    k.umbau.mass.reserve(v.umbau.mass.capacity());
    k = v;
    return k;
}

Ergebnis<std::pair<std::vector<std::uint8_t>, Bericht>> zu_ende_bauen(Vorstufe v, std::span<const std::uint8_t> daten,
                                                                     const upkg::Paket& paket, std::uint32_t budget,
                                                                     Relief* relief, float figur,
                                                                     const rohre::Vorlage* vorlage) {
    auto& u = v.umbau;
    auto& optik = v.optik;
    PRUEFE(am_budget_verfeinern(u, optik, v.modus, budget));
    optiknormalen_setzen(u, optik);
    figur_geben(u, optik, figur);
    // Then relief, layer separation and its guard, tube template and edge
    // bevel, each followed by its probes.
    std::vector<vektor::V3> optikmitten;
    for (const auto& o : optik.optiken) optikmitten.push_back(o.mitte);
    relief_heben(u, paket, relief);
    proben(u, optik, "nach Relief");
    schichten_trennen(u, paket, v.haut_vorher, optikmitten, [&](std::uint32_t punkt, const vektor::V3& ort) {
        return optiktest::punkt_auf_optik(punkt, ort, optik.rohre, optik.kuppeln, optik.fasen);
    });
    proben(u, optik, "nach Schichten");
    trennschutz(u, daten);
    proben(u, optik, "nach Trennschutz");
    rohre_umbauen(u, paket, optik.optiken, vorlage);
    proben(u, optik, "vor dem Schreiben");
    PRUEFE(kanten_fasen(u, paket, optikmitten));
    VERSUCH(neu, zurueckschreiben(daten, paket, u, figur));
    return std::pair{std::move(neu), std::move(u.bericht)};
}

}  // namespace

Ergebnis<std::pair<std::vector<std::uint8_t>, Bericht>> fertig_bauen(const Vorstufe& v,
                                                                    std::span<const std::uint8_t> daten,
                                                                    const upkg::Paket& paket, std::uint32_t budget,
                                                                    Relief* relief, float figur,
                                                                    const rohre::Vorlage* vorlage) {
    return zu_ende_bauen(kopie(v), daten, paket, budget, relief, figur, vorlage);
}

Ergebnis<std::pair<std::vector<std::uint8_t>, Bericht>> baue(std::span<const std::uint8_t> daten,
                                                            const upkg::Paket& paket, std::uint32_t runden,
                                                            std::uint8_t modus, std::uint32_t budget,
                                                            Relief* relief, float figur,
                                                            const rohre::Vorlage* vorlage) {
    VERSUCH(v, vorstufe(daten, paket, runden, modus));
    return zu_ende_bauen(std::move(v), daten, paket, budget, relief, figur, vorlage);
}

}  // namespace samkopf
