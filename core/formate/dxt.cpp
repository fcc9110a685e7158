#include "formate/dxt.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "basis/bytes.hpp"

namespace dxt {

namespace {

using Palette = std::array<std::array<std::uint8_t, 4>, 4>;

std::uint16_t rgb565(const std::uint8_t* p) {
    const unsigned r = (p[0] * 31u + 127u) / 255u;
    const unsigned g = (p[1] * 63u + 127u) / 255u;
    const unsigned b = (p[2] * 31u + 127u) / 255u;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

std::array<std::uint8_t, 4> erweitert(std::uint16_t c) {
    const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return {static_cast<std::uint8_t>((r * 255 + 15) / 31), static_cast<std::uint8_t>((g * 255 + 31) / 63),
            static_cast<std::uint8_t>((b * 255 + 15) / 31), 255};
}

Palette palette(std::uint16_t c0, std::uint16_t c1, bool drei_farben) {
    Palette p{erweitert(c0), erweitert(c1), {}, {}};
    for (int k = 0; k < 3; ++k) {
        const unsigned a = p[0][k], b = p[1][k];
        if (drei_farben) {
            p[2][k] = static_cast<std::uint8_t>((a + b) >> 1);
        } else {
            p[2][k] = static_cast<std::uint8_t>((2 * a + b + 1) / 3);
            p[3][k] = static_cast<std::uint8_t>((a + 2 * b + 1) / 3);
        }
    }
    p[2][3] = 255;
    p[3][3] = drei_farben ? 0 : 255;  // three-colour mode: entry 3 is transparent black
    return p;
}

std::array<std::uint8_t, 8> alphatabelle(unsigned a0, unsigned a1) {
    std::array<std::uint8_t, 8> t{static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
    if (a0 > a1) {
        for (unsigned i = 0; i < 6; ++i) t[2 + i] = static_cast<std::uint8_t>(((6 - i) * a0 + (1 + i) * a1) / 7);
    } else {
        for (unsigned i = 0; i < 4; ++i) t[2 + i] = static_cast<std::uint8_t>(((4 - i) * a0 + (1 + i) * a1) / 5);
        t[6] = 0;
        t[7] = 255;
    }
    return t;
}

// The endpoint search runs on kLanes blocks at once, one block per vector
// lane: every lane performs exactly the float operations of the scalar
// definition in the same order, so the bytes do not depend on the batching.
constexpr int kLanes = 4;
using V = float __attribute__((vector_size(4 * kLanes)));
using M = std::int32_t __attribute__((vector_size(4 * kLanes)));  // lane masks of comparisons
using U = std::uint32_t __attribute__((vector_size(4 * kLanes)));

bool irgendein(M m) {
    for (int i = 0; i < kLanes; ++i) {
        if (m[i]) return true;
    }
    return false;
}

bool alle(M m) {
    for (int i = 0; i < kLanes; ++i) {
        if (!m[i]) return false;
    }
    return true;
}

M gleich(V a, V b) { return std::bit_cast<M>(a) == std::bit_cast<M>(b); }

struct Vektor {
    V x, y, z;
};

V laenge(const Vektor& v) {
    const V q = v.x * v.x + v.y * v.y + v.z * v.z;
    V l;
    for (int i = 0; i < kLanes; ++i) l[i] = std::sqrt(q[i]);
    return l;
}

V kleiner(V a, V b) { return a < b ? a : b; }

Vektor geteilt(const Vektor& v, V l) { return {v.x / l, v.y / l, v.z / l}; }

Vektor waehle(M m, const Vektor& a, const Vektor& b) { return {m ? a.x : b.x, m ? a.y : b.y, m ? a.z : b.z}; }

// kLanes blocks: channels and the pixels minus their mean, in single precision.
struct Gruppe {
    V r[16], g[16], b[16];
    V x[16], y[16], z[16];

    // Lanes past `anzahl` repeat the last block; their results are dropped.
    Gruppe(const Block* const* bloecke, int anzahl) {
        float kanal[3][16][kLanes];
        for (int i = 0; i < kLanes; ++i) {
            const Block& px = *bloecke[std::min(i, anzahl - 1)];
            for (int k = 0; k < 16; ++k) {
                for (int c = 0; c < 3; ++c) kanal[c][k][i] = px[4 * k + c];
            }
        }
        std::memcpy(r, kanal[0], sizeof r);
        std::memcpy(g, kanal[1], sizeof g);
        std::memcpy(b, kanal[2], sizeof b);
        V mr{}, mg{}, mb{};
        for (int k = 0; k < 16; ++k) {
            mr += r[k] * 0.0625f;
            mg += g[k] * 0.0625f;
            mb += b[k] * 0.0625f;
        }
        for (int k = 0; k < 16; ++k) {
            x[k] = r[k] - mr;
            y[k] = g[k] - mg;
            z[k] = b[k] - mb;
        }
    }

    // C·v with C = Σ d dᵀ, evaluated as Σ d (d·v) in pixel order: this order
    // is what makes the bytes reproducible, a precomputed C would round
    // differently.
    Vektor mal(const Vektor& v) const {
        Vektor w{V{}, V{}, V{}};
        for (int k = 0; k < 16; ++k) {
            const V s = x[k] * v.x + y[k] * v.y + z[k] * v.z;
            w.x += x[k] * s;
            w.y += y[k] * s;
            w.z += z[k] * s;
        }
        return w;
    }

    // The principal axis of each block's colours by power iteration. Blocks
    // whose pixels all share r + g + b give C·(1,1,1) = 0; starting there
    // would project every pixel onto one value and flatten a red/green block
    // into one colour, so those blocks start from the longest row of C
    // instead. Blocks of one colour (C = 0, axis (1,1,1)) never come here:
    // packe_farben settles them, so that row is at least 15/16 long.
    Vektor hauptachse() const {
        const V null{}, eins = null + 1.0f;
        Vektor v = mal({eins, eins, eins});
        V l = laenge(v);
        const M flach = l < 1e-6f;
        if (irgendein(flach)) {
            for (const Vektor& e : {Vektor{eins, null, null}, Vektor{null, eins, null}, Vektor{null, null, eins}}) {
                const Vektor zeile = mal(e);
                const V lz = laenge(zeile);
                const M nimm = flach & (lz > l);
                v = waehle(nimm, zeile, v);
                l = nimm ? lz : l;
            }
        }
        v = geteilt(v, l);
        M fest{};
        for (int i = 0; i < 7 && !alle(fest); ++i) {
            const Vektor w = mal(v);
            const V lw = laenge(w);
            fest |= lw < 1e-6f;
            const Vektor neu = waehle(fest, v, geteilt(w, lw));
            // An axis that came back bit for bit would only repeat itself.
            fest |= gleich(neu.x, v.x) & gleich(neu.y, v.y) & gleich(neu.z, v.z);
            v = neu;
        }
        return v;
    }
};

void schreibe_block(std::uint8_t* ziel, std::uint16_t c0, std::uint16_t c1, std::uint32_t wort) {
    const std::span<std::uint8_t, 8> block(ziel, 8);
    bytes::setze_u16(block, 0, c0);
    bytes::setze_u16(block, 2, c1);
    bytes::setze_u32(block, 4, wort);
}

void packe_gruppe(const Block* const* bloecke, std::uint8_t* const* ziele, int anzahl) {
    const Gruppe gr(bloecke, anzahl);
    const Vektor v = gr.hauptachse();

    // Ends of the projection; the first pixel wins a tie.
    V tmin = V{} + 3.4028235e38f, tmax = V{} - 3.4028235e38f;
    M lo{}, hi{};
    for (int k = 0; k < 16; ++k) {
        const V t = gr.x[k] * v.x + gr.y[k] * v.y + gr.z[k] * v.z;
        const M unten = t < tmin, oben = t > tmax;
        tmin = unten ? t : tmin;
        lo = unten ? M{} + k : lo;
        tmax = oben ? t : tmax;
        hi = oben ? M{} + k : hi;
    }

    // Four-colour palettes per lane; a lane whose ends quantise to one
    // colour gets index word 0.
    float eintraege[4][3][kLanes];
    std::uint16_t c0[kLanes], c1[kLanes];
    for (int i = 0; i < kLanes; ++i) {
        const Block& px = *bloecke[std::min(i, anzahl - 1)];
        const std::uint16_t a = rgb565(&px[4 * hi[i]]), b = rgb565(&px[4 * lo[i]]);
        c0[i] = a > b ? a : b;
        c1[i] = a > b ? b : a;
        const Palette p = palette(c0[i], c1[i], false);
        for (int e = 0; e < 4; ++e) {
            for (int c = 0; c < 3; ++c) eintraege[e][c][i] = p[e][c];
        }
    }
    V pal[4][3];
    std::memcpy(pal, eintraege, sizeof pal);
    // Squared distances are integers below 2^18, exact in float. The index
    // is the first entry at the smallest distance, as a walk over 0..3 that
    // switches only when strictly closer would find.
    U wort{};
    for (int k = 0; k < 16; ++k) {
        V d[4];
        for (int e = 0; e < 4; ++e) {
            const V dr = gr.r[k] - pal[e][0], dg = gr.g[k] - pal[e][1], db = gr.b[k] - pal[e][2];
            d[e] = dr * dr + dg * dg + db * db;
        }
        const V m = kleiner(kleiner(d[0], d[1]), kleiner(d[2], d[3]));
        const U eins = U{} + 1;
        const U ab2 = eins + (eins & ~std::bit_cast<U>(d[2] == m));
        const U ab1 = eins + (ab2 & ~std::bit_cast<U>(d[1] == m));
        wort |= (ab1 & ~std::bit_cast<U>(d[0] == m)) << (2 * k);
    }
    for (int i = 0; i < anzahl; ++i) schreibe_block(ziele[i], c0[i], c1[i], c0[i] == c1[i] ? 0 : wort[i]);
}

bool einfarbig(const Block& px) {
    for (int k = 1; k < 16; ++k) {
        if (px[4 * k] != px[0] || px[4 * k + 1] != px[1] || px[4 * k + 2] != px[2]) return false;
    }
    return true;
}

}  // namespace

void packe_farben(std::span<const Block> bloecke, std::uint8_t* aus, std::size_t schritt) {
    const Block* gruppe[kLanes];
    std::uint8_t* ziele[kLanes];
    int anzahl = 0;
    for (std::size_t i = 0; i < bloecke.size(); ++i) {
        std::uint8_t* ziel = aus + i * schritt;
        // One colour: C = 0, the axis stays (1,1,1), every pixel projects to
        // 0, both ends are pixel 0. The search would find nothing else.
        if (einfarbig(bloecke[i])) {
            const std::uint16_t c = rgb565(bloecke[i].data());
            schreibe_block(ziel, c, c, 0);
            continue;
        }
        gruppe[anzahl] = &bloecke[i];
        ziele[anzahl] = ziel;
        if (++anzahl == kLanes) {
            packe_gruppe(gruppe, ziele, anzahl);
            anzahl = 0;
        }
    }
    if (anzahl > 0) packe_gruppe(gruppe, ziele, anzahl);
}

void packe_alpha_explizit(const Block& px, std::uint8_t* aus) {
    for (int j = 0; j < 8; ++j) {
        aus[j] = static_cast<std::uint8_t>((px[4 * (2 * j + 1) + 3] & 0xF0) | (px[4 * (2 * j) + 3] >> 4));
    }
}

void packe_alpha_interpoliert(const Block& px, std::uint8_t* aus) {
    using Bytes16 = std::uint8_t __attribute__((vector_size(16)));  // the 16 alphas side by side
    std::uint8_t werte[16];
    unsigned lo = 255, hi = 0;
    for (int k = 0; k < 16; ++k) {
        werte[k] = px[4 * k + 3];
        lo = std::min<unsigned>(lo, werte[k]);
        hi = std::max<unsigned>(hi, werte[k]);
    }
    Bytes16 alpha;
    std::memcpy(&alpha, werte, 16);
    const auto tabelle = alphatabelle(hi, lo);
    auto abstand = [&](std::uint8_t e) {
        const Bytes16 t = Bytes16{} + tabelle[e];
        return alpha > t ? alpha - t : t - alpha;
    };
    Bytes16 bester_abstand = abstand(0), beste{};
    for (std::uint8_t e = 1; e < 8; ++e) {
        const Bytes16 d = abstand(e);
        const auto naeher = d < bester_abstand;
        bester_abstand = naeher ? d : bester_abstand;
        beste = naeher ? Bytes16{} + e : beste;
    }
    std::memcpy(werte, &beste, 16);
    std::uint64_t bits = 0;
    for (int k = 0; k < 16; ++k) bits |= std::uint64_t{werte[k]} << (3 * k);
    aus[0] = static_cast<std::uint8_t>(hi);
    aus[1] = static_cast<std::uint8_t>(lo);
    for (int i = 0; i < 6; ++i) aus[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void lese_farbe(const std::uint8_t* block, bool dxt1, Block& px) {
    const std::span<const std::uint8_t, 8> b(block, 8);
    const auto c0 = bytes::u16_bei(b, 0);
    const auto c1 = bytes::u16_bei(b, 2);
    const Palette p = palette(c0, c1, dxt1 && c0 <= c1);
    for (int k = 0; k < 16; ++k) {
        const unsigned index = (block[4 + k / 4] >> (2 * (k % 4))) & 3;
        for (int c = 0; c < 4; ++c) px[4 * k + c] = p[index][c];
    }
}

void lese_alpha_explizit(const std::uint8_t* block, Block& px) {
    for (int k = 0; k < 16; ++k) {
        const unsigned nibble = (block[k / 2] >> (4 * (k % 2))) & 0xF;
        px[4 * k + 3] = static_cast<std::uint8_t>(nibble * 17);
    }
}

void lese_alpha_interpoliert(const std::uint8_t* block, Block& px) {
    const auto tabelle = alphatabelle(block[0], block[1]);
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
    for (int k = 0; k < 16; ++k) px[4 * k + 3] = tabelle[(bits >> (3 * k)) & 7];
}

}  // namespace dxt
