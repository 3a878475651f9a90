// The synthesizer library through its C interface, on a tiny voice each test
// writes: a periodic vowel "a" (one period every 160 samples, 100 Hz), a
// noise "s", the pause, and every diphone of them but s-s.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoio_mbrola.h"
#include "formato.h"
#include "mbrola.h"

// Allocation that fails on demand: when `alocacoesAteFalhar` reaches 0,
// that allocation throws (once). The library calls this operator new too.
namespace {
int alocacoesAteFalhar = -1;  // -1: none fails
bool alocacaoFalhou = false;
}  // namespace

void* operator new(size_t n) {
  if (alocacoesAteFalhar >= 0 && alocacoesAteFalhar-- == 0) {
    alocacaoFalhou = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line, so that the compiler pairs it with operator new.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

namespace fmt = mbrola::formato;

constexpr uint32_t kPeriodo = 160;
constexpr uint32_t kMetade = 800;  // samples of each phoneme in a diphone
constexpr uint32_t kMargem = 2 * kPeriodo;

float Som(int fonema, uint32_t n) {
  if (fonema == 1) return float(8000 * std::cos(2 * M_PI * n / kPeriodo));
  if (fonema == 2) return float(int32_t((n * 1103515245u + 12345u) >> 16 & 0x7FF) - 1024) * 4;
  return 0;
}

fmt::Voz VozPequena() {
  fmt::Voz v;
  v.fonemas = {{"_", false}, {"a", true}, {"s", false}};
  v.altura = 100;
  v.info = "pequena: voz de teste\nsegunda linha";
  for (uint16_t a = 0; a < 3; ++a) {
    for (uint16_t b = 0; b < 3; ++b) {
      if (a == 2 && b == 2) continue;
      fmt::Difone d;
      d.esquerdo = a;
      d.direito = b;
      const uint32_t total = 2 * kMargem + 2 * kMetade;
      d.inicio = kMargem;
      d.meio = kMargem + kMetade;
      d.fim = kMargem + 2 * kMetade;
      for (uint32_t n = 0; n < total; ++n) d.amostras.push_back(int16_t(Som(n < d.meio ? a : b, n)));
      for (uint32_t n = 0; n < total; n += kPeriodo)
        d.marcas.push_back({n, (n < d.meio ? a : b) == 1});
      v.difones.push_back(d);
    }
  }
  return v;
}

class Mbrola : public ::testing::Test {
 protected:
  void SetUp() override {
    Abrir(fmt::Escrever(VozPequena()));
    ASSERT_EQ(init_MBR(caminho_.data()), 0);
  }
  void TearDown() override {
    close_MBR();
    setNoError_MBR(0);
    setFreq_MBR(16000);
    setVolumeRatio_MBR(1.0f);
  }
  void Abrir(const std::string& bytes) { apoio::EscreverArquivo(caminho_, bytes); }
  int Escrever(std::string texto) { return write_MBR(texto.data()); }

  apoio::DiretorioTemporario dir_;
  std::string caminho_ = (dir_ / "pequena").string();
};

TEST_F(Mbrola, TextLastsTheSumOfItsDurations) {
  struct Caso {
    std::vector<std::string> linhas;
    size_t amostras;
  } casos[] = {
      {{"_ 100", "a 200", "_ 50"}, 5600},
      {{"a 100", "s 80", "a 100 50 150"}, 4480},
      {{"a 12.5", "_ 0", "a 0.25"}, 204},
      {{"; only a comment", "a 100 ; and one after a line", "", "_ 100"}, 3200},
      {{"a 1000 0 60 100 300"}, 16000},
  };
  for (const Caso& c : casos) {
    reset_MBR();
    EXPECT_EQ(apoio::Falar(c.linhas).size(), c.amostras) << c.linhas[0];
    EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
  }
}

TEST_F(Mbrola, PitchFollowsTheStraightLinesBetweenTargetsAcrossPhonemes) {
  // 120 Hz at the first phoneme's middle to 240 Hz at the third's middle,
  // through no target on the second; flat after the last target.
  const std::vector<short> x = apoio::Falar({"a 300 50 120", "a 300", "a 300 50 240", "a 300", "_ 100"});
  ASSERT_EQ(x.size(), 20800u);
  auto esperado = [](double t) {
    if (t <= 2400) return 120.0;
    if (t >= 12000) return 240.0;
    return 120 + 120 * (t - 2400) / 9600;
  };
  for (size_t t = 800; t <= 18400; t += 400) {
    const double f = apoio::AlturaEm(x, t);
    EXPECT_NEAR(f, esperado(double(t)), 0.02 * esperado(double(t))) << "amostra " << t;
  }
}

TEST_F(Mbrola, WithoutTargetsTheVoiceKeepsItsOwnPitch) {
  const std::vector<short> x = apoio::Falar({"a 500"});
  EXPECT_NEAR(apoio::AlturaEm(x, 4000), 100.0, 2.0);
}

TEST_F(Mbrola, BadLinesAreRefusedAndTheOthersStillSpoken) {
  struct Caso {
    std::string linha;
    int erro;
  } casos[] = {
      {"q 100", MBR_ERRO_FONEMA},
      {"a -5", MBR_ERRO_LINHA},
      {"a 99999", MBR_ERRO_LINHA},
      {"a 1234567890123", MBR_ERRO_LINHA},
      {"a 1e3", MBR_ERRO_LINHA},
      {"a", MBR_ERRO_LINHA},
      {"a 100 80 120 50 130", MBR_ERRO_LINHA},  // points out of order
      {"a 100 50 5", MBR_ERRO_LINHA},           // pitch too low
      {"a 100 50 5000", MBR_ERRO_LINHA},        // pitch too high
      {"a 100 150 120", MBR_ERRO_LINHA},        // position past the end
      {"a 100 50", MBR_ERRO_LINHA},             // a position without its pitch
      {"# x", MBR_ERRO_LINHA},
      {"a 100 " + std::string(2000, '5'), MBR_ERRO_LINHA},
  };
  for (const Caso& c : casos) {
    reset_MBR();
    EXPECT_EQ(Escrever("a 100\n" + c.linha + "\na 100\n"), 0) << c.linha;
    EXPECT_EQ(lastError_MBR(), c.erro) << c.linha;
    char texto[200];
    EXPECT_GT(lastErrorStr_MBR(texto, sizeof texto), 0) << c.linha;
    flush_MBR();
    EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
    EXPECT_EQ(apoio::LerTudo().size(), 3200u) << c.linha;
  }
}

TEST_F(Mbrola, LinesMayArriveInPiecesAndTheLastNeedsNoEnd) {
  EXPECT_EQ(Escrever("a 1"), 1);
  EXPECT_EQ(Escrever("00 50 "), 1);
  EXPECT_EQ(Escrever("120\r\na 50"), 1);
  EXPECT_EQ(apoio::LerTudo().size(), 0u);  // the second line is still arriving
  EXPECT_EQ(flush_MBR(), 1);
  EXPECT_EQ(apoio::LerTudo().size(), 2400u);

  // A line of exactly the limit is taken, its CR LF aside.
  std::string cheia = "a 100";
  cheia.resize(1024, ' ');
  EXPECT_EQ(Escrever(cheia + "\r\n"), 1);
  flush_MBR();
  EXPECT_EQ(apoio::LerTudo().size(), 1600u);

  // A line that grows past the limit in pieces is refused at its end; the
  // line after it is spoken.
  for (int i = 0; i < 40; ++i) Escrever("a 100 50 120 50 120 50 120");
  EXPECT_EQ(Escrever("\na 100\n"), 0);
  EXPECT_EQ(lastError_MBR(), MBR_ERRO_LINHA);
  flush_MBR();
  EXPECT_EQ(apoio::LerTudo().size(), 1600u);
}

TEST_F(Mbrola, SamplesAreReadyOnceTheNextPhonemeAndTheMelodyAreKnown) {
  short buffer[100];
  Escrever("a 100 50 120\r\n");
  EXPECT_EQ(read_MBR(buffer, 100), 0);  // its right diphone is not known yet
  Escrever("a 100 50 120\r\n");
  std::vector<short> antes = apoio::LerTudo();
  EXPECT_GT(antes.size(), 0u);
  EXPECT_LT(antes.size(), 1600u);
  EXPECT_EQ(read_MBR(buffer, 100), 0);
  // A "#" line flushes like flush_MBR.
  Escrever("#\r\n");
  EXPECT_EQ(antes.size() + apoio::LerTudo().size(), 3200u);
  EXPECT_EQ(read_MBR(nullptr, 10), -1);
  EXPECT_EQ(lastError_MBR(), MBR_ERRO_USO);
}

TEST_F(Mbrola, ResetDropsEverythingPending) {
  Escrever("a 100 50 120\na 100 50 120\na 100 50 120\nq 100\nli");
  ASSERT_EQ(lastError_MBR(), MBR_ERRO_FONEMA);
  EXPECT_EQ(reset_MBR(), 0);
  EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
  EXPECT_EQ(apoio::LerTudo().size(), 0u);
  // The half line "li" is gone too.
  EXPECT_EQ(apoio::Falar({"a 100"}).size(), 1600u);
  EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
}

TEST_F(Mbrola, NoFunctionLetsAnExceptionOut) {
  // Each call is run with its first, second, ... allocation failing until it
  // runs through without reaching the failing one: every failure must come
  // back as the call's failure result and MBR_ERRO_INTERNO.
  char texto[64];
  // More samples than any read before asks for, so the read needs memory.
  static short amostras[1 << 20];
  const auto falar = [] {
    write_MBR(const_cast<char*>("_ 50\na 200 50 120\n"));
    flush_MBR();
  };
  const struct {
    const char* nome;
    std::function<void()> antes;
    std::function<long()> chamada;
    long falha;
  } casos[] = {
      {"init_MBR", [] {}, [&] { return long(init_MBR(caminho_.data())); }, -1},
      {"write_MBR", [] { reset_MBR(); },
       [] { return long(write_MBR(const_cast<char*>("_ 50\na 200 50 120\ns 80\n"))); }, 0},
      {"flush_MBR", [] { write_MBR(const_cast<char*>("_ 50\na 200 50 120")); }, [] { return long(flush_MBR()); },
       0},
      {"read_MBR", falar, [&] { return long(read_MBR(amostras, 1 << 20)); }, -1},
      {"getVersion_MBR", [] {}, [&] { return long(getVersion_MBR(texto, sizeof texto)); }, -1},
      {"getDatabaseInfo_MBR", [] {}, [&] { return long(getDatabaseInfo_MBR(texto, sizeof texto, 3)); }, -1},
      {"setParser_MBR", [] {},
       [] {
         setParser_MBR(&alocacoesAteFalhar);
         return long(lastError_MBR() == MBR_ERRO_USO);
       },
       0},
      {"init_Phone", [] {},
       [] {
         void* fone = init_Phone("a", 100);
         close_Phone(fone);
         return long(fone != nullptr);
       },
       0},
  };
  for (const auto& c : casos) {
    int k = 0;
    for (; k < 500; ++k) {
      c.antes();
      alocacaoFalhou = false;
      alocacoesAteFalhar = k;
      long r = 0;
      bool escapou = false;
      try {
        r = c.chamada();
      } catch (...) {
        escapou = true;
      }
      alocacoesAteFalhar = -1;
      ASSERT_FALSE(escapou) << c.nome << ": exception out at allocation " << k;
      if (!alocacaoFalhou) break;
      EXPECT_EQ(r, c.falha) << c.nome << " at allocation " << k;
      EXPECT_EQ(lastError_MBR(), MBR_ERRO_INTERNO) << c.nome;
    }
    EXPECT_GT(k, 0) << c.nome << " allocates nothing";
    EXPECT_LT(k, 500) << c.nome;
    ASSERT_EQ(init_MBR(caminho_.data()), 0);
  }
  // The library speaks on as before.
  EXPECT_EQ(apoio::Falar({"a 100"}).size(), 1600u);
  EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
}

TEST_F(Mbrola, MissingDiphoneIsAnErrorOrSilence) {
  EXPECT_EQ(getNoError_MBR(), 0);
  EXPECT_EQ(Escrever("s 100\ns 100\n"), 0);
  EXPECT_EQ(lastError_MBR(), MBR_ERRO_DIFONE);
  flush_MBR();
  EXPECT_EQ(apoio::LerTudo().size(), 1600u);  // the second s was left out

  reset_MBR();
  setNoError_MBR(1);
  EXPECT_EQ(getNoError_MBR(), 1);
  const std::vector<short> x = apoio::Falar({"s 100", "s 100", "a 100"});
  EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
  ASSERT_EQ(x.size(), 4800u);
  // The second half of the first s and the first half of the second are
  // the missing diphone: silence.
  EXPECT_GT(apoio::Rms(x, 0, 600), 500);
  EXPECT_EQ(apoio::Rms(x, 1200, 2000), 0);
  EXPECT_GT(apoio::Rms(x, 3400, 4600), 1000);
  // An unknown phoneme is still an error.
  EXPECT_EQ(Escrever("q 100\n"), 0);
  EXPECT_EQ(lastError_MBR(), MBR_ERRO_FONEMA);
}

// G.711 decoding, written from the standard's tables, to check the
// library's encoders independently.
int DeMuLaw(uint8_t c) {
  c = ~c;
  const int t = ((c & 0x0F) << 3) + 0x84;
  const int v = (t << ((c & 0x70) >> 4)) - 0x84;
  return (c & 0x80) ? -v : v;
}
int DeALaw(uint8_t c) {
  c ^= 0x55;
  int t = (c & 0x0F) << 4;
  const int e = (c & 0x70) >> 4;
  t = e == 0 ? t + 8 : (t + 0x108) << (e - 1);
  return (c & 0x80) ? t : -t;
}

TEST_F(Mbrola, ReadTypeGivesTheFourSampleTypes) {
  const std::vector<std::string> linhas = {"a 100 50 130", "s 100", "a 100 50 90"};
  const std::vector<short> lin16 = apoio::Falar(linhas);
  ASSERT_EQ(lin16.size(), 4800u);
  for (int tipo : {MBR_LIN8, MBR_ULAW, MBR_ALAW}) {
    reset_MBR();
    for (std::string l : linhas) Escrever(l + "\r\n");
    flush_MBR();
    std::vector<uint8_t> b(6000);
    ASSERT_EQ(readtype_MBR(b.data(), 6000, tipo), 4800) << tipo;
    for (size_t i = 0; i < lin16.size(); ++i) {
      const int x = lin16[i];
      if (tipo == MBR_LIN8) {
        ASSERT_EQ(b[i], uint8_t((x >> 8) + 128)) << i;
      } else {
        const int y = tipo == MBR_ULAW ? DeMuLaw(b[i]) : DeALaw(b[i]);
        // Logarithmic steps: the error grows with the level.
        ASSERT_LE(std::abs(y - x), std::abs(x) / 16 + 16) << "tipo " << tipo << " amostra " << i << ": " << x;
      }
    }
  }
  short nada[4];
  EXPECT_EQ(readtype_MBR(nada, 4, 7), -1);
  EXPECT_EQ(lastError_MBR(), MBR_ERRO_USO);
}

TEST_F(Mbrola, FrequencyAndVolumeChangeTheOutput) {
  const std::vector<short> normal = apoio::Falar({"a 500"});
  short pico = 0;
  for (short s : normal) pico = std::max<short>(pico, short(std::abs(s)));

  setVolumeRatio_MBR(0.5f);
  EXPECT_FLOAT_EQ(getVolumeRatio_MBR(), 0.5f);
  setVolumeRatio_MBR(-1.0f);  // ignored
  EXPECT_FLOAT_EQ(getVolumeRatio_MBR(), 0.5f);
  short meio = 0;
  for (short s : apoio::Falar({"a 500"})) meio = std::max<short>(meio, short(std::abs(s)));
  EXPECT_NEAR(meio, pico / 2, 2);
  setVolumeRatio_MBR(1.0f);

  setFreq_MBR(8000);
  EXPECT_EQ(getFreq_MBR(), 8000);
  setFreq_MBR(100);  // ignored
  EXPECT_EQ(getFreq_MBR(), 8000);
  const std::vector<short> oito = apoio::Falar({"a 500"});
  EXPECT_NEAR(double(oito.size()), 4000, 2);
  // The pitch stays 100 Hz: 80 samples a period at 8000 Hz.
  std::vector<short> dobrado;
  for (short s : oito) dobrado.insert(dobrado.end(), {s, s});
  EXPECT_NEAR(apoio::AlturaEm(dobrado, 4000), 100.0, 2.0);
  setFreq_MBR(22050);
  EXPECT_NEAR(double(apoio::Falar({"a 500"}).size()), 11025, 2);
}

TEST_F(Mbrola, BrokenVoiceFilesAreRefused) {
  const std::string boa = fmt::Escrever(VozPequena());
  auto com = [&](size_t pos, uint32_t valor) {
    std::string s = boa;
    fmt::Por32(s, pos, valor);
    return s;
  };
  fmt::Voz semPausa = VozPequena();
  semPausa.fonemas[0].nome = "p";
  fmt::Voz desordem = VozPequena();
  std::swap(desordem.difones[0].marcas[1], desordem.difones[0].marcas[2]);
  fmt::Voz semMarcas = VozPequena();
  semMarcas.difones[1].marcas.resize(1);
  fmt::Voz fora = VozPequena();
  fora.difones[2].fim = uint32_t(fora.difones[2].amostras.size());
  fmt::Voz repetido = VozPequena();
  repetido.difones[1].direito = 0;
  fmt::Voz nomeLongo = VozPequena();
  nomeLongo.fonemas[1].nome = "abcdefg";

  struct Caso {
    const char* nome;
    std::string bytes;
  } casos[] = {
      {"vazio", ""},
      {"estrangeiro", "RIFF\x24\x00\x00\x00WAVEfmt " + std::string(100, '\0')},
      {"truncado", boa.substr(0, boa.size() / 2)},
      {"so o cabecalho", boa.substr(0, 64)},
      {"versao", com(fmt::kCampoVersao, 2)},
      {"taxa", com(fmt::kCampoTaxa, 22050)},
      {"tamanho", com(fmt::kCampoTamanho, uint32_t(boa.size() + 10))},
      {"difones demais", com(fmt::kCampoDifones, 0x10000000)},
      {"amostras fora", com(fmt::kCampoOffAmostras, uint32_t(boa.size() - 4))},
      {"info fora", com(fmt::kCampoBytesInfo, 0xFFFFFFFF)},
      {"sem pausa", fmt::Escrever(semPausa)},
      {"marcas fora de ordem", fmt::Escrever(desordem)},
      {"uma marca", fmt::Escrever(semMarcas)},
      {"limites", fmt::Escrever(fora)},
      {"difone repetido", fmt::Escrever(repetido)},
      {"nome longo", fmt::Escrever(nomeLongo)},
  };
  for (const Caso& c : casos) {
    Abrir(c.bytes);
    EXPECT_LT(init_MBR(caminho_.data()), 0) << c.nome;
    EXPECT_EQ(lastError_MBR(), MBR_ERRO_VOZ) << c.nome;
    EXPECT_EQ(Escrever("a 100\n"), -1) << c.nome;
    EXPECT_EQ(lastError_MBR(), MBR_ERRO_SEM_VOZ) << c.nome;
  }
  char inexistente[] = "/nao/existe/voz";
  EXPECT_LT(init_MBR(inexistente), 0);
  // The same file whole opens again.
  Abrir(boa);
  EXPECT_EQ(init_MBR(caminho_.data()), 0);
}

TEST_F(Mbrola, RenameAndCloneListsChangeTheNames) {
  char renomear[] = "a A  s ss";
  char clonar[] = "A vogal _ pausa";
  ASSERT_EQ(init_rename_MBR(caminho_.data(), renomear, clonar), 0);
  EXPECT_EQ(apoio::Falar({"pausa 100", "A 100", "vogal 100", "ss 100", "_ 100"}).size(), 8000u);
  EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
  reset_MBR();
  EXPECT_EQ(Escrever("a 100\n"), 0);
  EXPECT_EQ(lastError_MBR(), MBR_ERRO_FONEMA);

  struct Caso {
    const char *renomear, *clonar;
  } ruins[] = {
      {"a", ""},            // a name without its pair
      {"q x", ""},          // no such phoneme
      {"a s", ""},          // two phonemes called s
      {"", "a s"},          // a clone over a name in use
      {"a A", "a b"},       // a is no longer a name
  };
  for (const Caso& c : ruins) {
    std::string r = c.renomear, k = c.clonar;
    EXPECT_LT(init_rename_MBR(caminho_.data(), r.data(), k.data()), 0) << c.renomear << " / " << c.clonar;
    EXPECT_EQ(Escrever("a 100\n"), -1);
  }
  EXPECT_EQ(init_rename_MBR(caminho_.data(), nullptr, nullptr), 0);
}

TEST_F(Mbrola, VersionDatabaseInfoParserAndPhones) {
  char texto[256];
  EXPECT_GT(getVersion_MBR(texto, sizeof texto), 0);
  EXPECT_GT(std::strlen(texto), 0u);
  char pequeno[4];
  const int n = getVersion_MBR(pequeno, sizeof pequeno);
  EXPECT_GT(n, 3);
  EXPECT_EQ(std::strlen(pequeno), 3u);

  ASSERT_GT(getDatabaseInfo_MBR(texto, sizeof texto, 0), 0);
  EXPECT_STREQ(texto, "pequena: voz de teste");
  getDatabaseInfo_MBR(texto, sizeof texto, 2);
  EXPECT_STREQ(texto, "16000 Hz, altura 100 Hz");
  getDatabaseInfo_MBR(texto, sizeof texto, 3);
  EXPECT_STREQ(texto, "fonemas: _ a s (8 difones)");
  EXPECT_EQ(getDatabaseInfo_MBR(texto, sizeof texto, 4), 0);
  EXPECT_STREQ(texto, "");
  close_MBR();
  EXPECT_EQ(getDatabaseInfo_MBR(texto, sizeof texto, 0), -1);
  ASSERT_EQ(init_MBR(caminho_.data()), 0);

  setParser_MBR(nullptr);
  EXPECT_EQ(lastError_MBR(), MBR_SEM_ERRO);
  int qualquer = 0;
  setParser_MBR(&qualquer);
  EXPECT_EQ(lastError_MBR(), MBR_ERRO_USO);
  EXPECT_EQ(apoio::Falar({"a 100"}).size(), 1600u);  // the own parser still reads

  void* fone = init_Phone("a", 100);
  ASSERT_NE(fone, nullptr);
  appendf0_Phone(fone, 50, 120);
  appendf0_Phone(fone, 10, 120);  // before the last one: ignored
  reset_Phone(fone);
  close_Phone(fone);
  EXPECT_EQ(init_Phone(nullptr, 100), nullptr);
  EXPECT_EQ(init_Phone("a", -1), nullptr);
  EXPECT_EQ(init_Phone("", 100), nullptr);
  appendf0_Phone(nullptr, 50, 120);
  reset_Phone(nullptr);
  close_Phone(nullptr);
}

}  // namespace
