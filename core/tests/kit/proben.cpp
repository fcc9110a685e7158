#include "kit/proben.hpp"

#include <algorithm>
#include <string_view>

#include "basis/datei.hpp"
#include "basis/text.hpp"
#include "formate/dds.hpp"
#include "formate/material.hpp"
#include "formate/objio.hpp"
#include "formate/pngweg.hpp"
#include "formate/rest.hpp"
#include "formate/staticmesh.hpp"
#include "formate/umd.hpp"
#include "formate/upkg.hpp"
// The library's headers, not the kit's of the same name.
#include "einbau/hud.hpp"
#include "formate/dagent.hpp"
#include "formate/props.hpp"
#include "formate/skelett.hpp"

namespace kit::probe {

namespace {

// Entries a container copy may carry in total: bigger ones only slow a run.
constexpr std::uint64_t kopie_max = 1u << 20;
// Readers that may be asked about every record of a table ask about the
// first few only: each may span all the bytes, and asking about each would
// make a run quadratic in its input.
constexpr std::size_t einige = 8;
// Sides of the pictures decoded from records.
constexpr std::uint32_t klein = 128;

}  // namespace

Befund container(std::span<const std::uint8_t> bytes, const std::filesystem::path& ablage) {
    if (!datei::schreibe(ablage, bytes)) return "Ablage nicht schreibbar";
    const auto c = umd::UmdContainer::oeffnen(ablage);
    if (!c) return std::nullopt;
    std::uint64_t summe = 0;
    for (std::size_t i = 0; i < c->eintraege.size(); ++i) {
        const auto& e = c->eintraege[i];
        if (i < einige) {
            const auto inhalt = c->lese(e);
            if (inhalt && inhalt->size() != e.groesse) return "Eintrag nicht in seiner Groesse gelesen";
        }
        summe += e.groesse;
    }
    if (summe > kopie_max || c->eintraege.empty()) return std::nullopt;
    const std::vector<std::uint8_t> ersatz{1, 2, 3};
    const umd::Ersetzung eine{c->eintraege.front().name, ersatz};
    auto neu = ablage;
    neu += ".neu";
    if (!c->ersetze_mehrere(std::span(&eine, 1), neu)) return std::nullopt;
    const auto wieder = umd::UmdContainer::oeffnen(neu);
    if (!wieder || wieder->eintraege.size() != c->eintraege.size()) return "Kopie oeffnet nicht mit allen Eintraegen";
    for (std::size_t i = 0; i < c->eintraege.size(); ++i) {
        if (wieder->eintraege[i].roh != c->eintraege[i].roh) return "Kopie aendert einen Namen";
    }
    return std::nullopt;
}

Befund paket(std::span<const std::uint8_t> bytes) {
    const auto p = upkg::Paket::lese(bytes);
    if (!p) return std::nullopt;
    for (std::size_t i = 0; i < std::min(p->exporte.size(), einige); ++i) {
        p->objekt_daten(bytes, i);
        material::pfad(*p, static_cast<std::int64_t>(i) + 1);
        material::kanaele(*p, bytes, static_cast<std::uint32_t>(i));
    }
    for (std::size_t i = 0; i < std::min(p->importe.size(), einige); ++i) material::pfad(*p, -static_cast<std::int64_t>(i) - 1);
    if (p->exporte.empty()) return std::nullopt;

    const std::vector<std::uint8_t> neu{0xAB, 0xCD, 0xEF};
    if (const auto ersetzt = p->ersetze_objekt(bytes, 0, neu)) {
        const auto q = upkg::Paket::lese(*ersetzt);
        if (!q || q->exporte.size() != p->exporte.size()) return "ersetztes Paket liest sich nicht";
        const auto d = q->objekt_daten(*ersetzt, 0);
        if (!d || !std::equal(d->begin(), d->end(), neu.begin(), neu.end())) return "neue Objektdaten nicht am Ort";
    }
    const std::vector<upkg::NeuesObjekt> anbau{{"FuzzNeu", {1, 2, 3, 4}}};
    if (const auto erweitert = p->anbau_objekte(bytes, 0, anbau)) {
        const auto q = upkg::Paket::lese(*erweitert);
        if (!q || q->exporte.size() != p->exporte.size() + 1) return "erweitertes Paket liest sich nicht";
        if (q->exporte.back().objekt_name != "FuzzNeu") return "angebautes Objekt ohne seinen Namen";
    }
    return std::nullopt;
}

Befund eigenschaften(std::span<const std::uint8_t> bytes, std::span<const std::string> namen) {
    const auto l = props::lese(bytes, 0, namen);
    if (!l) return std::nullopt;
    // The first reference property, when it is the first of its name (the
    // one objekt_ersetzen picks).
    const auto p = std::find_if(l->eigenschaften.begin(), l->eigenschaften.end(),
                                [](const props::Eigenschaft& x) { return std::holds_alternative<props::Objekt>(x.wert); });
    if (p == l->eigenschaften.end() || l->finde(p->name) != &*p) return std::nullopt;
    const auto neu = props::objekt_ersetzen(bytes, 0, namen, p->name, -7000);
    if (!neu) return std::nullopt;
    const auto wieder = props::lese(*neu, 0, namen);
    if (!wieder || wieder->objekt(p->name) != -7000) return "ersetzter Verweis liest sich nicht";
    return std::nullopt;
}

Befund mip(textur::Format format, std::uint32_t breite, std::uint32_t hoehe, const std::optional<textur::Palette>& palette,
           std::span<const std::uint8_t> daten) {
    textur::Textur t;
    t.format = format;
    t.usize = breite;
    t.vsize = hoehe;
    t.mips.push_back({std::vector<std::uint8_t>(daten.begin(), daten.end()), breite, hoehe, 0});
    const auto bild = textur::nach_rgba(t, 0, palette);
    if (bild && (bild->breite != std::max<std::uint32_t>(breite, 1) || bild->hoehe != std::max<std::uint32_t>(hoehe, 1) ||
                 bild->daten.size() != std::size_t{bild->breite} * bild->hoehe * 4)) {
        return "Bild nicht in der Groesse der Mip";
    }
    if (textur::nach_rgba(t, 1, palette)) return "Bild einer Mip, die es nicht gibt";
    return std::nullopt;
}

Befund dds(std::span<const std::uint8_t> bytes) {
    const auto t = dds::lese(bytes);
    if (!t) return std::nullopt;
    for (std::size_t i = 0; i < t->mips.size(); ++i) textur::nach_rgba(*t, i);
    for (const auto& datei : {dds::schreibe(*t), dds::schreibe_wie(bytes, *t)}) {
        if (!datei) continue;
        const auto wieder = dds::lese(*datei);
        if (!wieder || wieder->mips.size() != t->mips.size() || wieder->format != t->format) {
            return "geschriebene DDS liest sich anders";
        }
        for (std::size_t i = 0; i < t->mips.size(); ++i) {
            if (wieder->mips[i].daten != t->mips[i].daten) return "Stufe verliert ihre Bytes";
        }
    }
    return std::nullopt;
}

Befund png(std::span<const std::uint8_t> bytes) {
    const auto bild = bild::pngweg::lese_bytes(bytes);
    if (bild && bild->daten.size() != std::size_t{bild->breite} * bild->hoehe * 4) return "nicht vier Bytes je Pixel";
    if (!bild) {
        const auto& t = bild.error();
        const std::span<const std::uint8_t> roh(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
        if (t.empty() || text::utf8_verlustig(roh) != t) return "Fehlertext leer oder kein UTF-8";
    }
    return std::nullopt;
}

Befund obj(std::span<const std::uint8_t> bytes) {
    const auto o = objio::lese_obj(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!o) return std::nullopt;
    for (const auto& d : o->dreiecke) {
        for (const auto& e : d) {
            if (e.position >= o->positionen.size()) return "Ecke nennt keinen Punkt";
            if (e.uv != objio::KEINE_UV && e.uv >= o->uvs.size()) return "Ecke nennt keine UV";
        }
    }
    return std::nullopt;
}

Befund static_mesh(std::span<const std::uint8_t> bytes) {
    const auto m = staticmesh::StaticMesh::lese(bytes);
    if (!m) return std::nullopt;
    // Compared as bytes: a NaN coordinate never equals itself.
    const auto geschrieben = m->schreibe();
    const auto wieder = staticmesh::StaticMesh::lese(geschrieben);
    if (!wieder || wieder->schreibe() != geschrieben) return "geschriebenes Mesh liest sich anders";
    m->kollision_pruefen();

    // One more triangle on the first vertex, as the weapon jobs append parts;
    // the edits patch the tail block, whatever it holds.
    auto vertices = m->vertices;
    auto indizes = m->indizes;
    if (!vertices.empty()) indizes.insert(indizes.end(), {0, 0, 0});
    const auto dreiecke = static_cast<std::uint32_t>(m->indizes.size() / 3);
    if (auto k = *m; k.setze_modell(vertices, indizes)) k.schreibe();
    if (auto k = *m; k.setze_topologie_schonend(vertices, indizes) && k.patche_sections_mehrteilig(dreiecke)) k.schreibe();
    const std::vector<staticmesh::SectionVorgabe> zwei{{dreiecke, 1}, {1, 2}};
    if (auto k = *m; k.setze_modell_sections(vertices, indizes, zwei)) k.schreibe();
    return std::nullopt;
}

Befund restblock(std::span<const std::uint8_t> bytes, bool mit_marke, std::uint32_t basis) {
    if (const auto r = rest::lese(bytes, mit_marke, basis)) {
        r->groesste_dreiecksnummer();
        r->verweise_gueltig(100);
        const auto wieder = rest::lese(r->schreibe(basis), mit_marke, basis);
        if (!wieder || *wieder != *r) return "geschriebener Restblock liest sich anders";
    }
    std::vector<std::uint8_t> kopie(bytes.begin(), bytes.end());
    rest::marke_setzen(kopie, basis, 16);
    return std::nullopt;
}

Befund skelett(std::span<const std::uint8_t> bytes, std::span<const std::string> namen) {
    skelett::knochen_welt(skelett::knochen(bytes, namen));
    const auto m = skelett::lese_mit_namen(bytes, namen);
    if (!m) return std::nullopt;
    std::vector<std::uint8_t> kopie(bytes.begin(), bytes.end());
    skelett::setze_rohpunkt(kopie, *m, 0, {1, 2, 3});
    for (const auto& a : skelett::finde_abschnitte(bytes, *m)) a.setze(kopie);
    const auto teil = skelett::finde_render(bytes, *m);
    if (!teil) return std::nullopt;
    // The same render part again: everything around it stays, and it takes
    // the room its counts need in their shortest form (a stored count may
    // have been longer, or negative and read as 0).
    const auto neu = skelett::schreibe_render(bytes, *teil, teil->vertices, teil->indizes);
    if (!neu) return "gefundener Renderteil laesst sich nicht schreiben";
    const std::size_t laenge = 8 + reader::index_laenge(static_cast<std::int64_t>(teil->vertices.size())) +
                               skelett::RenderVertex::groesse * teil->vertices.size() +
                               reader::index_laenge(static_cast<std::int64_t>(teil->indizes.size())) +
                               2 * teil->indizes.size();
    const auto hinten = bytes.subspan(teil->ende);
    if (neu->size() != teil->start + laenge + hinten.size() ||
        !std::equal(bytes.begin(), bytes.begin() + teil->start, neu->begin()) ||
        !std::equal(hinten.begin(), hinten.end(), neu->end() - static_cast<std::ptrdiff_t>(hinten.size()))) {
        return "Schreiben des Renderteils aendert mehr als ihn";
    }
    std::vector<skelett::RenderVertex> mehr = teil->vertices;
    if (!mehr.empty()) mehr.push_back(mehr.front());
    skelett::schreibe_render(bytes, *teil, mehr, teil->indizes);
    return std::nullopt;
}

Befund hud_sicherung(std::span<const std::uint8_t> bytes) {
    const auto eintraege = hud::sicherung_lesen(bytes);
    if (!eintraege) return std::nullopt;
    const auto wieder = hud::sicherung_lesen(hud::sicherung_schreiben(*eintraege));
    if (!wieder || *wieder != *eintraege) return "Sicherung liest sich anders zurueck";
    return std::nullopt;
}

Befund textur_objekt(std::span<const std::uint8_t> bytes, std::span<const std::string> namen) {
    textur::lese_palette(bytes, namen);
    const auto t = textur::lese(bytes, namen);
    if (!t) return std::nullopt;
    // A mip's picture has the size its record claims, up to 8192 x 8192 and
    // zero-filled where data are missing: decoding is the mip probe's, with
    // the sides kept small; here only mips that small are decoded.
    for (std::size_t i = 0; i < std::min(t->mips.size(), einige); ++i) {
        if (t->mips[i].breite <= klein && t->mips[i].hoehe <= klein) textur::nach_rgba(*t, i);
    }
    const auto neu = textur::schreibe(bytes, namen, *t, 0x1000);
    if (!neu) return std::nullopt;
    const auto wieder = textur::lese(*neu, namen);
    if (!wieder || wieder->mips.size() != t->mips.size()) return "geschriebene Textur liest sich anders";
    for (std::size_t i = 0; i < t->mips.size(); ++i) {
        if (wieder->mips[i].daten != t->mips[i].daten) return "Mip verliert ihre Bytes";
    }
    return std::nullopt;
}

Befund lin_strom(std::span<const std::uint8_t> bytes) {
    dagent::ist_paket(bytes);
    for (const char* name : {"Ingredients_obj.usx", "Ingredients_Tex.utx", "sc4_Sam.utx", "sc4_Sam_PC.utx"}) {
        if (const auto datei = dagent::datei_auszug(bytes, name)) dagent::leer_geblieben(*datei);
    }
    return std::nullopt;
}

Befund teil(std::span<const std::uint8_t> bytes) {
    const auto t = dagent::teil_lesen(bytes);
    if (!t) return std::nullopt;
    for (const auto i : t->indizes) {
        if (i >= t->vertices.size()) return "Index hinter den Vertices";
    }
    std::uint64_t gedeckt = 0;
    for (const auto& [dreiecke, material] : t->sections) gedeckt += 3ull * dreiecke;
    if (gedeckt != t->indizes.size()) return "Sections decken die Indizes nicht genau";
    return std::nullopt;
}

Befund magma(std::span<const std::uint8_t> bytes) {
    const auto eintraege = hud::layout_lesen(bytes);
    if (!eintraege || eintraege->empty()) return std::nullopt;
    std::vector<std::uint8_t> kopie(bytes.begin(), bytes.end());
    const std::vector<hud::Blattmass> masse{{eintraege->front().name, 64, 32}};
    hud::layout_richten(kopie, masse);
    return std::nullopt;
}

}  // namespace kit::probe
