// The voice back-end dispatcher: one set of five operations for the front
// end, routed by the back-end kind given at start-up. Kinds 5 and 54 are the
// asynchronous system voice (the speech service; espeak-ng through our audio
// out), kind 3 the phonetic engine through its glue (our synthesizer library
// and voice, played by the wave player), every other kind the engine-mode
// interface on espeak-ng.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "plataforma/vozes.h"
#include "tradutor/voices/motor/cola_motor.h"
#include "tradutor/voices/sapi4/sapi4.h"
#include "tradutor/voices/sapi5/sapi5.h"

namespace console {
class Console;
}
namespace wave {
class WavePlayer;
}

namespace voices {

// The service a kind speaks through: "speechd" for 5, "espeak" otherwise.
std::string NomeDoServico(int tipo);

class Despachante {
 public:
  // The service of a kind; null when it is not there. Tests give fakes.
  using Servicos = std::function<std::unique_ptr<plataforma::ServicoVozes>(int tipo)>;

  // `motor` is the phonetic engine's glue, kind 3 (null: that kind does not start).
  Despachante(console::Console& console, const wave::WavePlayer& wave, Servicos servicos = {},
              ColaMotor* motor = nullptr);

  bool BackendInit(int voz, int velocidade, int tom, int tipo, std::string_view arquivoSaida);
  void BackendSpeak(std::string_view texto);
  bool BackendBusy(int modo);
  void BackendStop();
  void BackendFinish();

  int Tipo() const { return tipo_; }
  // The back-end gave up while speaking (its service hung or went away): the
  // text handed to it last went unheard, and it takes no more.
  bool Falhou() const { return falhou_; }

 private:
  bool Iniciar(int voz, int velocidade, int tom, std::string_view arquivoSaida, std::string& nome,
               std::string& porque);
  bool Sapi5() const { return tipo_ == 5 || tipo_ == 54; }
  bool Motor() const { return tipo_ == 3; }

  console::Console& console_;
  Servicos servicos_;
  ColaMotor* motor_;
  std::unique_ptr<plataforma::ServicoVozes> servico_;
  int tipo_ = 4;
  voices::Sapi5 sapi5_;
  voices::Sapi4 sapi4_;
  // Text was handed over and its end not yet seen.
  bool falando_ = false;
  bool falhou_ = false;
};

}  // namespace voices
