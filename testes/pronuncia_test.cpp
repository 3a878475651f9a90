// The pronunciation measure and our rules: the espeak-ng mapping, the
// comparison, the figures of both rule sets over the held-out words, the
// engine's golden list and the generated diphone list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "medida.h"
#include "plataforma/texto1252.h"
#include "tradutor/diphone/lts.h"
#include "tradutor/engine/tts.h"
#include "tradutor/engine/uttsPortug.h"

namespace {

using pronuncia::Transcricao;

// The engine's phoneme inventory: what the voice holds.
const std::set<std::string> kInventario{"_", "a", "@",  "b",  "d", "e", "ee", "en", "f", "g", "h",
                                        "i", "in", "j",  "k",  "l", "lh", "m", "m2", "n", "nh", "o",
                                        "on", "oo", "p", "r",  "r2", "rr", "s", "s2", "t", "u", "un",
                                        "v",  "w",  "x", "y",  "z"};

TEST(MapeamentoEspeak, MnemonicsBecomeOurPhonemesWithTheirStress) {
  struct Caso {
    const char* espeak;
    const char* nossos;
  } casos[] = {
      {"k|'a|z|&|", "k >a z @"},                 // reduced final a
      {"b|'eI|N|", "b >en m2"},                  // final -em: nasal e and its glide
      {"'o|m|eI|N|s#|", ">o m en m2 s2"},        // homens
      {"t|'eI|m|p|U|", "t >en p u"},             // m before a consonant only nasalises
      {"k|'&~|N|t|U|", "k >@ t u"},              // canto
      {"k|'&~|m|&|", "k >@ m @"},                // cama keeps its m
      {"f|'i|l|j|U|", "f >i lh u"},              // the palatal l
      {"m|'a|r|", "m >a r2"},                    // final r
      {"p|'O|*|@-|t|&|", "p >oo r t @"},         // coda tap and its short vowel
      {"x|'a|t|U|", "h >a t u"},                 // strong r
      {"k|'&~|y|s|", "k >@ y s2"},               // glide after a vowel, final s
      {"l|'eI|tS|y|", "l >e y t x i"},           // affricate, reduced final e
      {"dZ|'i|;|&|", "d j >i @"},                // hiatus mark dropped
      {"p|'&U~|", "p >@ w"},                     // pão
      {"p|R|,o|s|'E|g|y|", "p r o s >ee g i"},  // secondary stress ignored
      {"s|'o|N|", "s >on"},
  };
  for (const auto& c : casos) {
    Transcricao t;
    ASSERT_TRUE(pronuncia::MapearEspeak(c.espeak, t)) << c.espeak;
    EXPECT_EQ(pronuncia::Texto(t), c.nossos) << c.espeak;
  }
  Transcricao t;
  EXPECT_FALSE(pronuncia::MapearEspeak(",E|_||a|g|'u|d|U|_|", t)) << "a spelled word is left out";
  ASSERT_TRUE(pronuncia::MapearEspeak("k|'Q|a|", t));
  EXPECT_EQ(pronuncia::Texto(t), "k >?Q a") << "an unknown mnemonic stays visible, with its stress";
}

TEST(MapeamentoEspeak, DiphoneStringsAndEngineListsBecomeOurPhonemes) {
  struct Caso {
    const char* cadeia;
    const char* nossos;
  } casos[] = {
      {"[ k/A/ z/a]", "k >a z a"},
      {"[ p/A~w]", "p >@ w"},
      {"[ p/a/ r/a/ b/E~ys]", "p a r a b >en m2 s2"},
      {"[ tch/I/a]", "t x >i a"},
      {"[ m/A/r]", "m >a r2"},
      {"[ l/U/s]", "l >u s2"},
      {"[ b/O^/ l/u]", "b >o l u"},
      {"[ kw/A/ t/ r/u]", "k w >a t r u"},
      {"[ rr/a/ p/O^/ z/a]", "h a p >o z a"},
      {"[ /_r][ /_s]", "?_r ?_s"},
  };
  for (const auto& c : casos) EXPECT_EQ(pronuncia::Texto(pronuncia::DeCadeiaFonetica(c.cadeia)), c.nossos) << c.cadeia;

  const engine::Lista lista{";555|CASA", "k", ">a", "z", "\xA8@", "", "__"};
  EXPECT_EQ(pronuncia::Texto(pronuncia::DeListaDeFonemas(lista)), "k >a z @");
}

TEST(Comparacao, CountsEditsIdenticalWordsStressAndTheirDisagreements) {
  auto t = [](const char* s) {
    Transcricao r;
    EXPECT_TRUE(pronuncia::MapearEspeak(s, r));
    return r;
  };
  pronuncia::Comparacao distintas({false, false}), fundidas({true, false});
  for (auto* c : {&distintas, &fundidas}) {
    c->Somar("bola", t("b|'o|l|&"), t("b|'O|l|&"));      // open o read closed
    c->Somar("casa", t("k|'a|z|&"), t("k|'a|z|&"));      // identical
    c->Somar("caqui", t("k|'a|k|i"), t("k|a|k|'i"));     // stress one syllable off
    c->Somar("mar", t("m|a|r"), t("m|'a|r"));            // we leave it unstressed
  }
  const auto& d = distintas.Resultado();
  EXPECT_EQ(d.palavras, 4u);
  EXPECT_EQ(d.fonemasReferencia, 15u);
  EXPECT_EQ(d.distancia, 1u);
  EXPECT_EQ(d.identicas, 3u);
  EXPECT_EQ(d.tonicaIgual, 2u);
  EXPECT_EQ(d.semTonicaNossa, 1u);
  EXPECT_EQ(fundidas.Resultado().distancia, 0u);
  EXPECT_EQ(fundidas.Resultado().identicas, 4u);
  std::ostringstream relato;
  distintas.Relatar(relato, 20, 3);
  EXPECT_NE(relato.str().find("  o -> oo  1  bola\n"), std::string::npos) << relato.str();
}

// The word lists and the figures need the system's word list.
class ListaDoSistema : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(MIRTALAN_DICIONARIO)) GTEST_SKIP() << MIRTALAN_DICIONARIO " missing";
  }
};

TEST_F(ListaDoSistema, HeldOutWordsAreATenthAndNeverTuningWords) {
  auto todas = pronuncia::LerPalavras(MIRTALAN_DICIONARIO, pronuncia::Conjunto::kTodas, 1);
  auto reservadas = pronuncia::LerPalavras(MIRTALAN_DICIONARIO, pronuncia::Conjunto::kReservadas, 1);
  auto ajuste = pronuncia::LerPalavras(MIRTALAN_DICIONARIO, pronuncia::Conjunto::kAjuste, 1);
  EXPECT_EQ(reservadas.size() + ajuste.size(), todas.size());
  EXPECT_GE(reservadas.size(), 5000u);
  EXPECT_NEAR(static_cast<double>(reservadas.size()) / todas.size(), 0.1, 0.01);
  std::set<std::string> r(reservadas.begin(), reservadas.end());
  for (const auto& p : ajuste) ASSERT_FALSE(r.count(p)) << p;
  EXPECT_TRUE(std::all_of(todas.begin(), todas.end(), [](const std::string& p) { return p[0] >= 'a' || p[0] < 0; }));
}

// The engine's rules and exceptions from the source tree.
class RegrasDoMotor {
 public:
  RegrasDoMotor() : portug_(inic_, excecoes_) {
    carregou_ = portug_.LoadDictionaries(MIRTALAN_DADOS_FONTE "/motor/portug.nrl",
                                         MIRTALAN_DADOS_FONTE "/motor/portug.exc");
  }
  ~RegrasDoMotor() { portug_.FreeRules(); }
  bool Carregou() const { return carregou_; }
  engine::Lista Frase(const std::string& utf8) {
    engine::Lista padroes;
    std::istringstream e(plataforma::Utf8Para1252(utf8));
    for (std::string ficha; e >> ficha;) padroes.push_back("555|" + ficha);
    return portug_.TranscribePhrase(padroes);
  }
  Transcricao operator()(const std::string& cp1252) {
    return pronuncia::DeListaDeFonemas(portug_.TranscribePhrase({"555|" + cp1252}));
  }

 private:
  engine::UttsInic inic_;
  engine::UttsExcessoes excecoes_;
  engine::UttsPortug portug_;
  bool carregou_ = false;
};

// Both rule sets over every held-out word. The bars sit a little under the
// figures reached, so a change that makes the reading worse fails here.
TEST_F(ListaDoSistema, BothRuleSetsKeepTheirFiguresOnTheHeldOutWords) {
  pronuncia::Espeak espeak;
  auto palavras = pronuncia::LerPalavras(MIRTALAN_DICIONARIO, pronuncia::Conjunto::kReservadas, 1);

  diphone::RegrasLts lts;
  ASSERT_TRUE(lts.LtsLoadRules(MIRTALAN_DADOS_FONTE "/regras.rgr"));
  ASSERT_TRUE(lts.LtsLoadExceptions(MIRTALAN_DADOS_FONTE "/portug.exc"));
  pronuncia::Comparacao difone({true, true});
  pronuncia::Medir(espeak, palavras,
                   [&](const std::string& p) { return pronuncia::DeCadeiaFonetica(lts.LtsTranslate(p)); }, {&difone});
  const auto& d = difone.Resultado();
  EXPECT_LE(d.TaxaDeErro(), 1.1);
  EXPECT_GE(d.Identicas(), 92.5);
  EXPECT_GE(d.Tonica(), 97.8);

  RegrasDoMotor motor;
  ASSERT_TRUE(motor.Carregou());
  pronuncia::Comparacao distintas({false, false}), fundidas({true, false});
  pronuncia::Medir(espeak, palavras, std::ref(motor), {&distintas, &fundidas});
  const auto& m = distintas.Resultado();
  EXPECT_GE(m.palavras, 5000u);
  EXPECT_LE(m.TaxaDeErro(), 0.8);
  EXPECT_GE(m.Identicas(), 93.5);
  EXPECT_GE(m.Tonica(), 98.5);
  EXPECT_LE(m.SemTonica(), 0.1);
  EXPECT_LE(fundidas.Resultado().TaxaDeErro(), 0.5);
  EXPECT_GE(fundidas.Resultado().Identicas(), 96.5);
}

TEST(RegrasDoMotorTest, GoldenWordsAndPhrasesReadAsCheckedByHand) {
  RegrasDoMotor motor;
  ASSERT_TRUE(motor.Carregou());
  std::ifstream f(MIRTALAN_TESTES_DADOS "/ouro_motor.txt");
  ASSERT_TRUE(f) << "ouro_motor.txt";
  int palavras = 0, frases = 0;
  for (std::string linha; std::getline(f, linha);) {
    if (linha.empty() || linha[0] == '#') continue;
    const size_t tab = linha.find('\t');
    ASSERT_NE(tab, std::string::npos) << linha;
    const std::string texto = linha.substr(0, tab);
    EXPECT_EQ(pronuncia::LinhaDaFrase(motor.Frase(texto)), linha.substr(tab + 1)) << texto;
    (texto.find(' ') == std::string::npos ? palavras : frases)++;
  }
  EXPECT_GE(palavras, 150);
  EXPECT_GE(frases, 20);
}

// Whole phrases through every text stage, numbers and abbreviations among
// them, down to the lines the synthesizer receives.
TEST(RegrasDoMotorTest, GoldenPhrasesGiveTheirPhonemeLines) {
  engine::Tts motor(nullptr, [](std::string_view aviso) { ADD_FAILURE() << aviso; });
  const std::string base = MIRTALAN_DADOS_FONTE "/motor/portug";
  ASSERT_TRUE(motor.CarregarLinguagem({base + ".nrl", base + ".exc", base + ".abr", base + ".pro", MIRTALAN_DFN}))
      << motor.TtsErrorText();
  std::ifstream f(MIRTALAN_TESTES_DADOS "/ouro_pho.txt");
  ASSERT_TRUE(f) << "ouro_pho.txt";
  int frases = 0;
  for (std::string linha; std::getline(f, linha);) {
    if (linha.empty() || linha[0] == '#') continue;
    std::vector<std::string> campos;
    for (size_t de = 0, tab;; de = tab + 1) {
      tab = linha.find('\t', de);
      campos.push_back(linha.substr(de, tab - de));
      if (tab == std::string::npos) break;
    }
    const std::string texto = campos.front();
    campos.erase(campos.begin());
    engine::Lista linhas = motor.PrepararFala(plataforma::Utf8Para1252(texto), 0.8, 1.0).linhas;
    for (std::string& l : linhas) l = plataforma::Texto1252ParaUtf8(l);
    EXPECT_EQ(linhas, campos) << texto;
    ++frases;
  }
  EXPECT_GE(frases, 20);
}

// Every game word is said alone at the end of a round: each must carry a
// stress mark, and every phoneme must be one the voice holds.
TEST(RegrasDoMotorTest, GameWordsAreStressedAndUseOnlyTheInventory) {
  RegrasDoMotor motor;
  ASSERT_TRUE(motor.Carregou());
  std::ifstream f(MIRTALAN_DADOS_FONTE "/mirtalan.pal");
  ASSERT_TRUE(f);
  int n = 0;
  for (std::string palavra; std::getline(f, palavra); ++n) {
    Transcricao t = motor(palavra);
    EXPECT_GE(t.tonica, 0) << palavra;
    for (const auto& fon : t.fonemas) EXPECT_TRUE(kInventario.count(fon)) << palavra << ": " << fon;
  }
  EXPECT_GE(n, 320);
}

// The voice's diphone list: each pair once, every phoneme between
// pauses, only phonemes of the inventory, and every pair the rules give for
// the game's words, inside a word and from one word to the next.
TEST(RegrasDoMotorTest, VoiceHoldsEveryPairOfTheGameWords) {
  std::ifstream f(MIRTALAN_DFN);
  ASSERT_TRUE(f) << MIRTALAN_DFN;
  std::vector<std::string> linhas;
  for (std::string l; std::getline(f, l);) linhas.push_back(l);
  std::set<std::string> dfn(linhas.begin(), linhas.end());
  EXPECT_EQ(dfn.size(), linhas.size());
  std::set<std::string> fonemas;
  for (const auto& l : linhas) {
    const size_t traco = l.find('-', 1);
    ASSERT_NE(traco, std::string::npos) << l;
    for (const auto& fon : {l.substr(0, traco), l.substr(traco + 1)}) {
      EXPECT_TRUE(kInventario.count(fon)) << l;
      fonemas.insert(fon);
    }
  }
  for (const auto& fon : fonemas) {
    EXPECT_TRUE(dfn.count("_-" + fon)) << fon;
    EXPECT_TRUE(dfn.count(fon + "-_")) << fon;
  }

  RegrasDoMotor motor;
  ASSERT_TRUE(motor.Carregou());
  std::ifstream pal(MIRTALAN_DADOS_FONTE "/mirtalan.pal");
  std::vector<std::string> palavras;
  for (std::string p; std::getline(pal, p);) palavras.push_back(p);
  ASSERT_GE(palavras.size(), 2u);
  for (size_t i = 0; i + 1 < palavras.size(); ++i) {
    // Two words in one phrase, so the pair across them and the liaison of a
    // final r or s are there too.
    std::vector<std::string> seq;
    for (const auto& l : motor.Frase(palavras[i] + " " + palavras[i + 1])) {
      if (l.empty() || l[0] == ';' || l[0] == '_') continue;
      seq.push_back(l[0] == '>' ? l.substr(1) : l);
    }
    for (size_t k = 0; k + 1 < seq.size(); ++k)
      EXPECT_TRUE(dfn.count(seq[k] + "-" + seq[k + 1])) << palavras[i] << " " << palavras[i + 1] << ": "
                                                        << seq[k] << "-" << seq[k + 1];
  }
}

}  // namespace
