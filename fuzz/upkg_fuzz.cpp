// Package header and tables, and the two rewrites on whatever parsed: a
// rewritten package reads again with the same tables.
#include <algorithm>

#include "eingabe.hpp"
#include "material.hpp"
#include "upkg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::span<const std::uint8_t> bytes(daten, groesse);
    const auto p = upkg::Paket::lese(bytes);
    if (!p) return 0;
    // The first exports only: every one may name all the bytes, and reading
    // each in full would make a run quadratic in the input.
    for (std::size_t i = 0; i < std::min<std::size_t>(p->exporte.size(), 8); ++i) {
        p->objekt_daten(bytes, i);
        material::pfad(*p, static_cast<std::int64_t>(i) + 1);
        material::kanaele(*p, bytes, static_cast<std::uint32_t>(i));
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(p->importe.size(), 8); ++i) material::pfad(*p, -static_cast<std::int64_t>(i) - 1);
    if (p->exporte.empty()) return 0;

    const std::vector<std::uint8_t> neu{0xAB, 0xCD, 0xEF};
    if (const auto ersetzt = p->ersetze_objekt(bytes, 0, neu)) {
        const auto q = upkg::Paket::lese(*ersetzt);
        fuzz::zusage(q.has_value() && q->exporte.size() == p->exporte.size(), "ersetztes Paket liest sich");
        const auto d = q->objekt_daten(*ersetzt, 0);
        fuzz::zusage(d && std::equal(d->begin(), d->end(), neu.begin(), neu.end()), "neue Daten am Ort");
    }
    const std::vector<upkg::NeuesObjekt> anbau{{"FuzzNeu", {1, 2, 3, 4}}};
    if (const auto erweitert = p->anbau_objekte(bytes, 0, anbau)) {
        const auto q = upkg::Paket::lese(*erweitert);
        fuzz::zusage(q.has_value() && q->exporte.size() == p->exporte.size() + 1, "erweitertes Paket liest sich");
        fuzz::zusage(q->exporte.back().objekt_name == "FuzzNeu", "angebautes Objekt traegt seinen Namen");
    }
    return 0;
}
