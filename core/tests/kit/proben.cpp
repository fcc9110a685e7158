/*
 * Probes that feed arbitrary bytes to the program's readers of outside formats and check what
 * those readers promise. Each probe reads its input with one reader. A failed read either ends the
 * probe without a finding or has only its error text checked. A successful read goes on to what
 * callers do with the result, such as rewriting, writing back, decoding or welding, and compares
 * the outcome with what was read. A Befund is empty when nothing broke and otherwise holds a short
 * text naming the broken promise. Shared helpers check error texts, finite floats, welded meshes
 * and RGBA sheets, and three constants bound the work done per input.
 */
#include "kit/proben.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "anzug/dasam.hpp"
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
#include "geometrie/rohre.hpp"
#include "kit/kopf.hpp"
#include "kit/mesh.hpp"
#include "kopf/samkopf.hpp"
#include "waffen/service.hpp"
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

// A text passes when it is not empty and utf8_verlustig hands its bytes back unchanged; it then
// yields an empty Befund. The same test is used for error texts, report lines and material names.
Befund fehlertext(std::string_view t) {
    const std::span<const std::uint8_t> roh(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
    if (t.empty() || text::utf8_verlustig(roh) != t) return "Fehlertext leer oder kein UTF-8";
    return std::nullopt;
}

// The text of a reader that quotes words of its input: besides, no control
// character the input could have carried in.
Befund zitierender_fehlertext(std::string_view t) {
    // The plain check comes first, so an empty or non-UTF-8 text is reported as such rather than
    // as a control character.
    if (auto b = fehlertext(t)) return b;
    // Each char is cast to unsigned char so that bytes from 0x80 upwards, which make up multi-byte
    // UTF-8, stay large: byte 0xC3 is compared as 195, not as -61, and so never counts as below
    // 0x20.
    if (std::ranges::any_of(t, [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
        return "Fehlertext mit Steuerzeichen";
    }
    return std::nullopt;
}

// An empty span passes, because all_of over nothing is true.
bool endlich(std::span<const float> werte) {
    return std::ranges::all_of(werte, [](float w) { return std::isfinite(w); });
}

// Weapon parts as the install uses them: welded into a mesh, which then
// names only its own vertices and holds no NaN or infinity.
Befund teile_einsetzen(std::span<const std::vector<service::Dreieck>> listen, std::span<const std::string> bericht) {
    // Report lines are checked before any welding, so a bad line is found even when every part
    // list is rejected.
    for (const auto& zeile : bericht) {
        if (fehlertext(zeile)) return "Berichtszeile leer oder kein UTF-8";
    }
    // The template mesh is parsed once from the kit's quad and shared by every call. Each list
    // then welds into its own copy of it.
    static const auto vorlage = staticmesh::StaticMesh::lese(static_mesh(quadrat())).value();
    for (const auto& liste : listen) {
        auto mesh = vorlage;
        // A list that einsetzen rejects must leave its copy exactly as the template was, and its
        // error text must still pass fehlertext.
        if (const auto e = service::einsetzen(mesh, liste); !e) {
            if (const auto b = fehlertext(e.error())) return b;
            if (mesh.vertices != vorlage.vertices || mesh.indizes != vorlage.indizes) {
                return "abgelehnte Teile aendern das Mesh";
            }
            continue;
        }
        // For an accepted list, every index must name an existing vertex, and every position and
        // UV must be finite.
        for (const auto i : mesh.indizes) {
            if (i >= mesh.vertices.size()) return "Index hinter den Vertices";
        }
        for (const auto& v : mesh.vertices) {
            if (!endlich(v.position) || !std::isfinite(v.u) || !std::isfinite(v.v)) return "Vertex nicht endlich";
        }
    }
    return std::nullopt;
}

// Sheets as the install writes them: whole RGBA pictures.
Befund blatt_ganz(const bild::Bild& b) {
    // The size is computed in size_t from the first factor on, so large sides do not wrap around
    // in 32 bits. For example, a 64 x 32 sheet needs 8192 bytes.
    if (b.leer() || b.daten.size() != std::size_t{b.breite} * b.hoehe * 4) return "Blatt nicht vier Bytes je Pixel";
    return std::nullopt;
}

// This is a view over the same bytes, with no copy and no check of the encoding. It is valid only
// while `bytes` lives.
std::string_view als_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// The container reader opens files, so the input is written to `ablage` first; failing to write it
// is the only finding possible before the read. A container that does not open is fine.
Befund container(std::span<const std::uint8_t> bytes, const std::filesystem::path& ablage) {
    if (!datei::schreibe(ablage, bytes)) return "Ablage nicht schreibbar";
    const auto c = umd::UmdContainer::oeffnen(ablage);
    if (!c) return std::nullopt;
    std::uint64_t summe = 0;
    for (std::size_t i = 0; i < c->eintraege.size(); ++i) {
        const auto& e = c->eintraege[i];
        // Only the first few entries are read, and each one that reads must come back in exactly
        // its declared size. All entries' sizes are summed, though.
        if (i < einige) {
            const auto inhalt = c->lese(e);
            if (inhalt && inhalt->size() != e.groesse) return "Eintrag nicht in seiner Groesse gelesen";
        }
        summe += e.groesse;
    }
    // The copy is made only when the entries total at most 2^20 bytes and there is at least one
    // entry. This keeps a run's cost bounded.
    if (summe > kopie_max || c->eintraege.empty()) return std::nullopt;
    const std::vector<std::uint8_t> ersatz{1, 2, 3};
    const umd::Ersetzung eine{c->eintraege.front().name, ersatz};
    auto neu = ablage;
    neu += ".neu";
    // The first entry's content is swapped for three bytes and written to "<ablage>.neu". A
    // rewrite that fails is not a finding.
    if (!c->ersetze_mehrere(std::span(&eine, 1), neu)) return std::nullopt;
    const auto wieder = umd::UmdContainer::oeffnen(neu);
    if (!wieder || wieder->eintraege.size() != c->eintraege.size()) return "Kopie oeffnet nicht mit allen Eintraegen";
    // The copy must reopen with as many entries as the original, with each raw name unchanged and
    // in the same order. Contents are not compared.
    for (std::size_t i = 0; i < c->eintraege.size(); ++i) {
        if (wieder->eintraege[i].roh != c->eintraege[i].roh) return "Kopie aendert einen Namen";
    }
    return std::nullopt;
}

// Only the first few exports and imports are asked about, and the results are dropped, so these
// calls run only for the sanitizers to watch. Export i is passed to material::pfad as i + 1 and
// import i as -i - 1.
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

    // When export 0's data can be replaced by three bytes, the new package must read with the same
    // export count and give back exactly those three bytes as that object's data.
    const std::vector<std::uint8_t> neu{0xAB, 0xCD, 0xEF};
    if (const auto ersetzt = p->ersetze_objekt(bytes, 0, neu)) {
        const auto q = upkg::Paket::lese(*ersetzt);
        if (!q || q->exporte.size() != p->exporte.size()) return "ersetztes Paket liest sich nicht";
        const auto d = q->objekt_daten(*ersetzt, 0);
        if (!d || !std::equal(d->begin(), d->end(), neu.begin(), neu.end())) return "neue Objektdaten nicht am Ort";
    }
    // When one object can be appended, the package must read with one export more, and the last
    // export must carry the new object's name.
    const std::vector<upkg::NeuesObjekt> anbau{{"FuzzNeu", {1, 2, 3, 4}}};
    if (const auto erweitert = p->anbau_objekte(bytes, 0, anbau)) {
        const auto q = upkg::Paket::lese(*erweitert);
        if (!q || q->exporte.size() != p->exporte.size() + 1) return "erweitertes Paket liest sich nicht";
        if (q->exporte.back().objekt_name != "FuzzNeu") return "angebautes Objekt ohne seinen Namen";
    }
    return std::nullopt;
}

// Properties are read from offset 0 with the given name table. A failed read, a list without a
// reference property, or a first reference whose name appears earlier all end the probe quietly.
Befund eigenschaften(std::span<const std::uint8_t> bytes, std::span<const std::string> namen) {
    const auto l = props::lese(bytes, 0, namen);
    if (!l) return std::nullopt;
    // The first reference property, when it is the first of its name (the
    // one objekt_ersetzen picks).
    const auto p = std::find_if(l->eigenschaften.begin(), l->eigenschaften.end(),
                                [](const props::Eigenschaft& x) { return std::holds_alternative<props::Objekt>(x.wert); });
    if (p == l->eigenschaften.end() || l->finde(p->name) != &*p) return std::nullopt;
    // The reference is set to -7000, and reading the result again must give that value for the
    // same name.
    const auto neu = props::objekt_ersetzen(bytes, 0, namen, p->name, -7000);
    if (!neu) return std::nullopt;
    const auto wieder = props::lese(*neu, 0, namen);
    if (!wieder || wieder->objekt(p->name) != -7000) return "ersetzter Verweis liest sich nicht";
    return std::nullopt;
}

// Builds a texture with a single mip from the raw bytes and decodes it at level 0. A decoded
// picture must have the given sides, with 0 taken as 1, so 0 x 5 decodes to 1 x 5, and it must
// have four bytes per pixel.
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
    // Level 1 does not exist in a one-mip texture, so decoding it must fail.
    if (textur::nach_rgba(t, 1, palette)) return "Bild einer Mip, die es nicht gibt";
    return std::nullopt;
}

// Every mip is decoded, and the results are dropped. Both writers are then tried: the one from
// scratch and the one that follows the input's own bytes.
Befund dds(std::span<const std::uint8_t> bytes) {
    const auto t = dds::lese(bytes);
    if (!t) return std::nullopt;
    for (std::size_t i = 0; i < t->mips.size(); ++i) textur::nach_rgba(*t, i);
    for (const auto& datei : {dds::schreibe(*t), dds::schreibe_wie(bytes, *t)}) {
        // A writer that gives no file is skipped. A file it does give must read back with the same
        // format, the same mip count and every level's bytes unchanged.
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

// A decoded PNG must have four bytes per pixel. A rejected one must have a proper error text.
Befund png(std::span<const std::uint8_t> bytes) {
    const auto bild = bild::pngweg::lese_bytes(bytes);
    if (bild && bild->daten.size() != std::size_t{bild->breite} * bild->hoehe * 4) return "nicht vier Bytes je Pixel";
    if (!bild) return fehlertext(bild.error());
    return std::nullopt;
}

// OBJ errors quote words of their input, so they get the stricter text check.
Befund obj(std::span<const std::uint8_t> bytes) {
    const auto o = objio::lese_obj(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!o) return zitierender_fehlertext(o.error().text);
    for (const auto& d : o->dreiecke) {
        for (const auto& e : d) {
            // Each corner's position index must lie below the number of positions. Its UV index
            // must either be KEINE_UV or lie below the number of UVs.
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
    // The extra triangle is added only when vertex 0 exists. `dreiecke` counts the original
    // triangles: 12 indices give 4, so the added triangle is the fifth.
    if (!vertices.empty()) indizes.insert(indizes.end(), {0, 0, 0});
    const auto dreiecke = static_cast<std::uint32_t>(m->indizes.size() / 3);
    // Each edit works on its own copy of the mesh, so one edit's result never feeds the next.
    // Writing the result only exercises the writer.
    if (auto k = *m; k.setze_modell(vertices, indizes)) k.schreibe();
    if (auto k = *m; k.setze_topologie_schonend(vertices, indizes) && k.patche_sections_mehrteilig(dreiecke)) k.schreibe();
    const std::vector<staticmesh::SectionVorgabe> zwei{{dreiecke, 1}, {1, 2}};
    if (auto k = *m; k.setze_modell_sections(vertices, indizes, zwei)) k.schreibe();
    return std::nullopt;
}

// A block that reads is run through its scans, written at the same base and read again, and the
// second reading must equal the first.
Befund restblock(std::span<const std::uint8_t> bytes, bool mit_marke, std::uint32_t basis) {
    if (const auto r = rest::lese(bytes, mit_marke, basis)) {
        r->groesste_dreiecksnummer();
        r->verweise_gueltig(100);
        const auto wieder = rest::lese(r->schreibe(basis), mit_marke, basis);
        if (!wieder || *wieder != *r) return "geschriebener Restblock liest sich anders";
    }
    // The marker is then set on a copy of the raw input whether or not it read, so the patching
    // code also sees arbitrary bytes.
    std::vector<std::uint8_t> kopie(bytes.begin(), bytes.end());
    rest::marke_setzen(kopie, basis, 16);
    return std::nullopt;
}

Befund skelett(std::span<const std::uint8_t> bytes, std::span<const std::string> namen) {
    // The bone scans run before, and independently of, the mesh read. Their results are dropped.
    skelett::knochen_welt(skelett::knochen(bytes, namen));
    const auto m = skelett::lese_mit_namen(bytes, namen);
    if (!m) return std::nullopt;
    // The point and section edits go to a copy. Only the render rewrite below is checked.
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
    // The expected size of the rewritten part is 8 bytes, plus each count in its shortest form,
    // plus the vertex records, plus two bytes per index. For instance, 3 vertices and 6 indices
    // take 8 + index_laenge(3) + 3 * groesse + index_laenge(6) + 12.
    const std::size_t laenge = 8 + reader::index_laenge(static_cast<std::int64_t>(teil->vertices.size())) +
                               skelett::RenderVertex::groesse * teil->vertices.size() +
                               reader::index_laenge(static_cast<std::int64_t>(teil->indizes.size())) +
                               2 * teil->indizes.size();
    const auto hinten = bytes.subspan(teil->ende);
    // The bytes before `start` and after `ende` must reappear unchanged at the head and tail of
    // the new file, and the total size must be exactly head plus part plus tail.
    if (neu->size() != teil->start + laenge + hinten.size() ||
        !std::equal(bytes.begin(), bytes.begin() + teil->start, neu->begin()) ||
        !std::equal(hinten.begin(), hinten.end(), neu->end() - static_cast<std::ptrdiff_t>(hinten.size()))) {
        return "Schreiben des Renderteils aendert mehr als ihn";
    }
    // The vertex count is changed by one, using a copy of the first vertex, with the same indices.
    // The result is not checked; this only drives the writer through a count that differs from the
    // stored one.
    std::vector<skelett::RenderVertex> mehr = teil->vertices;
    if (!mehr.empty()) mehr.push_back(mehr.front());
    skelett::schreibe_render(bytes, *teil, mehr, teil->indizes);
    return std::nullopt;
}

// A backup that reads must survive writing and reading again, entry for entry.
Befund hud_sicherung(std::span<const std::uint8_t> bytes) {
    const auto eintraege = hud::sicherung_lesen(bytes);
    if (!eintraege) return std::nullopt;
    const auto wieder = hud::sicherung_lesen(hud::sicherung_schreiben(*eintraege));
    if (!wieder || *wieder != *eintraege) return "Sicherung liest sich anders zurueck";
    return std::nullopt;
}

Befund textur_objekt(std::span<const std::uint8_t> bytes, std::span<const std::string> namen) {
    // The palette read's result is dropped. It runs only on arbitrary bytes.
    textur::lese_palette(bytes, namen);
    const auto t = textur::lese(bytes, namen);
    if (!t) return std::nullopt;
    // A mip's picture has the size its record claims, up to 8192 x 8192 and
    // zero-filled where data are missing: decoding is the mip probe's, with
    // the sides kept small; here only mips that small are decoded.
    for (std::size_t i = 0; i < std::min(t->mips.size(), einige); ++i) {
        // Only mips whose sides are both at most 128 are decoded, and only among the first few.
        if (t->mips[i].breite <= klein && t->mips[i].hoehe <= klein) textur::nach_rgba(*t, i);
    }
    // A texture written back must read again with the same number of mips and every mip's bytes
    // unchanged. A write that fails is not a finding.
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
    // Every call here drops its result, so the probe can only fail through memory faults. Each
    // listed name is cut from the stream when present.
    dagent::ist_paket(bytes);
    for (const char* name : {"Ingredients_obj.usx", "Ingredients_Tex.utx", "sc4_Sam.utx", "sc4_Sam_PC.utx"}) {
        if (const auto datei = dagent::datei_auszug(bytes, name)) dagent::leer_geblieben(*datei);
    }
    return std::nullopt;
}

Befund teil(std::span<const std::uint8_t> bytes) {
    const auto t = dagent::teil_lesen(bytes);
    if (!t) return std::nullopt;
    // Every index must name a vertex. The sections' triangles, times three, must add up to exactly
    // the index count: sections of 2 and 3 triangles need 15 indices. The 3ull keeps the sum from
    // wrapping.
    for (const auto i : t->indizes) {
        if (i >= t->vertices.size()) return "Index hinter den Vertices";
    }
    std::uint64_t gedeckt = 0;
    for (const auto& [dreiecke, material] : t->sections) gedeckt += 3ull * dreiecke;
    if (gedeckt != t->indizes.size()) return "Sections decken die Indizes nicht genau";
    return std::nullopt;
}

Befund quelle_teil(std::span<const std::uint8_t> bytes) {
    // The source takes its own copy of the bytes. A source that cannot be built must say why in
    // proper text.
    const auto q = dagent::Quelle::neu({bytes.begin(), bytes.end()});
    if (!q) return fehlertext(q.error());
    const auto& exporte = q->paket().exporte;
    for (std::size_t i = 0; i < std::min(exporte.size(), einige); ++i) {
        // Parts are looked up by the names of the first few exports. A lookup that fails must
        // still give a proper error text.
        const auto t = q->teil(exporte[i].objekt_name);
        if (!t) {
            if (const auto b = fehlertext(t.error())) return b;
            continue;
        }
        for (const auto k : t->indizes) {
            if (k >= t->vertices.size()) return "Index hinter den Vertices";
        }
        std::uint64_t gedeckt = 0;
        // Each section's material name must pass the text check, and the sections must cover the
        // indices exactly, as in the part probe.
        for (const auto& [dreiecke, material] : t->sections) {
            if (fehlertext(material)) return "Materialname leer oder kein UTF-8";
            gedeckt += 3ull * dreiecke;
        }
        if (gedeckt != t->indizes.size()) return "Sections decken die Indizes nicht genau";
    }
    return std::nullopt;
}

Befund texturen_ersatz(std::span<const std::uint8_t> bytes, dagent::Waffen waffen, std::uint8_t anstrich) {
    const auto e = dagent::texturen_ersatz(bytes, waffen, anstrich);
    if (!e) return fehlertext(e.error());
    // Every report line must pass the text check. Every sheet must belong to a weapon that
    // `waffen` accepts and must be a whole RGBA picture.
    for (const auto& zeile : e->bericht) {
        if (fehlertext(zeile)) return "Berichtszeile leer oder kein UTF-8";
    }
    for (const auto& [name, b] : e->blaetter) {
        if (!waffen.nimmt(name)) return "Blatt einer Waffe, die nicht gebaut wird";
        if (const auto befund = blatt_ganz(b)) return befund;
    }
    return std::nullopt;
}

Befund brille_blaetter(std::span<const std::uint8_t> bytes) {
    const auto b = dagent::brille_blaetter(bytes);
    if (!b) return fehlertext(b.error());
    // Every goggle sheet must be a whole RGBA picture.
    for (const auto& blatt : *b) {
        if (const auto befund = blatt_ganz(blatt)) return befund;
    }
    return std::nullopt;
}

Befund magma(std::span<const std::uint8_t> bytes) {
    const auto eintraege = hud::layout_lesen(bytes);
    // A layout with no entries ends the probe. Otherwise its first sheet is given the sizes 64 and
    // 32 on a copy, and the result is dropped.
    if (!eintraege || eintraege->empty()) return std::nullopt;
    std::vector<std::uint8_t> kopie(bytes.begin(), bytes.end());
    const std::vector<hud::Blattmass> masse{{eintraege->front().name, 64, 32}};
    hud::layout_richten(kopie, masse);
    return std::nullopt;
}

Befund haut(std::span<const std::uint8_t> bytes) {
    const auto h = dasam::haut_lesen(bytes);
    if (!h) return fehlertext(h.error());
    // Each of a skin triangle's three corners must name one of the skin's points.
    for (const auto& d : h->haut_dreiecke) {
        for (int k = 0; k < 3; ++k) {
            if (d[k] >= h->haut_punkte.size()) return "Hautdreieck nennt keinen Punkt";
        }
    }
    return std::nullopt;
}

Befund sam_paket(std::span<const std::uint8_t> bytes) {
    const auto p = upkg::Paket::lese(bytes);
    if (!p) return std::nullopt;
    // The mouth model, when one is found, must be non-empty and equal byte for byte to the object
    // data of the SkeletalMesh export SamA.
    if (const auto mund = dasam::mund_vorbild(bytes, *p)) {
        const auto d = p->objekt_daten(bytes, *p->finde_export("SamA", "SkeletalMesh"));
        if (mund->empty() || !d || !std::ranges::equal(*mund, *d)) return "Mundvorbild nicht die Objektdaten von SamA";
    }
    const auto tabu = dasam::tabu_materialien(bytes, *p, {});
    // adjacent_find with greater_equal stops at the first pair that does not rise, so passing
    // means strictly ascending with no repeats. For example, {3, 5, 5} fails at the pair 5, 5.
    if (std::ranges::adjacent_find(tabu, std::greater_equal{}) != tabu.end()) return "Tabu-Materialien nicht aufsteigend";

    std::size_t meshes = 0;
    // At most `einige` skeletal meshes are probed. A mesh counts toward that limit even when its
    // data or mesh read fails.
    for (std::size_t i = 0; i < p->exporte.size() && meshes < einige; ++i) {
        if (p->exporte[i].klassen_name != "SkeletalMesh") continue;
        ++meshes;
        const auto daten = p->objekt_daten(bytes, i);
        if (!daten) continue;
        // The goggle test runs in modes 0 to 2, and only for the sanitizers, since the results are
        // dropped.
        for (std::uint8_t modus = 0; modus < 3; ++modus) samkopf::hat_brille(*daten, *p, modus);
        const auto mesh = skelett::lese_mit_namen(*daten, p->namen);
        if (!mesh) continue;
        const auto abschnitte = dasam::zielabschnitte_lesen(*daten, *mesh, *p);
        const auto plan = dasam::hautplan(*daten, *mesh, *p, tabu);
        if (std::ranges::adjacent_find(plan.nutzbar, std::greater_equal{}) != plan.nutzbar.end()) {
            return "nutzbare Materialien nicht aufsteigend";
        }
        // The usable materials must also ascend strictly and must contain no material from the
        // taboo list.
        for (const auto& n : plan.nutzbar) {
            if (std::ranges::find(tabu, n) != tabu.end()) return "ein Tabu-Material ist nutzbar";
        }
        const auto render = skelett::finde_render(*daten, *mesh);
        if (!render) continue;
        // Every triangle that band_dreiecke yields for a target section's strip must have three
        // different corners.
        for (const auto& z : abschnitte) {
            for (const auto& d : skelett::band_dreiecke(render->indizes, z.abschnitt.erster_index, z.abschnitt.bandlaenge)) {
                if (d[0] == d[1] || d[1] == d[2] || d[0] == d[2]) return "Banddreieck ohne Flaeche";
            }
        }
    }
    return std::nullopt;
}

Befund dienstpistole(std::span<const std::uint8_t> koerper, std::span<const std::uint8_t> magazin) {
    // The install reads only files that are UTF-8 text.
    const auto k = text::utf8_text(koerper);
    const auto m = text::utf8_text(magazin);
    if (!k || !m) return std::nullopt;
    // The body model is read on its own first. Its error quotes input, and when it reads, each
    // corner's first index must name a position.
    if (const auto roh = service::obj_lesen(*k); !roh) {
        if (const auto b = zitierender_fehlertext(roh.error())) return b;
    } else {
        for (const auto& d : roh->dreiecke) {
            for (const auto& e : d) {
                if (e[0] >= roh->positionen.size()) return "Ecke nennt keine Position";
            }
        }
    }
    // The two texts are split into part lists. A split that fails must give a proper error text;
    // otherwise the three lists are welded.
    const auto teile = service::zerlegen_aus_text(*k, *m);
    if (!teile) return fehlertext(teile.error());
    const std::vector<std::vector<service::Dreieck>> listen{teile->schlitten, teile->rahmen, teile->magazin};
    return teile_einsetzen(listen, teile->bericht);
}

Befund fiveseven(std::span<const std::span<const std::uint8_t>> modelle, fiveseven::Fassung fassung) {
    // The lambda serves "model_<i>.obj" from the i-th span. Any other name gets an error, so a
    // model asked for beyond those given acts like a missing file. It captures `modelle` by
    // reference and is used only within this call.
    const fiveseven::Dateiquelle quelle = [&](std::string_view name) -> fiveseven::Ergebnis<std::vector<std::uint8_t>> {
        for (std::size_t i = 0; i < modelle.size(); ++i) {
            if (name == text::f("model_{}.obj", i)) return std::vector<std::uint8_t>(modelle[i].begin(), modelle[i].end());
        }
        return std::unexpected(text::f("{}: nicht im Buendel", name));
    };
    const auto teile = fiveseven::zerlegen_aus(quelle, fassung);
    if (!teile) return fehlertext(teile.error());
    // The laser's triangles join the frame's list, so three lists are welded, as for the service
    // pistol.
    auto rahmen = teile->rahmen;
    rahmen.insert(rahmen.end(), teile->laser.begin(), teile->laser.end());
    const std::vector<std::vector<service::Dreieck>> listen{teile->schlitten, rahmen, teile->magazin};
    return teile_einsetzen(listen, teile->bericht);
}

Befund brillenvorlage(std::span<const std::uint8_t> bytes) {
    // An OBJ that does not read is no finding here, because this probe is about the template
    // reader, whose errors must have proper text.
    auto modell = objio::lese_obj(als_text(bytes));
    if (!modell) return std::nullopt;
    const auto v = rohre::Vorlage::lesen(std::move(*modell));
    if (!v) return fehlertext(v.error());
    // For both tubes, every triangle index must name a point, and the front, axis, radius and rear
    // must all be finite.
    for (const auto* q : {&v->seitenrohr, &v->hauptrohr}) {
        for (const auto& d : q->dreiecke) {
            for (const auto i : d) {
                if (i >= q->punkte.size()) return "Rohrdreieck nennt keinen Punkt";
            }
        }
        if (!endlich(q->vorne) || !endlich(q->achse) || !std::isfinite(q->radius) || !std::isfinite(q->hinten)) {
            return "Rohrmasse nicht endlich";
        }
        // `hinten` must be zero or below. A positive value is the finding.
        if (q->hinten > 0) return "hinteres Rohrende vor dem vorderen";
    }
    return std::nullopt;
}

Befund brille_plan(std::span<const std::uint8_t> bytes) {
    const auto plaene = samkopf::brille_plan(bytes);
    if (!plaene) return fehlertext(plaene.error());
    for (const auto& p : *plaene) {
        // An island is present exactly when `restzahl` is positive.
        if (p.insel.has_value() != (p.restzahl > 0)) return "Insel nicht genau dort, wo Rest das Material teilt";
        if (p.insel) {
            for (const float w : *p.insel) {
                // Each island edge must lie in [0, 1] on the 1/64 grid: 0.125 gives 8 and passes,
                // 0.1 gives 6.4 and fails. A NaN fails the range test, because every comparison
                // with it is false.
                if (!(w >= 0 && w <= 1) || std::floor(w * 64) != w * 64) return "Inselrand nicht auf dem 1/64-Raster";
            }
            const auto& [u0, u1, v0, v1] = *p.insel;
            // The island must be at least 8/64 wide and 8/64 high.
            if (u1 - u0 < 8.0f / 64 || v1 - v0 < 8.0f / 64) return "Insel kleiner als 8 x 8 Kaestchen";
        }
        // UVs are 16-bit values over 2048.
        for (const auto& d : p.brillen_uv) {
            for (const auto& [u, v] : d) {
                // The limit of 32 follows from the 16-bit values over 2048. The largest value,
                // 65535, gives about 31.9995, so any UV at 32 or beyond, or below 0, is out of
                // range.
                if (!(u >= 0 && u < 32 && v >= 0 && v < 32)) return "Brillen-UV ausserhalb der 16-Bit-Werte";
            }
        }
    }
    return std::nullopt;
}

Befund da_brille(std::span<const std::uint8_t> bytes) {
    // A part that does not read ends the probe. Preparing the goggles from a part that does read
    // must succeed or give a proper error text.
    auto teil = dagent::teil_lesen(bytes);
    if (!teil) return std::nullopt;
    const auto g = samkopf::da_google_vorbereiten(std::move(*teil));
    if (!g) return fehlertext(g.error());
    const std::size_t n = g->punkte.size();
    // Points, UVs and bases must be equally long, and triangles of both the main list and the
    // light list must index below that length.
    if (g->uv.size() != n || g->basis.size() != n) return "Brillenlisten verschieden lang";
    for (const auto* liste : {&g->haupt, &g->leuchte}) {
        for (const auto& d : *liste) {
            if (std::ranges::any_of(d, [&](std::uint16_t i) { return i >= n; })) return "Brillendreieck nennt keinen Punkt";
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!endlich(g->punkte[i]) || !endlich(g->basis[i])) return "Brillenpunkt nicht endlich";
    }

    // The head and what the package driver hands the fitting for it.
    struct Ziel {
        // Members are initialised in declaration order, and each later member uses the ones before
        // it. Reordering them would read members that are not yet built.
        KopfPaket kp = kleinste_da_brille();
        KopfGelesen gelesen = lies(kp.daten, kp.paket);
        samkopf::Brillenpunkte punkte = samkopf::brille_punkte(gelesen.abschnitte, kp.daten, kp.paket);
        std::unordered_set<std::uint16_t> brille{punkte.brille.begin(), punkte.brille.end()};
        std::unordered_set<std::uint16_t> rest{punkte.rest.begin(), punkte.rest.end()};
        std::optional<std::array<float, 4>> insel = samkopf::brille_plan(kp.bytes).value().front().insel;
    };
    // The static target head is read and planned once per process and then shared by every input.
    static const Ziel ziel;
    const auto r = samkopf::brille_da_einsetzen(ziel.kp.daten, ziel.kp.paket, *g, ziel.gelesen.abschnitte, ziel.insel,
                                                ziel.brille, ziel.rest);
    if (!r) return fehlertext(r.error());
    // The fitted head must read back and find its render part. Its vertex count must grow by
    // exactly the number of goggle points.
    const auto mesh = skelett::lese_mit_namen(r->first, ziel.kp.paket.namen);
    const auto render = mesh ? skelett::finde_render(r->first, *mesh) : std::nullopt;
    if (!render) return "eingesetzte Brille liest sich nicht";
    if (render->vertices.size() != ziel.gelesen.render.vertices.size() + n) return "nicht jeder Brillenpunkt eingesetzt";
    // Every index must name a vertex, and every position must be finite.
    for (const auto i : render->indizes) {
        if (i >= render->vertices.size()) return "Index hinter den Vertices";
    }
    for (const auto& v : render->vertices) {
        if (!endlich(v.position)) return "Vertex nicht endlich";
    }
    // The fitting's text is the final check: it must be non-empty UTF-8, or the probe reports it.
    return fehlertext(r->second);
}

}  // namespace kit::probe
