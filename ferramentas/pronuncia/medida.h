// Measures a letter-to-sound transcription against espeak-ng's Brazilian
// Portuguese one: both are brought to the phonetic engine's phoneme names,
// aligned phoneme by phoneme, and summed into error rate, identical words,
// identical stress and the commonest disagreements.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pronuncia {

// A word's phonemes in the engine's names and the index of the phoneme that
// carries the main stress, -1 when none does.
struct Transcricao {
  std::vector<std::string> fonemas;
  int tonica = -1;
};

// UTF-8 to Windows-1252; false when the text holds a character outside it.
bool ParaCp1252(std::string_view utf8, std::string& saida);

// The word split: a word whose FNV-1a hash of its UTF-8 bytes is 0 modulo 10
// is held out for measuring and never looked at while tuning the rules; the
// other nine tenths are the tuning words.
uint32_t Hash(std::string_view palavra);
inline bool Reservada(std::string_view palavra) { return Hash(palavra) % 10 == 0; }

enum class Conjunto { kReservadas, kAjuste, kTodas };

// The words of a UTF-8 word list that the measure can use: lower case
// letters only (names, abbreviations and compounds left out), at least two
// of them, all in Windows-1252; of the chosen set, every passo-th word.
// With minusculas, capitals are lowered first and names count as words.
std::vector<std::string> LerPalavras(const std::string& arquivo, Conjunto conjunto, int passo,
                                     bool minusculas = false);

// espeak-ng's pt-br transcription of one word (UTF-8), mapped to our
// phoneme names. espeak-ng keeps global state: one per process.
class Espeak {
 public:
  Espeak();
  ~Espeak();
  Espeak(const Espeak&) = delete;
  Espeak& operator=(const Espeak&) = delete;
  // False when espeak-ng did not read it as one plain word (it spelled it
  // or broke it into clauses).
  bool Transcrever(const std::string& palavraUtf8, Transcricao& t);
};

// espeak-ng's phoneme mnemonics of one word, each separated by "|" and
// carrying its stress mark, in our names.
bool MapearEspeak(std::string_view fonemas, Transcricao& t);

// The diphone voice's phonetic string of one word ("[ k/A/ z/a]") in our
// names.
Transcricao DeCadeiaFonetica(std::string_view cadeia);

// The phonetic engine's phoneme list of one word (header line, one line
// per phoneme with its optional ">" and "\xA8" marks, empty line, "__").
Transcricao DeListaDeFonemas(const std::vector<std::string>& lista);

// A phrase's phoneme list on one line: each word's phonemes (with their
// marks) separated by blanks, the words and pauses ("_," "_?") by " / ".
std::string LinhaDaFrase(const std::vector<std::string>& lista);

// Vowel phonemes (glides excluded): they count the syllables.
bool Vogal(std::string_view fonema);

// The sums of a measure.
struct Figuras {
  size_t palavras = 0;
  size_t fonemasReferencia = 0;
  size_t distancia = 0;
  size_t identicas = 0;
  size_t comTonicaReferencia = 0;  // words espeak-ng stresses
  size_t tonicaIgual = 0;          // of those, same stressed syllable
  size_t semTonicaNossa = 0;       // words we leave unstressed
  double TaxaDeErro() const { return fonemasReferencia ? 100.0 * distancia / fonemasReferencia : 0; }
  double Identicas() const { return palavras ? 100.0 * identicas / palavras : 0; }
  double Tonica() const { return comTonicaReferencia ? 100.0 * tonicaIgual / comTonicaReferencia : 0; }
  double SemTonica() const { return palavras ? 100.0 * semTonicaNossa / palavras : 0; }
};

// How the two transcriptions are compared.
struct Modo {
  bool fundirAbertas = false;  // open e/o counted as their closed vowels
  bool fundirCentral = false;  // the central a counted as a (the diphone voice has no such vowel)
};

class Comparacao {
 public:
  explicit Comparacao(Modo modo) : modo_(modo) {}
  void Somar(const std::string& palavra, Transcricao nossa, Transcricao referencia);
  const Figuras& Resultado() const { return figuras_; }
  // The figures and the top disagreements with up to exemplos words each.
  void Relatar(std::ostream& saida, size_t quantas, size_t exemplos) const;

 private:
  Modo modo_;
  Figuras figuras_;
  // (ours, espeak-ng's) with "-" for nothing: count and example words.
  std::map<std::pair<std::string, std::string>, std::pair<size_t, std::vector<std::string>>> trocas_;
};

// Our transcription of a word, from its Windows-1252 spelling.
using Transcritor = std::function<Transcricao(const std::string& cp1252)>;

// Sums every word (UTF-8) that espeak-ng reads as one into each comparison;
// returns how many it did not. With diferencas, every word whose phonemes or
// stress differ is written there: word, ours, espeak-ng's.
size_t Medir(Espeak& espeak, const std::vector<std::string>& palavras, const Transcritor& nossa,
             const std::vector<Comparacao*>& comparacoes, std::ostream* diferencas = nullptr);

// The phonemes with ">" before the stressed one, separated by blanks.
std::string Texto(const Transcricao& t);

// The phoneme pairs a transcription holds, with "_" at the word edges.
void SomarDifones(const Transcricao& t, std::set<std::pair<std::string, std::string>>& pares);

}  // namespace pronuncia
