// Rhythm and melody. Before the transcription, the preprocessed text is cut
// into word and punctuation tokens, each given a two-character class (from
// the keyword table, or its own character twice) and a three-digit pitch
// pattern chosen from the classes of the token and its neighbours. After it,
// the phoneme list becomes the lines sent to the synthesizer: each phoneme
// with its duration in milliseconds and, on up to three phonemes per word, a
// pitch target; where the voice lacks the diphone between two phonemes a
// short pause or glide is put between them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/limitada.h"
#include "tradutor/engine/uttsPortug.h"

namespace engine {

using plataforma::Limitada;

struct TDuracao {
  Limitada<2> phoneme;
  int duration = 100;  // milliseconds
};

struct TChave {
  std::string word;  // upper case
  Limitada<2> klass;
};

struct TProsodia {
  Limitada<3> previous, current, next;  // empty matches any class
  std::string pattern;                  // three characters
};

class UttsProsodia {
 public:
  static constexpr size_t kMaxDuracoes = 100;
  static constexpr size_t kMaxChaves = 1000;
  static constexpr size_t kMaxRegras = 300;
  static constexpr size_t kMaxDifones = 200000;

  // Shows one problem of the prosody file to the user (a message box).
  std::function<void(std::string_view)> aviso;

  // Reads the sections [DURAÇÃO], [CHAVES] and [PROSÓDIA]. Every problem is
  // shown through `aviso`; all but a bad number make the load fail. Tables
  // hold at most 100 durations, 1000 keywords and 300 pattern rules: further
  // lines of a full section are ignored.
  bool LoadProsody(std::string_view arquivo);
  // Reads the voice's diphones, one "A B" pair per line. False when the file
  // cannot be read. At most 200000 pairs are kept.
  bool LoadDiphoneList(std::string_view arquivo);
  void FreeDiphoneList() { difones_.clear(); }

  Lista TokenizePhrase(std::string_view texto) const;
  Lista AssignPatterns(const Lista& fichas, bool usarRegras) const;
  Lista BuildPhonemeLines(const Lista& fonemas, double fatorDuracao, double fatorTom);

  // The class of a listed word (upper case), empty when it is not listed.
  std::string LookupKey(std::string_view palavra) const;
  int PhonemeDuration(std::string_view simbolo) const;
  bool TemDifone(std::string_view a, std::string_view b) const;

  int Hertz() const { return hertz_; }
  const std::array<int, 10>& TabHertz() const { return tabHertz_; }

 private:
  enum class Secao { kLida, kAusente, kErro };
  Secao LerSecao(std::string_view arquivo, std::string_view cabecalho,
                 const std::function<bool(std::string_view)>& linha);
  bool LerDuracao(std::string_view linha);
  bool LerChave(std::string_view linha);
  bool LerProsodia(std::string_view linha);
  void SortKeys();
  void Avisar(std::string_view texto) const;

  std::string NextToken(std::string_view texto, size_t& p, bool& pontuacao) const;
  std::string PitchTarget(int& estado, bool fimDaPalavra, const std::string& padrao, double fatorTom) const;
  void CheckDiphone(Lista& saida);

  std::vector<TDuracao> duracoes_;
  std::vector<TChave> chaves_;
  std::vector<TProsodia> regras_;
  int hertz_ = 230;
  std::array<int, 10> tabHertz_{};  // percent of the base pitch; 0 gives no target
  std::vector<std::string> difones_;  // "A-B", sorted without regard to case

  // The line builder's pair of phonemes, for the diphone test.
  std::string anterior_ = "_";
  std::string atual_;
};

}  // namespace engine
