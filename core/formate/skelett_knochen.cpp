// The bone list, found by scanning for the record of the bone "B Pelvis", and
// the bones' world frames.
#include <algorithm>
#include <cmath>

#include "formate/skelett.hpp"

namespace skelett {

namespace {

// Record: name reference (1 or 2 bytes), flags, rotation x y z w, position
// x y z, 20 bytes not interpreted, parent number.
constexpr std::uint32_t satz_rumpf = 56;
constexpr std::uint32_t rumpf_rotation = 4;
constexpr std::uint32_t rumpf_position = 20;
constexpr std::uint32_t rumpf_eltern = 52;

struct Satzkopf {
    std::uint32_t name;
    std::uint32_t laenge;  // of the name reference
};

// The record test: a one- or two-byte name reference into the names, the body
// in the data, flags 0 and a rotation of about unit length.
std::optional<Satzkopf> satz_bei(std::span<const std::uint8_t> daten, std::uint64_t p, std::size_t namenzahl) {
    if (p >= daten.size()) return std::nullopt;
    const std::uint8_t b0 = daten[p];
    Satzkopf kopf{};
    if (b0 >= 1 && b0 < 64) {
        kopf = {b0, 1};
    } else if (b0 >= 64 && b0 < 128 && p + 1 < daten.size() && daten[p + 1] < 128) {
        kopf = {static_cast<std::uint32_t>((b0 & 0x3F) | (daten[p + 1] << 6)), 2};
        if (kopf.name == 0) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (kopf.name >= namenzahl || p + kopf.laenge + satz_rumpf > daten.size()) return std::nullopt;
    reader::Leser l(daten, static_cast<std::uint32_t>(p + kopf.laenge));
    if (*l.u32() != 0) return std::nullopt;
    const float x = *l.f32();
    const float y = *l.f32();
    const float z = *l.f32();
    const float w = *l.f32();
    const float laenge = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(std::fabs(laenge - 1.0f) <= 0.01f)) return std::nullopt;
    return kopf;
}

KnochenSatz lies_satz(std::span<const std::uint8_t> daten, std::uint32_t p, const Satzkopf& kopf,
                      std::span<const std::string> namen) {
    KnochenSatz k;
    k.name = namen[kopf.name];
    k.pos_satz = p;
    const std::uint32_t rumpf = p + kopf.laenge;
    reader::Leser l(daten, rumpf + rumpf_rotation);
    for (auto& c : k.rotation) c = *l.f32();
    k.pos_position = rumpf + rumpf_position;
    for (auto& c : k.position) c = *l.f32();
    l.setze_position(rumpf + rumpf_eltern);
    k.eltern = *l.u32();
    return k;
}

Quat konjugiert(const Quat& q) {
    return {-q[0], -q[1], -q[2], q[3]};
}

Quat produkt(const Quat& a, const Quat& b) {
    return {
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// v + 2 (q.w c + q.xyz x c) with c = q.xyz x v
vektor::V3 drehe(const Quat& q, const vektor::V3& v) {
    const vektor::V3 achse{q[0], q[1], q[2]};
    const vektor::V3 c = vektor::kreuz(achse, v);
    return vektor::plus(v, vektor::mal(vektor::plus(vektor::mal(c, q[3]), vektor::kreuz(achse, c)), 2.0f));
}

}  // namespace

std::vector<KnochenSatz> knochen(std::span<const std::uint8_t> daten, std::span<const std::string> namen) {
    const auto becken = std::find(namen.begin(), namen.end(), "B Pelvis");
    if (becken == namen.end() || daten.size() < 60) return {};
    const auto becken_name = static_cast<std::uint32_t>(becken - namen.begin());

    for (std::uint64_t p = 0; p < daten.size() - 59; ++p) {
        const auto kopf = satz_bei(daten, p, namen.size());
        if (!kopf || kopf->name != becken_name) continue;
        // The pelvis usually follows a root bone; take that one when a record
        // of exactly the right length ends where the pelvis begins. A record
        // with a two-byte name reference also reads as a 57-byte record from
        // its second byte, over the same body but with another name, so the
        // longer reading goes first.
        std::uint64_t start = p;
        for (const std::uint32_t laenge : {58u, 57u}) {
            if (p < laenge) continue;
            const auto davor = satz_bei(daten, p - laenge, namen.size());
            if (davor && davor->laenge + satz_rumpf == laenge) {
                start = p - laenge;
                break;
            }
        }
        std::vector<KnochenSatz> liste;
        for (auto satz = satz_bei(daten, start, namen.size()); satz; satz = satz_bei(daten, start, namen.size())) {
            liste.push_back(lies_satz(daten, static_cast<std::uint32_t>(start), *satz, namen));
            start += satz->laenge + satz_rumpf;
        }
        return liste;
    }
    return {};
}

std::vector<KnochenWelt> knochen_welt(std::span<const KnochenSatz> knochen) {
    std::vector<KnochenWelt> welt;
    welt.reserve(knochen.size());
    for (std::size_t i = 0; i < knochen.size(); ++i) {
        const auto& k = knochen[i];
        if (k.eltern < i) {
            const auto& eltern = welt[k.eltern];
            welt.push_back({vektor::plus(eltern.position, drehe(eltern.rotation, k.position)),
                            produkt(eltern.rotation, konjugiert(k.rotation))});
        } else {
            welt.push_back({k.position, konjugiert(k.rotation)});
        }
    }
    return welt;
}

}  // namespace skelett
