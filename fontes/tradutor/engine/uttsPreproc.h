// Text preprocessing: whatever is not a plain word is written out in
// Portuguese words (numbers, ordinals, digit strings with hyphens, signs and
// symbols, listed abbreviations), and words made only of consonants are
// spelled. The result is text again, with the punctuation that the later
// stages turn into pauses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AbbreviationEntry {
  std::string key;        // upper case
  std::string expansion;  // trimmed, at most 999 characters
};

class UttsPreproc {
 public:
  static constexpr size_t kMaxAbreviaturas = 2000;
  static constexpr size_t kMaxExpansao = 999;

  // Empties the table and reads KEY=EXPANSION lines (trimmed; empty lines and
  // ";" comments skipped; lines after the 2000th entry ignored). False only
  // when the file does not exist.
  bool LoadAbbreviations(std::string_view arquivo);
  std::string PreprocessText(std::string_view texto) const;

  std::string ReadNumber(std::string_view t, size_t& p) const;
  std::string ReadWord(std::string_view t, size_t& p) const;
  static std::string CardinalWords(int64_t valor);
  static std::string OrdinalWords(char genero, int64_t valor);
  static std::string CharacterName(unsigned char c);
  // The expansion of the first entry whose key equals the word upper-cased;
  // empty when there is none or that entry's expansion is empty.
  std::string FindAbbreviation(std::string_view palavra) const;

  size_t Quantas() const { return tabela_.size(); }

 private:
  std::vector<AbbreviationEntry> tabela_;
};

}  // namespace engine
