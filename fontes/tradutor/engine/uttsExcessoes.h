// The exceptions dictionary: whole words replaced by another written form
// before the letter-to-sound rules read them, so that irregular words can be
// given the accents or letters that the rules then read right.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One exception: the word as written and the text that takes its place,
// both upper case.
struct palavra_alias {
  std::string word;
  std::string replacement;
};

class UttsExcessoes {
 public:
  static constexpr size_t kMaxExcecoes = 15000;
  static constexpr size_t kMaxLinha = 255;  // the rest of a longer line is ignored

  // Empties the table, reads the file ("WORD=REPLACEMENT|comment" lines,
  // upper-cased, nothing trimmed; empty lines skipped; at most 15000 entries)
  // and sorts it. False when the file cannot be opened.
  bool LoadExceptions(std::string_view arquivo);
  // Replaces the upper-case word in place when the table holds it, or holds
  // it without its final S and M letters, which are then put back.
  void LookupException(std::string& palavra) const;
  void Esvaziar() { tabela_.clear(); }
  size_t Quantas() const { return tabela_.size(); }

 private:
  void SortExceptions(int primeiro, int ultimo);
  const palavra_alias* Buscar(std::string_view palavra) const;

  std::vector<palavra_alias> tabela_;
};

}  // namespace engine
