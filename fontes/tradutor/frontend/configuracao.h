// Lookup of the family's shared configuration file TALVEN.INI.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/arquivos.h"
#include "plataforma/ini.h"

namespace frontend {

using plataforma::FlagLigada;
using plataforma::NumeroInicial;

class Configuracao {
 public:
  // Takes the start-up directory: the current directory, trailing "/" removed;
  // and the installed data directory, empty when the program is not installed.
  Configuracao();
  explicit Configuracao(std::string diretorioInicial,
                        std::string diretorioInstalado = plataforma::DiretorioInstalado());

  // One value of TALVEN.INI: the system directory's copy when there is one,
  // else the start-up directory's, else the installed default. An empty
  // section means "TALVEN". "@" at the start and "@\" or "@/" anywhere stand
  // for [TALVEN] PGMTALVEN, or when it names none, for the folder of the file
  // read (what that folder lacks, for the program's own data); each marker
  // of the value as read is expanded once.
  std::string GetConfigValue(std::string_view section, std::string_view key) const;
  // A path value: as GetConfigValue, and a relative path is taken from the
  // folder of the file read.
  std::string Caminho(std::string_view section, std::string_view key) const;

  const std::string& DiretorioInicial() const { return diretorioInicial_; }

 private:
  std::string ArquivoIni() const;
  // The installed data, else the build's.
  std::string Dados() const;

  std::string diretorioInicial_;
  std::string diretorioInstalado_;
};

}  // namespace frontend
