// The headless stream voice: pieces written from another thread are placed
// one after the other in virtual time, virtual time waits for a thread that
// is still producing, a reset cuts the piece being heard, and the timeline
// file holds what was heard, resampled to 11025 Hz 8-bit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "apoio.h"
#include "apoio_bytes.h"
#include "plataforma/diario.h"
#include "plataforma/plataforma.h"
#include "plataforma/wav.h"

namespace {

using testing::ElementsAre;

class FluxoTest : public testing::Test {
 protected:
  void SetUp() override {
    plataforma = plataforma::CriarPlataformaNenhuma();
    plataforma::diario::Abrir(&plataforma->relogio());
    ASSERT_EQ(audio().AbrirFluxo({22050, 16, 1}), 0);
  }
  // Ends the run: the log is closed and the timeline written.
  void Terminar() {
    plataforma.reset();
    plataforma::diario::Fechar();
  }
  void TearDown() override { Terminar(); }

  plataforma::SaidaAudio& audio() { return plataforma->audio(); }
  std::vector<std::string> Diario(const std::string& prefixo) {
    std::vector<std::string> r;
    for (const std::string& l : apoio::Linhas(apoio::LerArquivo(dir / "diario")))
      if (l.find(" " + prefixo) != std::string::npos) r.push_back(l);
    return r;
  }
  // The finished pieces' ids in the window's queue.
  std::vector<uintptr_t> Feitos() {
    std::vector<uintptr_t> ids;
    for (plataforma::Mensagem m; plataforma->janela().BuscarMensagem(m);)
      if (m.codigo == plataforma::WM_FLUXO_FEITO) ids.push_back(m.lparam);
    return ids;
  }
  // 100 ms of 16-bit samples at `nivel`.
  static std::vector<uint8_t> Peca(int16_t nivel) {
    std::vector<uint8_t> p(2205 * 2);
    for (size_t i = 0; i < p.size(); i += 2) {
      p[i] = uint8_t(nivel & 0xFF);
      p[i + 1] = uint8_t(uint16_t(nivel) >> 8);
    }
    return p;
  }

  apoio::DiretorioTemporario dir;
  apoio::Variavel diario{"TALVEN_DIARIO", (dir / "diario").string()};
  apoio::Variavel som{"TALVEN_SOM", (dir / "som.wav").string()};
  apoio::Variavel teclas{"TALVEN_TECLAS", ""};
  std::unique_ptr<plataforma::Plataforma> plataforma;
};

TEST_F(FluxoTest, PiecesFromAThreadFollowEachOtherAndVirtualTimeWaitsForIt) {
  plataforma->relogio().Dormir(1000);
  audio().ComecarProducao();
  std::thread produtor([this] {
    // Slower than the program's thread: the clock must not run ahead of it.
    for (uintptr_t id : {1, 2, 3}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::vector<uint8_t> p = Peca(int16_t(8192 * id));
      audio().EscreverFluxo(p.data(), p.size(), id);
    }
    audio().TerminarProducao();
  });
  plataforma->relogio().Dormir(150);
  produtor.join();
  EXPECT_EQ(plataforma->relogio().AgoraMs(), 1150u);
  // All three were queued at 1000 ms, before the clock moved.
  EXPECT_THAT(Diario("fluxo "), ElementsAre("1000 fluxo 4410 22050/16/1 100 ms", "1000 fluxo 4410 22050/16/1 100 ms",
                                            "1000 fluxo 4410 22050/16/1 100 ms"));
  EXPECT_TRUE(audio().FluxoTocando());
  EXPECT_THAT(Feitos(), ElementsAre(1));
  plataforma->janela().EsperarMensagem(false);  // to the end of the next piece
  EXPECT_EQ(plataforma->relogio().AgoraMs(), 1200u);
  EXPECT_THAT(Feitos(), ElementsAre(2));
  plataforma->relogio().Dormir(100);
  EXPECT_FALSE(audio().FluxoTocando());
  EXPECT_THAT(Feitos(), ElementsAre(3));

  Terminar();
  plataforma::ImagemWav wav;
  const std::string arquivo = apoio::LerArquivo(dir / "som.wav");
  ASSERT_TRUE(plataforma::LerImagemWav(reinterpret_cast<const uint8_t*>(arquivo.data()), arquivo.size(), wav));
  ASSERT_EQ(wav.formato.taxa, 11025u);
  ASSERT_GE(wav.bytes, 11025u * 13 / 10);
  // 8192, 16384 and 24576 as unsigned 8-bit: 160, 192, 224, each 100 ms from 1 s.
  EXPECT_EQ(wav.amostras[11025 - 1], 128);
  EXPECT_EQ(wav.amostras[11025 + 551], 160);
  EXPECT_EQ(wav.amostras[11025 + 1102 + 551], 192);
  EXPECT_EQ(wav.amostras[11025 + 2205 + 551], 224);
}

TEST_F(FluxoTest, ResetCutsThePieceBeingHeardAndHandsEverythingBack) {
  for (uintptr_t id : {7, 8, 9}) {
    std::vector<uint8_t> p = Peca(16384);
    audio().EscreverFluxo(p.data(), p.size(), id);
  }
  plataforma->relogio().Dormir(140);
  EXPECT_TRUE(audio().FluxoTocando());
  audio().ReiniciarFluxo();
  EXPECT_FALSE(audio().FluxoTocando());
  EXPECT_THAT(Feitos(), ElementsAre(7, 8, 9));
  EXPECT_THAT(Diario("fluxo-corte"), ElementsAre("140 fluxo-corte 40 de 100 ms"));

  Terminar();
  const std::string arquivo = apoio::LerArquivo(dir / "som.wav");
  plataforma::ImagemWav wav;
  ASSERT_TRUE(plataforma::LerImagemWav(reinterpret_cast<const uint8_t*>(arquivo.data()), arquivo.size(), wav));
  // Only the 140 ms heard are in the timeline. The two pieces are one
  // steady level across their join; only the steps from and into silence
  // at the ends ring for a millisecond, as the resampler's filter makes them.
  ASSERT_NEAR(double(wav.bytes), 140 * 11.025, 1.0);
  const size_t borda = 11;
  EXPECT_TRUE(apoio::MesmosBytes({reinterpret_cast<const char*>(wav.amostras) + borda, wav.bytes - 2 * borda},
                                 std::string(wav.bytes - 2 * borda, char(192))));
}

TEST_F(FluxoTest, AFormatNoDevicePlaysIsRefused) {
  EXPECT_EQ(audio().AbrirFluxo({22050, 12, 1}), plataforma::kAudioFormatoRecusado);
  EXPECT_EQ(audio().AbrirFluxo({500, 16, 1}), plataforma::kAudioFormatoRecusado);
}

}  // namespace
