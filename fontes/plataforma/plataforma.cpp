// Chooses the platform implementation by name.
#include "plataforma/plataforma.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "plataforma/diario.h"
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
  const bool grafica = Definida("DISPLAY") || Definida("WAYLAND_DISPLAY") || Definida("SDL_VIDEODRIVER");
  if (grafica || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "janela";
  std::fprintf(stderr, "mirtalan: sem tela gráfica; o jogo vai usar este terminal (TALVEN_TELA=terminal)\n");
  return "terminal";
}

}  // namespace

std::unique_ptr<Plataforma> CriarPlataforma() {
  std::string nome = Definida("TALVEN_TELA") ? std::getenv("TALVEN_TELA") : TelaPadrao();
  if (nome == "janela") return CriarPlataformaSdl();
  if (nome == "terminal") return CriarPlataformaTerminal();
  if (nome == "nenhuma") return CriarPlataformaNenhuma();
  std::fprintf(stderr, "mirtalan: TALVEN_TELA=%s desconhecida; use \"janela\", \"terminal\" ou \"nenhuma\"\n",
               nome.c_str());
  return nullptr;
}

void Plataforma::MostrarMensagem(std::string_view texto) {
  diario::Registrar("mensagem", Texto1252ParaUtf8(texto));
  CaixaDeMensagem(texto);
}

bool FormatoTocavel(const FormatoPcm& f) {
  return (f.bits == 8 || f.bits == 16 || f.bits == 32) && f.canais >= 1 && f.canais <= 8 && f.taxa >= 1000 &&
         f.taxa <= 192000;
}

}  // namespace plataforma
