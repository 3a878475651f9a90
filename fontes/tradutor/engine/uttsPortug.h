// Phonetic transcription: the pattern list of a phrase in, its phoneme list
// out. Each word is looked up in the exceptions, given its stressed vowel and
// rewritten letter group by letter group by the first rule of its letter's
// chain whose contexts fit; punctuation becomes pauses, and a final r or s
// is joined to a following vowel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tradutor/engine/uttsExcessoes.h"
#include "tradutor/engine/uttsInic.h"

namespace engine {

// The lists handed from stage to stage, Windows-1252 lines.
using Lista = std::vector<std::string>;

class UttsPortug {
 public:
  UttsPortug(UttsInic& regras, UttsExcessoes& excecoes) : regras_(regras), excecoes_(excecoes) {}

  // The rules, then the exceptions; true when both were read.
  bool LoadDictionaries(std::string_view arquivoRegras, std::string_view arquivoExcecoes);
  void FreeRules() { regras_.FreeRules(); }

  // Pattern lines "555|TOKEN" in. Out: ";" + the pattern line for every
  // token, then its phonemes one per line (">" marks the stressed one), an
  // empty line after every word, pause lines for punctuation, "__" last.
  Lista TranscribePhrase(const Lista& padroes);

  void TranscribeWord(std::string_view palavra, int tonica, Lista& lista);
  static void PausePhoneme(unsigned char c, Lista& lista);
  static bool IsUnstressedWord(std::string_view palavra);
  static void ApplyLiaison(Lista& lista);

 private:
  bool MatchCenter(const TRegra& r, int p) const;
  bool MatchLeft(const TRegra& r, int p) const;
  bool MatchRight(const TRegra& r, int p) const;
  const TRegra* RegraEm(int p) const;

  // W[c] for 1 <= c <= N, 0 elsewhere.
  unsigned char W(int c) const {
    return c >= 1 && c <= n_ ? static_cast<unsigned char>(palavra_[static_cast<size_t>(c - 1)]) : 0;
  }

  UttsInic& regras_;
  UttsExcessoes& excecoes_;
  std::string palavra_;  // the word being matched
  int n_ = 0;
};

}  // namespace engine
