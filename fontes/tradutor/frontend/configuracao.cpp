// Configuration lookup with "@" expansion.
#include "tradutor/frontend/configuracao.h"

#include <filesystem>
#include <system_error>

#include "plataforma/arquivos.h"
#include "plataforma/ini.h"

namespace frontend {

namespace {

// On failure the error code is set instead of throwing, so the directory comes back empty. One
// trailing separator is dropped so that appending "/TALVEN.INI" gives one slash, e.g.
// "/home/jogo/" becomes "/home/jogo".
std::string DiretorioAtual() {
  std::error_code erro;
  std::string d = std::filesystem::current_path(erro).string();
  if (!d.empty() && (d.back() == '/' || d.back() == '\\')) d.pop_back();
  return d;
}

}  // namespace

Configuracao::Configuracao() : Configuracao(DiretorioAtual()) {}

Configuracao::Configuracao(std::string diretorioInicial, std::string diretorioInstalado)
    : diretorioInicial_(std::move(diretorioInicial)), diretorioInstalado_(std::move(diretorioInstalado)) {}

// A copy in the system directory wins and is answered by its bare name. Without an installed
// directory the start-up path is answered even when no file is there.
std::string Configuracao::ArquivoIni() const {
  if (plataforma::ArquivoExiste(plataforma::DiretorioSistema() + "TALVEN.INI")) return "TALVEN.INI";
  const std::string doInicio = diretorioInicial_ + "/TALVEN.INI";
  if (diretorioInstalado_.empty() || plataforma::ArquivoExiste(doInicio)) return doInicio;
  return diretorioInstalado_ + "/TALVEN.INI";
}

std::string Configuracao::Dados() const {
  return diretorioInstalado_.empty() ? plataforma::DiretorioDeDados() : diretorioInstalado_;
}

// The 255 limits the value's length. Dados() is the folder that "@" falls back to when a file
// lacks something.
std::string Configuracao::GetConfigValue(std::string_view section, std::string_view key) const {
  return plataforma::LerPerfilExpandido(ArquivoIni(), section.empty() ? "TALVEN" : section, key, 255, Dados());
}

std::string Configuracao::Caminho(std::string_view section, std::string_view key) const {
  return plataforma::LerCaminhoDoPerfil(ArquivoIni(), section.empty() ? "TALVEN" : section, key, "", 255, Dados());
}

}  // namespace frontend
