// The build's own voice for the synthesizer library: it holds exactly the
// diphones of the generated diphone list, every ordered pair of the
// inventory the engine's rules write, and speaks phrases with the right
// durations, the asked-for melody and no clicks where diphones meet; the
// game's words, through the engine's text stages, last about as long as
// espeak-ng says them and sound as loud as the game's recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoio_mbrola.h"
#include "espeak_br.h"
#include "mbrola.h"
#include "plataforma/wav.h"
#include "tradutor/engine/tts.h"
#include "voz.h"

namespace {

const std::string kVoz = MIRTALAN_DIR_MOTOR "/mirvoz";
const std::string kLista = MIRTALAN_DIR_MOTOR "/portug.dfn";

const std::vector<std::string> kInventario = {
    "_", "a", "@", "b", "d", "e", "ee", "en", "f", "g", "h", "i", "in", "j", "k", "l", "lh", "m", "m2",
    "n", "nh", "o", "on", "oo", "p", "r", "r2", "rr", "s", "s2", "t", "u", "un", "v", "w", "x", "y", "z"};
const std::set<std::string> kVogais = {"a", "@", "e", "ee", "en", "i", "in", "o", "on", "oo", "u", "un"};

TEST(VozMotor, HoldsEveryDiphoneOfItsListAndNoOther) {
  const std::string bytes = apoio::LerArquivo(kVoz);
  std::string erro;
  const auto voz = mbrola::LerVoz(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &erro);
  ASSERT_TRUE(voz) << erro;
  std::set<std::string> naVoz;
  for (size_t a = 0; a < voz->fonemas.size(); ++a)
    for (size_t b = 0; b < voz->fonemas.size(); ++b)
      if (voz->Difone(a, b)) naVoz.insert(voz->fonemas[a] + "-" + voz->fonemas[b]);
  std::set<std::string> naLista;
  for (const std::string& l : apoio::Linhas(apoio::LerArquivo(kLista))) EXPECT_TRUE(naLista.insert(l).second) << l;
  EXPECT_EQ(naVoz, naLista);
  // Whatever pair the rules write is there, the pause on either side too.
  EXPECT_EQ(std::set<std::string>(voz->fonemas.begin(), voz->fonemas.end()),
            std::set<std::string>(kInventario.begin(), kInventario.end()));
  EXPECT_EQ(naVoz.size(), kInventario.size() * kInventario.size());
}

// One phoneme line as the test reads it back, to know what to expect.
struct Fone {
  std::string nome;
  double inicio, duracao;  // samples
  std::vector<std::pair<double, double>> pontos;  // time in samples, Hz
};

std::vector<Fone> Ler(const std::vector<std::string>& linhas) {
  std::vector<Fone> r;
  double t = 0;
  for (const std::string& l : linhas) {
    std::istringstream s(l);
    Fone f;
    double ms;
    s >> f.nome >> ms;
    f.inicio = t;
    f.duracao = ms * 16;
    for (double p, hz; s >> p >> hz;) f.pontos.push_back({t + f.duracao * p / 100, hz});
    t += f.duracao;
    r.push_back(f);
  }
  return r;
}

double Melodia(const std::vector<Fone>& fones, double t) {
  std::vector<std::pair<double, double>> p;
  for (const Fone& f : fones) p.insert(p.end(), f.pontos.begin(), f.pontos.end());
  if (t <= p.front().first) return p.front().second;
  for (size_t i = 1; i < p.size(); ++i)
    if (t <= p[i].first) return p[i - 1].second + (p[i].second - p[i - 1].second) * (t - p[i - 1].first) / (p[i].first - p[i - 1].first);
  return p.back().second;
}

// Phrases written by hand with the engine's phoneme names and melodies like
// the engine's: a rise on the stressed syllable, a fall or a final rise.
const std::vector<std::vector<std::string>> kFrases = {
    // bom dia, tudo bem?
    {"_ 100", "b 60", "on 120 50 120", "d 60", "i 110 80 150", "@ 90 50 110", "_ 200", "t 60", "u 80 50 120",
     "d 50", "u 70", "b 60", "en 140 80 150", "m2 80 50 180", "_ 100"},
    // a casa é bonita.
    {"_ 80", "a 90 50 130", "k 70", "a 120 80 160", "z 70", "@ 90 50 120", "ee 150 80 150", "b 60",
     "o 80 50 130", "n 60", "i 130 80 160", "t 70", "@ 110 50 95", "_ 150"},
    // o jogo da forca
    {"_ 50", "u 70 50 125", "j 80", "o 130 80 165", "g 60", "u 80 50 120", "d 50", "@ 80 50 115", "f 80",
     "o 140 80 155", "r2 60", "k 70", "@ 120 50 90", "_ 100"},
};

TEST(VozMotor, PhrasesHaveTheirDurationsMelodyAndNoClicks) {
  ASSERT_EQ(init_MBR(const_cast<char*>(kVoz.c_str())), 0);
  double piorDuracao = 0, piorAltura = 0, saltoJuntas = 0, saltoDentro = 0;
  size_t quadros = 0, dentro = 0;
  for (const std::vector<std::string>& frase : kFrases) {
    reset_MBR();
    const std::vector<short> x = apoio::Falar(frase);
    EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
    const std::vector<Fone> fones = Ler(frase);
    const double total = fones.back().inicio + fones.back().duracao;
    // Duration: within one period of the voice's pitch.
    piorDuracao = std::max(piorDuracao, std::fabs(double(x.size()) - total));
    EXPECT_LE(std::fabs(double(x.size()) - total), 16000.0 / 112) << frase[1];

    // Pitch, on every vowel, in frames that lie inside one diphone: the
    // window of a frame that straddles the hand-over from one diphone to
    // the next sees two waveforms and no longer measures the period alone.
    for (const Fone& f : fones) {
      if (!kVogais.count(f.nome)) continue;
      const double margem = 15 * 16, meio = f.inicio + f.duracao / 2;
      for (auto [de, ate] : {std::pair{f.inicio + margem, meio - margem}, std::pair{meio + margem, f.inicio + f.duracao - margem}}) {
        for (double t = de; t <= ate; t += 80) {
          const double medida = apoio::AlturaEm(x, size_t(t));
          if (medida == 0) continue;
          const double alvo = Melodia(fones, t);
          ++quadros;
          const double erro = std::fabs(medida - alvo) / alvo;
          piorAltura = std::max(piorAltura, erro);
          dentro += erro <= 0.02;
          EXPECT_LE(erro, 0.05) << f.nome << " em " << t << ": " << medida << " Hz, alvo " << alvo;
        }
      }
    }

    // Joins: the largest step between two samples within 2 ms of a
    // phoneme's centre, where one diphone hands over to the next, against
    // the largest step anywhere else.
    std::vector<bool> junta(x.size(), false);
    for (const Fone& f : fones) {
      const long c = long(f.inicio + f.duracao / 2);
      for (long i = std::max(0L, c - 32); i < std::min(long(x.size()), c + 32); ++i) junta[size_t(i)] = true;
    }
    for (size_t i = 1; i < x.size(); ++i) {
      const double salto = std::fabs(double(x[i]) - x[i - 1]);
      (junta[i] ? saltoJuntas : saltoDentro) = std::max(junta[i] ? saltoJuntas : saltoDentro, salto);
    }
  }
  close_MBR();
  // Frames whose window still sees two different periods measure a little
  // off: nearly all of them must be within 2%, and none far off.
  EXPECT_GT(quadros, 40u);
  EXPECT_GE(double(dentro), 0.95 * double(quadros));
  EXPECT_LE(saltoJuntas, saltoDentro);
  std::printf("duracao: pior erro %.0f amostras; altura: %zu quadros, %zu a 2%% ou menos, pior erro %.2f%%; "
              "maior salto nas juntas %.0f, dentro das unidades %.0f\n",
              piorDuracao, quadros, dentro, 100 * piorAltura, saltoJuntas, saltoDentro);
}

// Where speech is heard: the 10 ms frames (at `taxa`) louder than -40 dB of
// full scale. Gives the seconds from the first such frame to the end of the
// last, and adds each heard frame's energy and samples to the running sums.
struct Ouvido {
  double energia = 0;
  size_t amostras = 0;
  double Db() const { return 10 * std::log10(energia / double(amostras)); }
};

double Medir(const std::vector<float>& x, int taxa, Ouvido& ouvido) {
  const size_t quadro = size_t(taxa / 100);
  long primeiro = -1, ultimo = -1;
  for (size_t q = 0; (q + 1) * quadro <= x.size(); ++q) {
    double e = 0;
    for (size_t i = q * quadro; i < (q + 1) * quadro; ++i) e += double(x[i]) * x[i];
    if (e / double(quadro) < 1e-4) continue;
    ouvido.energia += e;
    ouvido.amostras += quadro;
    if (primeiro < 0) primeiro = long(q);
    ultimo = long(q);
  }
  return primeiro < 0 ? 0 : double(ultimo - primeiro + 1) / 100;
}

TEST(VozMotor, GameWordsLastLikeEspeakAndSoundAsLoudAsTheRecordings) {
  engine::Tts motor(nullptr, [](std::string_view) {});
  const std::string base = MIRTALAN_DIR_MOTOR "/portug";
  ASSERT_TRUE(motor.CarregarLinguagem({base + ".nrl", base + ".exc", base + ".abr", base + ".pro", base + ".dfn"}))
      << motor.TtsErrorText();
  ASSERT_EQ(init_MBR(const_cast<char*>(kVoz.c_str())), 0);
  // espeak-ng at its own rate and pitch, without the pitch flutter.
  espeak_br::Voz espeak({.variante = "mirtalan", .palavrasPorMinuto = 175, .altura = 50, .entonacao = 50});

  double segundosMotor = 0, segundosEspeak = 0;
  Ouvido motorOuvido, gravacoes, descartado;
  bool cortado = false;
  size_t palavras = 0;
  for (const std::string& palavra : apoio::Linhas(apoio::LerArquivo(MIRTALAN_DADOS "/mirtalan.pal"))) {
    if (palavra.empty()) continue;
    ++palavras;
    // The glue's factors at the default rate and pitch.
    const std::vector<short> x = apoio::Falar(motor.PrepararFala(palavra, 0.8, 1.0).linhas);
    std::vector<float> f(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      f[i] = float(x[i]) / 32768;
      cortado |= x[i] == 32767 || x[i] == -32768;
    }
    segundosMotor += Medir(f, 16000, motorOuvido);
    const espeak_br::Fala e = espeak.Falar(palavra);
    segundosEspeak += Medir(e.amostras, espeak.Taxa(), descartado);
  }
  close_MBR();
  for (const auto& arquivo : std::filesystem::directory_iterator(MIRTALAN_DADOS "/jogo")) {
    if (arquivo.path().extension() != ".wav") continue;
    const std::string bytes = apoio::LerArquivo(arquivo.path());
    plataforma::ImagemWav wav;
    ASSERT_TRUE(plataforma::LerImagemWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wav));
    ASSERT_EQ(wav.formato.bits, 8);
    std::vector<float> f(wav.bytes);
    for (size_t i = 0; i < wav.bytes; ++i) f[i] = (float(wav.amostras[i]) - 128) / 128;
    Medir(f, int(wav.formato.taxa), gravacoes);
  }
  std::printf("%zu palavras: motor %.1f s, espeak-ng %.1f s (%.0f%%); nivel: motor %.1f dB, gravacoes %.1f dB\n",
              palavras, segundosMotor, segundosEspeak, 100 * segundosMotor / segundosEspeak, motorOuvido.Db(),
              gravacoes.Db());
  EXPECT_GT(palavras, 300u);
  EXPECT_NEAR(segundosMotor / segundosEspeak, 1.0, 0.3);
  EXPECT_NEAR(motorOuvido.Db(), gravacoes.Db(), 2.0);
  EXPECT_FALSE(cortado);
}

}  // namespace
