// The wave player on the headless platform: blocks, formats, key stops,
// malformed files and images, and the pitch-period cut.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "apoio.h"
#include "console/console.h"
#include "plataforma/diario.h"
#include "plataforma/wav.h"
#include "tradutor/wave/wave.h"

namespace {

using testing::ElementsAre;

// A RIFF/WAVE file with the given chunks after "WAVE".
struct Pedaco {
  std::string nome;
  std::string corpo;
  // Lets a chunk header state a size other than its body's. For example, 90000 for a 16-byte fmt
  // body makes the chunk run past the end of the file.
  int64_t tamanhoDeclarado = -1;  // size written in the chunk header; -1: the body's
};

// Little-endian bytes, as the RIFF fields are stored.
std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string U16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }

// Builds a PCM fmt body with block align always 1. resize pads it with zeros or cuts it short. At
// 18 bytes two zero bytes follow. At 12 bytes the block align and bits fields are gone.
std::string Fmt(uint32_t taxa, uint16_t bits, uint16_t canais, size_t tamanho = 16) {
  std::string f = U16(1) + U16(canais) + U32(taxa) + U32(taxa * canais * bits / 8) + U16(1) + U16(bits);
  f.resize(tamanho, '\0');
  return f;
}

std::string Riff(const std::vector<Pedaco>& pedacos) {
  std::string corpo = "WAVE";
  for (const Pedaco& p : pedacos)
    corpo += p.nome + U32(uint32_t(p.tamanhoDeclarado < 0 ? p.corpo.size() : p.tamanhoDeclarado)) + p.corpo;
  // The RIFF size counts everything after the size field, "WAVE" included. No pad byte is added
  // after an odd-sized chunk, so a 5-byte LIST body is followed directly by the next chunk.
  return "RIFF" + U32(uint32_t(corpo.size())) + corpo;
}

const std::string k1000(1000, char(200));

std::string Wav8(size_t amostras, uint32_t taxa = 11025) {
  return Riff({{"fmt ", Fmt(taxa, 8, 1)}, {"data", std::string(amostras, char(200))}});
}

class WaveTest : public testing::Test {
 protected:
  // The INI and key files are written before the platform is created. The log is opened on the
  // platform's clock, so each log line starts with that clock's milliseconds.
  void Iniciar(const std::string& teclas = "") {
    apoio::EscreverArquivo(dir / "TALVEN.INI", "");
    apoio::EscreverArquivo(dir / "teclas", teclas);
    plataforma = plataforma::CriarPlataformaNenhuma();
    plataforma::diario::Abrir(&plataforma->relogio());
    console = std::make_unique<console::Console>(*plataforma);
    wave = std::make_unique<wave::WavePlayer>(*console);
  }
  void TearDown() override { Terminar(); }
  // Releases the objects in reverse order of creation. It can run twice, since resetting empty
  // pointers does nothing, and that happens when Som has already ended the fixture before
  // TearDown.
  void Terminar() {
    wave.reset();
    console.reset();
    plataforma.reset();
    plataforma::diario::Fechar();
  }

  // Returns the player's own result for the file.
  int Tocar(const std::string& conteudo) {
    apoio::EscreverArquivo(dir / "som.wav", conteudo);
    return wave->WavPlayFile((dir / "som.wav").string());
  }
  void TocarImagem(const std::string& imagem) {
    wave->WavPlayMemory(reinterpret_cast<const uint8_t*>(imagem.data()), imagem.size());
  }
  void EsperarFim() {
    while (wave->WavIsPlaying()) console->WaitMessage();
  }

  // Log lines of one kind, with their times.
  std::vector<std::string> Diario(const std::string& tipo) {
    // Log lines have the form "<ms> <kind> ...". Any line containing the kind after a space is
    // kept.
    std::vector<std::string> r;
    for (const std::string& l : apoio::Linhas(apoio::LerArquivo(dir / "diario")))
      if (l.find(" " + tipo) != std::string::npos) r.push_back(l);
    return r;
  }
  // The captured timeline, read once the platform is gone.
  std::string Som() {
    // After this call the player, console and platform are gone, so Som has to be the last step
    // that uses them. The 44-byte header is skipped.
    Terminar();
    std::string wav = apoio::LerArquivo(dir / "som-capturado.wav");
    return wav.size() > 44 ? wav.substr(44) : std::string();
  }

  apoio::DiretorioTemporario dir;
  // These members use dir in their initializers, so dir has to stay declared before them.
  apoio::Variavel talvenDir{"TALVEN_DIR", dir.caminho().string()};
  apoio::Variavel diario{"TALVEN_DIARIO", (dir / "diario").string()};
  apoio::Variavel som{"TALVEN_SOM", (dir / "som-capturado.wav").string()};
  apoio::Variavel teclas{"TALVEN_TECLAS", (dir / "teclas").string()};
  std::unique_ptr<plataforma::Plataforma> plataforma;
  std::unique_ptr<console::Console> console;
  std::unique_ptr<wave::WavePlayer> wave;
};

TEST_F(WaveTest, FilePlaysInBlocksAndWaitsForTheEnd) {
  Iniciar();
  // 65278 + 322 = 65600, the whole file. The clock after the call shows that it returned only once
  // both blocks had played.
  EXPECT_EQ(Tocar(Wav8(65600)), 0);
  // The last block of a file is kept longer than 256 bytes.
  EXPECT_THAT(Diario("bloco"), ElementsAre("0 bloco 65278 11025/8/1 5920 ms", "0 bloco 322 11025/8/1 29 ms"));
  EXPECT_EQ(plataforma->relogio().AgoraMs(), 5950u);
}

struct CasoArquivo {
  const char* nome;
  std::string conteudo;
  int resultado;
  // The total of the sizes in the file's block log lines.
  size_t bytesTocados;
};

void PrintTo(const CasoArquivo& c, std::ostream* os) { *os << c.nome; }

class ArquivoWaveTest : public WaveTest, public testing::WithParamInterface<CasoArquivo> {};

TEST_P(ArquivoWaveTest, PlaysWhatItCanAndTellsTheResult) {
  Iniciar();
  EXPECT_EQ(Tocar(GetParam().conteudo), GetParam().resultado);
  size_t tocados = 0;
  // Reads the number after "bloco ". For example, "0 bloco 322 11025/8/1 29 ms" gives 322, since
  // stoul stops at the space.
  for (const std::string& b : Diario("bloco")) tocados += std::stoul(b.substr(b.find("bloco ") + 6));
  EXPECT_EQ(tocados, GetParam().bytesTocados);
}

// dataAlemDoFim declares 5000 bytes but holds 1000. It plays those 1000 and still returns -1. A
// 70000-byte fmt chunk is accepted, while a 12-byte one is refused.
INSTANTIATE_TEST_SUITE_P(
    Arquivos, ArquivoWaveTest,
    testing::Values(
        CasoArquivo{"normal", Wav8(1000), 0, 1000},
        CasoArquivo{"fmt18", Riff({{"fmt ", Fmt(11025, 8, 1, 18)}, {"data", k1000}}), 0, 1000},
        CasoArquivo{"listAntes", Riff({{"fmt ", Fmt(11025, 8, 1)}, {"LIST", "abcde"}, {"data", k1000}}), 0, 1000},
        CasoArquivo{"fmtMaiorQueOBuffer", Riff({{"fmt ", Fmt(11025, 8, 1, 70000)}, {"data", k1000}}), 0, 1000},
        CasoArquivo{"fmtCurto", Riff({{"fmt ", Fmt(11025, 8, 1, 12)}, {"data", k1000}}), -1, 0},
        CasoArquivo{"fmtAlemDoFim", Riff({{"fmt ", Fmt(11025, 8, 1), 90000}}), -1, 0},
        CasoArquivo{"semData", Riff({{"fmt ", Fmt(11025, 8, 1)}, {"LIST", "abcd"}}), -1, 0},
        CasoArquivo{"pedacoEnorme", Riff({{"fmt ", Fmt(11025, 8, 1)}, {"JUNK", "ab", 0x7FFFFFF0}}), -1, 0},
        CasoArquivo{"dataAlemDoFim", Riff({{"fmt ", Fmt(11025, 8, 1)}, {"data", k1000, 5000}}), -1, 1000},
        CasoArquivo{"naoRiff", "RIFX" + Wav8(100).substr(4), -1, 0},
        CasoArquivo{"curto", "RIFF", -1, 0},
        CasoArquivo{"vazio", "", -1, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(WaveTest, MissingFileIsMinusOne) {
  Iniciar();
  EXPECT_EQ(wave->WavPlayFile((dir / "nao.wav").string()), -1);
  // The log names only the missing file, not its directory.
  EXPECT_THAT(Diario("som-falta"), ElementsAre("0 som-falta nao.wav"));
}

TEST_F(WaveTest, AKeyAlreadyWaitingPlaysNothing) {
  Iniciar();
  plataforma::Mensagem tecla;
  tecla.codigo = plataforma::WM_CHAR;
  tecla.caractere = 'x';
  plataforma->janela().PostarMensagem(tecla);
  // A key already in the queue makes the call return 0 without queueing any block, and the key
  // stays in the console's queue.
  EXPECT_EQ(Tocar(Wav8(1000)), 0);
  EXPECT_TRUE(Diario("bloco").empty());
  EXPECT_EQ(console->KeyQueue(), "x");
}

TEST_F(WaveTest, AKeyDuringALongFileStopsIt) {
  // The key script waits 500 ms, then types x.
  Iniciar("<pause:500>x");
  EXPECT_EQ(Tocar(Wav8(3 * 11025)), 0);
  EXPECT_THAT(Diario("corte"), ElementsAre("500 corte 500 de 3000 ms"));
  EXPECT_EQ(plataforma->relogio().AgoraMs(), 500u);
  EXPECT_EQ(console->KeyQueue(), "x");
  // What was heard stops at the key.
  std::string som = Som();
  // 500 ms at 11025 Hz is 5512 whole samples.
  EXPECT_EQ(som.size(), 5512u);
}

TEST_F(WaveTest, ShortImageIsPaddedToTheSilenceLevel) {
  Iniciar();
  std::string imagem(44 + 100, char(200));
  wave::WavBuildHeader(reinterpret_cast<uint8_t*>(imagem.data()), 100, 11025, 8, 1);
  TocarImagem(imagem);
  EsperarFim();
  EXPECT_THAT(Diario("bloco"), ElementsAre("0 bloco 256 11025/8/1 23 ms"));
  std::string som = Som();
  ASSERT_EQ(som.size(), 256u);
  // 99 image samples are expected, then 157 bytes at the centre value 128, which fills the block
  // out to 256. So the image's hundredth sample also comes out at the silence level.
  EXPECT_EQ(som.substr(0, 99), std::string(99, char(200)));
  EXPECT_EQ(som.substr(99), std::string(157, char(128)));
}

// Half a second of a 440 Hz sine at half of full scale, in any PCM format.
std::string ImagemSeno(uint32_t taxa, uint16_t bits, uint16_t canais) {
  // taxa / 2 frames make half a second.
  const size_t quadros = taxa / 2, bytesAmostra = bits / 8;
  std::string imagem(44 + quadros * canais * bytesAmostra, '\0');
  wave::WavBuildHeader(reinterpret_cast<uint8_t*>(imagem.data()), int32_t(imagem.size() - 44), int32_t(taxa), bits,
                       canais);
  for (size_t i = 0; i < quadros; ++i) {
    double v = 0.5 * std::sin(2 * M_PI * 440 * double(i) / taxa);
    for (uint16_t c = 0; c < canais; ++c) {
      char* a = imagem.data() + 44 + (i * canais + c) * bytesAmostra;
      if (bits == 8) {
        // 8-bit samples are unsigned and centred on 128. Wider samples are signed, written low
        // byte first.
        a[0] = char(std::lround(128 + 127 * v));
      } else {
        int64_t x = std::llround(v * (bits == 16 ? 32767.0 : 2147483647.0));
        for (size_t b = 0; b < bytesAmostra; ++b) a[b] = char(x >> (8 * b));
      }
    }
  }
  return imagem;
}

struct CasoFormato {
  uint32_t taxa;
  uint16_t bits, canais;
};

void PrintTo(const CasoFormato& c, std::ostream* os) { *os << c.taxa << "/" << c.bits << "/" << c.canais; }

class LinhaDoTempoTest : public WaveTest, public testing::WithParamInterface<CasoFormato> {};

// Whatever a block's format, the timeline (11025 Hz, 8-bit mono) holds as
// long a sound at the same level and pitch, at the block's moment.
TEST_P(LinhaDoTempoTest, HoldsTheBlockInItsOwnFormat) {
  const CasoFormato& c = GetParam();
  Iniciar("<pause:1000>");
  TocarImagem(Wav8(11025 / 4));
  EsperarFim();
  // A quarter second with nothing queued sits between the two images.
  console->PauseMs(250);
  TocarImagem(ImagemSeno(c.taxa, c.bits, c.canais));
  EsperarFim();
  const std::string som = Som();
  // A quarter second of the first image, a quarter second of pause and half a second of sine make
  // one second at 11025 Hz. Three samples are allowed for rounding.
  ASSERT_NEAR(double(som.size()), 11025.0, 3.0);
  // The quarter second of the first image, the quarter second of pause, then the sine.
  EXPECT_EQ(som.substr(11025 / 4, 11025 / 4), std::string(11025 / 4, char(128)));
  const std::string seno = som.substr(11025 / 2);
  double soma = 0;
  int subidas = 0;
  for (size_t i = 0; i < seno.size(); ++i) {
    double v = (uint8_t(seno[i]) - 128.0) / 128;
    soma += v * v;
    subidas += i > 0 && uint8_t(seno[i - 1]) < 128 && uint8_t(seno[i]) >= 128;
  }
  // A sine of amplitude 0.5 has an RMS of 0.5/√2, about 0.354. At 440 Hz, half a second holds 220
  // rising crossings of the centre.
  EXPECT_NEAR(std::sqrt(soma / double(seno.size())), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(subidas, 220, 2);
}

INSTANTIATE_TEST_SUITE_P(Formatos, LinhaDoTempoTest,
                         testing::Values(CasoFormato{11025, 8, 1}, CasoFormato{16537, 8, 1}, CasoFormato{16000, 16, 1},
                                         CasoFormato{22050, 16, 2}, CasoFormato{8000, 8, 1},
                                         CasoFormato{44100, 32, 1}));

TEST_F(WaveTest, ImagesOfOneFormatFollowWithoutAGapAndAFormatChangeWaits) {
  Iniciar();
  TocarImagem(Wav8(11025));
  TocarImagem(Wav8(11025));
  // Both one-second images of the same format are logged at 0 ms. The 22050 Hz image is logged at
  // 2000 ms, once both have played.
  EXPECT_THAT(Diario("bloco"), ElementsAre("0 bloco 11025 11025/8/1 1000 ms", "0 bloco 11025 11025/8/1 1000 ms"));
  TocarImagem(Wav8(22050, 22050));
  EXPECT_EQ(Diario("bloco").back(), "2000 bloco 22050 22050/8/1 1000 ms");
  EsperarFim();
  EXPECT_EQ(plataforma->relogio().AgoraMs(), 3000u);
}

TEST_F(WaveTest, AtMostFourBlocksAreQueued) {
  Iniciar();
  // Five blocks of 65534 bytes.
  EXPECT_EQ(Tocar(Wav8(5 * 65534)), 0);
  std::vector<std::string> blocos = Diario("bloco");
  ASSERT_EQ(blocos.size(), 5u);
  // The fifth waits for the first to come back, and goes as soon as it does.
  EXPECT_EQ(blocos[3].substr(0, 2), "0 ");
  // 65534 / 11025 Hz is about 5944 ms, the first block's length.
  EXPECT_EQ(blocos[4].substr(0, 5), "5944 ");
}

TEST_F(WaveTest, FastPlaybackRaisesTheRateByHalf) {
  Iniciar();
  wave->FastPlayback = true;
  TocarImagem(Wav8(1000));
  // 11025 × 1.5 = 16537.5, logged as 16537. 1000 samples at that rate last about 60 ms.
  EXPECT_THAT(Diario("bloco"), ElementsAre("0 bloco 1000 16537/8/1 60 ms"));
  // A rate from a malformed file neither overflows nor reaches the device.
  EsperarFim();
  TocarImagem(Wav8(1000, 4000000000u));
  EXPECT_EQ(Diario("bloco").size(), 1u);
  // A 12-bit format comes back as the platform's refusal code.
  EXPECT_EQ(Tocar(Riff({{"fmt ", Fmt(11025, 12, 1)}, {"data", k1000}})), plataforma::kAudioFormatoRecusado);
}

TEST_F(WaveTest, FlagsOfAScopeAreGivenBack) {
  Iniciar();
  struct {
    bool rapido, cortar;
    // nullopt leaves that flag as it was for the length of the scope.
    std::optional<bool> novoRapido, novoCortar;
  } casos[] = {{true, true, false, false}, {false, false, true, true}, {true, false, std::nullopt, true},
               {false, true, false, std::nullopt}};
  for (const auto& c : casos) {
    wave->FastPlayback = c.rapido;
    wave->CutSpeech = c.cortar;
    {
      wave::FlagsDoEscopo flags(wave.get(), c.novoRapido, c.novoCortar);
      EXPECT_EQ(wave->FastPlayback, c.novoRapido.value_or(c.rapido));
      EXPECT_EQ(wave->CutSpeech, c.novoCortar.value_or(c.cortar));
    }
    EXPECT_EQ(wave->FastPlayback, c.rapido);
    EXPECT_EQ(wave->CutSpeech, c.cortar);
  }
  // Built over a null player, the scope object is expected to do nothing.
  wave::FlagsDoEscopo semPlayer(nullptr, true, true);
}

TEST_F(WaveTest, CutSpeechOpensSixteenBitMonoAsEightBitAndShortensIt) {
  Iniciar();
  wave->CutSpeech = true;
  // Two seconds of a 16-bit 110 Hz wave, one pitch period every 100 samples.
  std::string dados;
  // 22050 samples at 11025 Hz are two seconds. A period of 100 samples is 110.25 Hz.
  for (int i = 0; i < 22050; ++i) dados += U16(uint16_t(int16_t(12000 * std::sin(2 * M_PI * i / 100.0))));
  EXPECT_EQ(Tocar(Riff({{"fmt ", Fmt(11025, 16, 1)}, {"data", dados}})), 0);
  std::vector<std::string> blocos = Diario("bloco");
  ASSERT_EQ(blocos.size(), 1u);
  EXPECT_THAT(blocos[0], testing::HasSubstr("11025/8/1"));
  size_t bytes = std::stoul(blocos[0].substr(blocos[0].find("bloco ") + 6));
  // About every other period is dropped from the 22050 converted samples.
  EXPECT_GT(bytes, 10000u);
  EXPECT_LT(bytes, 12500u);
}

TEST(CortePeriodosTest, ShortOrFlatBlocksAreSafe) {
  std::vector<uint8_t> curto(999, 200);
  // A 999-sample block comes back whole.
  EXPECT_EQ(wave::WavePlayer::WavCutPeriods(curto.data(), curto.size(), 8, 11025), 999u);
  std::vector<uint8_t> dezesseis(1998, 0);
  // 1998 bytes at 16 bits are 999 samples, converted in place to 8 bits. A signed zero becomes the
  // centre value 0x80.
  EXPECT_EQ(wave::WavePlayer::WavCutPeriods(dezesseis.data(), dezesseis.size(), 16, 11025), 999u);
  EXPECT_EQ(dezesseis[0], 0x80);
  // A block without any peak has nothing to cut: it must not loop for ever,
  // and comes back whole.
  std::vector<uint8_t> zeros(20000, 0);
  EXPECT_EQ(wave::WavePlayer::WavCutPeriods(zeros.data(), zeros.size(), 8, 11025), 20000u);
  EXPECT_EQ(std::count(zeros.begin(), zeros.end(), 0), 20000);
}

TEST(ImagemWavTest, ReadingIsBoundedByTheImageSize) {
  struct {
    const char* nome;
    std::string imagem;
    bool valida;
    size_t bytes;
  } casos[] = {
      {"normal", Wav8(100), true, 100},
      {"dataAlemDoFim", Riff({{"fmt ", Fmt(11025, 8, 1)}, {"data", "abc", 1000}}), true, 3},
      {"pedacoAlemDoFim", Riff({{"fmt ", Fmt(11025, 8, 1)}, {"LIST", "ab", 1000}, {"data", "abc"}}), false, 0},
      {"fmtAlemDoFim", Riff({{"fmt ", "ab", 5000}}), false, 0},
      {"semData", Riff({{"fmt ", Fmt(11025, 8, 1)}}), false, 0},
      {"minusculas", "riff" + Wav8(10).substr(4, 8) + "FMT " + Wav8(10).substr(16), true, 10},
      {"curta", "RIFF", false, 0},
  };
  for (const auto& c : casos) {
    plataforma::ImagemWav d;
    EXPECT_EQ(plataforma::LerImagemWav(reinterpret_cast<const uint8_t*>(c.imagem.data()), c.imagem.size(), d), c.valida)
        << c.nome;
    if (c.valida) {
      EXPECT_EQ(d.bytes, c.bytes) << c.nome;
    }
  }
}

TEST(CabecalhoWavTest, HeaderFields) {
  uint8_t h[44];
  wave::WavBuildHeader(h, 256, 22050, 16, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 4), "RIFF");
  auto u32 = [&](int i) { return h[i] | h[i + 1] << 8 | h[i + 2] << 16 | uint32_t(h[i + 3]) << 24; };
  // 256 data bytes plus the 36 header bytes after the RIFF size field make 292.
  EXPECT_EQ(u32(4), 292u);
  EXPECT_EQ(u32(24), 22050u);
  // 22050 Hz × 2 channels × 2 bytes per sample.
  EXPECT_EQ(u32(28), 22050u * 4);
  EXPECT_EQ(h[32], 1);  // block align left as in the template
  EXPECT_EQ(h[34], 16);
  EXPECT_EQ(u32(40), 256u);
}

}  // namespace
