// Lookup of the family's shared configuration file TALVEN.INI.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/arquivos.h"

namespace frontend {

// Flag values: on when non-empty and the first character, upper-cased, is not "N".
bool FlagLigada(std::string_view valor);

// A decimal number with leading blanks, a sign, and "$" or "0x" hexadecimal;
// `completo` tells whether nothing but the number was there.
long NumeroInicial(std::string_view valor, bool* completo = nullptr);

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
  // for [TALVEN] PGMTALVEN, or when it names none, for the installed data
  // directory (else the start-up directory); each marker of the value as read
  // is expanded once.
  std::string GetConfigValue(std::string_view section, std::string_view key) const;

  const std::string& DiretorioInicial() const { return diretorioInicial_; }

 private:
  std::string ArquivoIni() const;
  std::string DiretorioDoPrograma(const std::string& arquivo) const;

  std::string diretorioInicial_;
  std::string diretorioInstalado_;
};

}  // namespace frontend
