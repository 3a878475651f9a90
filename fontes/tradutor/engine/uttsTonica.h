// The stressed-vowel finder: where a word's stress falls, from its written
// accents or, for unaccented words, from its ending.
#pragma once

#include <string_view>

namespace engine {

// The 1-based position of the stressed vowel of the word, 0 when it has no
// vowel. Case does not matter.
int FindStressedVowel(std::string_view palavra);

}  // namespace engine
