// The help box: which text explains what the mouse points at, and the word
// wrap that fits it to the box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "stand.hpp"

namespace fenster {

inline constexpr std::string_view HILFE_ANZUG =
    "Full outfits from Double Agent. A-D are Sam's four Chaos Theory suits - the game picks one per mission. "
    "Example: tick cozumel under A and C, and those two suits become Cozumel in game; B and D stay untouched. Faces "
    "stay fully animated. SHOW ORIGINALS opens the gallery so you can see which suit hides behind each letter.";
inline constexpr std::string_view HILFE_EINBAU =
    "Puts everything above into the game. You pick SplinterCell3.exe; a backup is kept of every file that is "
    "touched.";
inline constexpr std::string_view HILFE_WIEDERHERSTELLEN =
    "Puts the original game back, exactly as it was. Safe to press at any time.";
inline constexpr std::string_view HILFE_SPENDE =
    "Opens the PayPal donation page in your browser, or scan the code with your phone. The mod is free either way.";
inline constexpr std::string_view HILFE_GALERIE =
    "Big textured renders of every model on a neutral background - the originals right next to their replacements, "
    "for comparing.";
inline constexpr std::string_view HILFE_ORIGINALE =
    "Opens the gallery at the original A-D suits, so you can see which letter is which outfit before you assign "
    "anything.";

// Greedy wrap to lines of at most n characters (Unicode scalar values);
// words are runs of non-white-space, a longer word stands alone uncut.
std::vector<std::string> umbrechen(std::string_view text, std::size_t n);

// The text for the target under the mouse (`maus_id`), else the preview item's.
std::string_view hilfetext(const Stand& st);

// The most lines any help text needs at width n: the box is made that tall
// so it does not jump while the mouse moves.
std::size_t hilfe_zeilen_max(std::size_t n);

}  // namespace fenster
