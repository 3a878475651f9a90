// Mirtalan: the talking hangman game. The modules are created in start-up
// order and destroyed in reverse, on every way out of the program.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "game/jogo.h"
#include "plataforma/arquivos.h"
#include "plataforma/diario.h"
#include "tradutor/frontend/modulos.h"

namespace {

// --help and --version: the game takes no arguments, but a person who tries
// them learns where the game looks for its configuration and data.
bool Ajuda(std::string_view argumento) {
  if (argumento == "--version") {
    std::printf("mirtalan %s\n", MIRTALAN_VERSAO);
    return true;
  }
  if (argumento != "--help") return false;
  const std::string instalado = plataforma::DiretorioInstalado();
  const std::string padrao = instalado.empty() ? "" : " e, por fim, de " + instalado + "/TALVEN.INI";
  std::printf(
      "uso: mirtalan\n"
      "O jogo da forca falado. Não recebe argumentos; tudo vem do TALVEN.INI.\n\n"
      "O TALVEN.INI é lido de $TALVEN_DIR, senão de ~/.config/talven; quando não está\n"
      "lá, do diretório de onde o jogo foi iniciado%s.\n"
      "Os dados do jogo (gravações, lista de palavras, vozes) estão em %s.\n\n"
      "Variáveis de ambiente:\n"
      "  TALVEN_DIR         o diretório do TALVEN.INI e do TALVEN.REG\n"
      "  TALVEN_TELA        janela, terminal ou nenhuma (sem tela, para testes)\n"
      "  TALVEN_TECLAS      sem tela: o roteiro de teclas\n"
      "  TALVEN_DIARIO      o arquivo do diário de eventos\n"
      "  TALVEN_TELA_FINAL  sem tela: o arquivo que recebe a tela final\n"
      "  TALVEN_SOM         sem tela: o arquivo WAV com tudo o que se ouviu\n\n"
      "Mais em: man mirtalan\n",
      padrao.c_str(), plataforma::DiretorioDeDados().c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && Ajuda(argv[1])) return 0;
  auto plataforma = plataforma::CriarPlataforma();
  if (!plataforma) return 1;
  plataforma::diario::Abrir(&plataforma->relogio());
  int codigo = 0;
  try {
    frontend::Modulos m(*plataforma);
    jogo::Jogo jogo(m.console, m.configuracao, m.fala);
    jogo.GameMain();
  } catch (const plataforma::FimDoPrograma& fim) {
    codigo = fim.codigo;
  } catch (const std::exception& erro) {
    // Whatever no module handled ends the game with a message, after every
    // module's shut-down step has given the screen and the sound back.
    std::fprintf(stderr, "mirtalan: erro inesperado: %s\n", erro.what());
    codigo = 1;
  } catch (...) {
    std::fprintf(stderr, "mirtalan: erro inesperado\n");
    codigo = 1;
  }
  plataforma::diario::Registrar("saida", std::to_string(codigo));
  plataforma::diario::Fechar();
  return codigo;
}
