// DDS files: what reads writes again, and reads back the same, with a new
// header and with the input's own header as template.
#include "dds.hpp"
#include "eingabe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::span<const std::uint8_t> bytes(daten, groesse);
    const auto t = dds::lese(bytes);
    if (!t) return 0;
    for (std::size_t i = 0; i < t->mips.size(); ++i) textur::nach_rgba(*t, i);
    for (const auto& datei : {dds::schreibe(*t), dds::schreibe_wie(bytes, *t)}) {
        if (!datei) continue;
        const auto wieder = dds::lese(*datei);
        fuzz::zusage(wieder.has_value() && wieder->mips.size() == t->mips.size() && wieder->format == t->format,
                     "geschriebene DDS liest sich gleich");
        for (std::size_t i = 0; i < t->mips.size(); ++i) {
            fuzz::zusage(wieder->mips[i].daten == t->mips[i].daten, "Stufe behaelt ihre Bytes");
        }
    }
    return 0;
}
