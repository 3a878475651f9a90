// The glue that presents the phonetic engine as a voice back-end: where its
// data files are, and how the configured rate and pitch become its factors.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tradutor/engine/tts.h"

namespace voices {

class ColaMotor {
 public:
  // GetConfigValue of TALVEN.INI.
  using LerConfig = std::function<std::string(std::string_view secao, std::string_view chave)>;

  // Reads [KORUMTTS] MBROLA_DB, DIR and BASE once, with the defaults: the
  // database "br4"; for an empty DIR the directory of the database registered
  // as BR4, else the engine data directory; the base name "portug".
  explicit ColaMotor(const LerConfig& lerConfig);

  const std::string& Banco() const { return banco_; }
  const std::string& Diretorio() const { return diretorio_; }
  // DIR + BASE + ".nrl", ".exc", ".abr", ".pro", ".dfn".
  const engine::ArquivosDoMotor& Arquivos() const { return arquivos_; }

  // Duration factor 0.8 - rate / 15 and pitch factor (pitch + 11) / 11.
  static double FatorDuracao(int velocidade) { return 0.8 - velocidade / 15.0; }
  static double FatorTom(int tom) { return (tom + 11) / 11.0; }

 private:
  std::string banco_, diretorio_;
  engine::ArquivosDoMotor arquivos_;
};

}  // namespace voices
