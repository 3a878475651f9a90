// Puts the platform together from a screen, a clock and an audio out, each
// found by its name in a table of its own.
#include "plataforma/plataforma.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "plataforma/diario.h"
#include "plataforma/implementacoes.h"
#include "plataforma/texto1252.h"

namespace plataforma {

namespace {

bool Definida(const char* nome) {
  const char* valor = std::getenv(nome);
  return valor && *valor;
}

// Without X or Wayland there is no window to open (SDL_VIDEODRIVER asks for
// one anyway); a player on a text console or over SSH gets the terminal.
std::string TelaPadrao() {
#ifdef __EMSCRIPTEN__
  return "navegador";
#endif
  const bool grafica = Definida("DISPLAY") || Definida("WAYLAND_DISPLAY") || Definida("SDL_VIDEODRIVER");
  if (grafica || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "janela";
  std::fprintf(stderr, "mirtalan: sem tela gráfica; o jogo vai usar este terminal (TALVEN_TELA=terminal)\n");
  return "terminal";
}

struct TelaPorNome {
  const char* nome;
  std::unique_ptr<Tela> (*criar)(Relogio&);
  const char* relogio;  // the clock and audio out it runs on unless others are named
  const char* audio;
};
// The browser build has the browser's layers only.
#ifdef __EMSCRIPTEN__
constexpr TelaPorNome kTelas[] = {{"navegador", CriarTelaNavegador, "navegador", "navegador"}};
#else
constexpr TelaPorNome kTelas[] = {
    {"janela", CriarTelaJanela, "estavel", "sdl"},
    {"terminal", CriarTelaTerminal, "estavel", "sdl"},
    {"nenhuma", CriarTelaNenhuma, "virtual", "capturado"},
};
#endif

struct RelogioPorNome {
  const char* nome;
  std::unique_ptr<Relogio> (*criar)(std::function<void()> antesDeDormir);
};
#ifdef __EMSCRIPTEN__
constexpr RelogioPorNome kRelogios[] = {{"navegador", CriarRelogioNavegador}};
#else
constexpr RelogioPorNome kRelogios[] = {{"estavel", CriarRelogioEstavel}, {"virtual", CriarRelogioVirtual}};
#endif

struct AudioPorNome {
  const char* nome;
  std::unique_ptr<SaidaAudio> (*criar)(Janela&, Relogio&);
};
#ifdef __EMSCRIPTEN__
constexpr AudioPorNome kAudios[] = {{"navegador", CriarAudioNavegador}};
#else
constexpr AudioPorNome kAudios[] = {{"sdl", CriarAudioSdl}, {"capturado", CriarAudioCapturado}};
#endif

std::string Ou(const std::string& nome, const char* padrao) { return nome.empty() ? padrao : nome; }

// The entry of that name, or null after saying which names there are.
template <typename Entrada, size_t N>
const Entrada* Procurar(const Entrada (&tabela)[N], const std::string& nome, const char* variavel) {
  std::string nomes;
  for (const Entrada& e : tabela) {
    if (nome == e.nome) return &e;
    nomes += std::string(nomes.empty() ? "" : ", ") + "\"" + e.nome + "\"";
  }
  std::fprintf(stderr, "mirtalan: %s=%s desconhecido; use %s\n", variavel, nome.c_str(), nomes.c_str());
  return nullptr;
}

// Declared in the order of creation, so that the audio out, which posts to
// the screen and reads the clock, goes first, and the clock last.
class PlataformaMontada final : public Plataforma {
 public:
  bool Montar(const TelaPorNome& tela, const RelogioPorNome& relogio, const AudioPorNome& audio) {
    relogio_ = relogio.criar([this] {
      if (tela_) tela_->AtualizarTela();
    });
    if (relogio_) tela_ = tela.criar(*relogio_);
    if (tela_) audio_ = audio.criar(*tela_, *relogio_);
    return audio_ != nullptr;
  }

  Janela& janela() override { return *tela_; }
  Relogio& relogio() override { return *relogio_; }
  SaidaAudio& audio() override { return *audio_; }
  const char* nome() const override { return tela_->nome(); }

 protected:
  void CaixaDeMensagem(std::string_view texto) override { tela_->CaixaDeMensagem(texto); }

 private:
  std::unique_ptr<Relogio> relogio_;
  std::unique_ptr<Tela> tela_;
  std::unique_ptr<SaidaAudio> audio_;
};

}  // namespace

std::unique_ptr<Plataforma> CriarPlataforma(const Escolha& escolha) {
  const TelaPorNome* tela = Procurar(kTelas, escolha.tela, "TALVEN_TELA");
  if (!tela) return nullptr;
  const RelogioPorNome* relogio = Procurar(kRelogios, Ou(escolha.relogio, tela->relogio), "TALVEN_RELOGIO");
  const AudioPorNome* audio = Procurar(kAudios, Ou(escolha.audio, tela->audio), "TALVEN_AUDIO");
  if (!relogio || !audio) return nullptr;
  auto plataforma = std::make_unique<PlataformaMontada>();
  if (!plataforma->Montar(*tela, *relogio, *audio)) return nullptr;
  return plataforma;
}

std::unique_ptr<Plataforma> CriarPlataforma() {
  return CriarPlataforma({Definida("TALVEN_TELA") ? std::getenv("TALVEN_TELA") : TelaPadrao(),
                          Definida("TALVEN_RELOGIO") ? std::getenv("TALVEN_RELOGIO") : "",
                          Definida("TALVEN_AUDIO") ? std::getenv("TALVEN_AUDIO") : ""});
}

std::unique_ptr<Plataforma> CriarPlataformaNenhuma() { return CriarPlataforma({"nenhuma", "", ""}); }

void Plataforma::MostrarMensagem(std::string_view texto) {
  diario::Registrar("mensagem", Texto1252ParaUtf8(texto));
  CaixaDeMensagem(texto);
}

bool FormatoTocavel(const FormatoPcm& f) {
  return (f.bits == 8 || f.bits == 16 || f.bits == 32) && f.canais >= 1 && f.canais <= 8 && f.taxa >= 1000 &&
         f.taxa <= 192000;
}

}  // namespace plataforma
