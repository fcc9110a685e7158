/*
 * Builds the head package bytes for each KoepfeArt. SamA comes from kit::kopf and may be padded
 * with copies of its face section's last render vertex. SamB, SamNackt, SamLeer and SamShader
 * follow as exports of one layout_b package, and for doppelt the same SamA bytes are exported
 * again at the end.
 */
#include "kit/koepfe.hpp"

#include "kit/kopf.hpp"
#include "kit/paket.hpp"
#include "kit/skelett.hpp"

namespace kit {

namespace {

// Copies of the face section's last render vertex behind it, so that the
// mesh has `gesamt` render vertices; the strips and records of the sections
// behind move along.
void polstern(SkelettBau& b, std::size_t gesamt) {
    const std::uint16_t ende = b.abschnitte.front().hoechster_vertex;
    // gesamt - vertices.size(), narrowed to 16 bits; for example 65536 in all over 900 vertices
    // gives n = 64636.
    const auto n = static_cast<std::uint16_t>(gesamt - b.vertices.size());
    b.vertices.insert(b.vertices.begin() + ende + 1, n, b.vertices[ende]);
    // Indices up to the face section's last vertex keep their value; every later vertex moved up
    // by n. With ende 99 and n 5, the copies are 100..104 and old index 100 becomes 105.
    for (auto& i : b.indizes) {
        if (i > ende) i = static_cast<std::uint16_t>(i + n);
    }
    b.abschnitte.front().hoechster_vertex = static_cast<std::uint16_t>(ende + n);
    // Sections behind the first start and end n later; only the first section's upper bound grows.
    for (std::size_t s = 1; s < b.abschnitte.size(); ++s) {
        b.abschnitte[s].tiefster_vertex = static_cast<std::uint16_t>(b.abschnitte[s].tiefster_vertex + n);
        b.abschnitte[s].hoechster_vertex = static_cast<std::uint16_t>(b.abschnitte[s].hoechster_vertex + n);
    }
}

}  // namespace

Bytes sam_koepfe(KoepfeArt art) {
    auto p = PaketBauer::layout_b();
    auto a = kopf(p, art == KoepfeArt::da_brille ? KopfArt::da_brille : KopfArt::normal);
    if (art == KoepfeArt::gepolstert) polstern(a, 65536);
    if (art == KoepfeArt::knapp_gepolstert) polstern(a, a.vertices.size() + kPolsterKnapp);
    // Built once and kept, so KoepfeArt::doppelt exports byte-identical data a second time.
    const Bytes kopf_a = a.baue(p.namen()).daten;
    p.objekt("SkeletalMesh", "SamA", kopf_a);
    p.objekt("SkeletalMesh", "SamB", kopf(p, KopfArt::visage).baue(p.namen()).daten);
    auto nackt = skelett_beispiel();
    nackt.materialien = {p.importieren("Engine", "Shader", "NacktHaut"),
                         p.importieren("Engine", "Shader", "NacktHose")};
    p.objekt("SkeletalMesh", "SamNackt", nackt.baue(p.namen()).daten);
    p.objekt("SkeletalMesh", "SamLeer", {});
    p.objekt("Shader", "SamShader", {0});
    if (art == KoepfeArt::doppelt) p.objekt("SkeletalMesh", "SamA", kopf_a);
    return p.bauen();
}

}  // namespace kit
