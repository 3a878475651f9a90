// The glue that presents the phonetic engine as a voice back-end: where its
// data files are, how the configured rate and pitch become its factors, and
// the five back-end operations on the engine API.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tradutor/engine/tts.h"
#include "tradutor/voices/backend.h"

namespace console {
class Console;
}

namespace voices {

// GetConfigValue of TALVEN.INI.
using LerConfig = std::function<std::string(std::string_view secao, std::string_view chave)>;

// What [KORUMTTS] names, with its defaults applied.
struct ConfigMotor {
  std::string banco;      // MBROLA_DB, "br4" when empty
  std::string diretorio;  // DIR, ending in "/"
  engine::ArquivosDoMotor arquivos;  // DIR + BASE + ".nrl" ".exc" ".abr" ".pro" ".dfn"
};

// Reads MBROLA_DB, DIR and BASE once. An empty DIR is the directory of the
// database registered as BR4, else the engine data directory; an empty BASE
// is "portug".
ConfigMotor LerConfigMotor(const LerConfig& lerConfig);

// The engine kind 3 speaks with, and the glue's configuration read at the
// program's start; no engine: that kind does not start.
struct MotorFonetico {
  engine::Tts* tts = nullptr;
  ConfigMotor config;
};

class ColaMotor final : public Backend {
 public:
  ColaMotor(ConfigMotor config, console::Console& console, engine::Tts& tts)
      : config_(std::move(config)), console_(console), tts_(tts) {}

  // Duration factor 0.8 - rate / 15 and pitch factor (pitch + 11) / 11.
  static double FatorDuracao(int velocidade) { return 0.8 - velocidade / 15.0; }
  static double FatorTom(int tom) { return (tom + 11) / 11.0; }

  // The voice number is not used; the factors are set even when the engine
  // failed to start.
  bool EngineBackendInit(int voz, int velocidade, int tom, std::string_view arquivoSaida);
  // Returns once all the text's audio is with the wave player.
  void EngineBackendSpeak(std::string_view texto);
  // A waiting key stops the engine at once and answers false.
  bool EngineBackendBusy();
  void EngineBackendStop();
  void EngineBackendFinish();

  bool Iniciar(int voz, int velocidade, int tom, std::string_view arquivoSaida) override {
    return EngineBackendInit(voz, velocidade, tom, arquivoSaida);
  }
  void Falar(std::string_view texto) override { EngineBackendSpeak(texto); }
  bool Ocupado(int) override { return EngineBackendBusy(); }
  void Parar() override { EngineBackendStop(); }
  void Fechar() override { EngineBackendFinish(); }
  std::string NomeDaVoz() const override { return "motor " + config_.banco; }
  // Why the engine did not start, in UTF-8 for the event log.
  std::string Porque() const override;
  bool TocaNoWave() const override { return true; }

 private:
  void Acordar();

  ConfigMotor config_;
  console::Console& console_;
  engine::Tts& tts_;
};

// Kind 3.
std::unique_ptr<Backend> CriarColaMotor(Ambiente& ambiente, std::string& porque);

}  // namespace voices
