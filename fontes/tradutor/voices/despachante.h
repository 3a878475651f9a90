// The voice back-end dispatcher: one set of five operations for the front
// end, on the back-end that the kind given at start-up chose once from the
// table of back-ends. Kinds 5 and 54 are the asynchronous system voice (the
// speech service; espeak-ng through our audio out), kind 3 the phonetic
// engine through its glue (our synthesizer library and voice, played by the
// wave player), every other kind the engine-mode interface on espeak-ng.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "plataforma/vozes.h"
#include "tradutor/voices/backend.h"
#include "tradutor/voices/motor/cola_motor.h"

namespace voices {

// One kind of back-end.
struct Registro {
  TipoBackend tipo;
  // The system voices it speaks through ("speechd", "espeak"); null: none.
  const char* servico;
  // What fala --vozes says the kind is.
  const char* descricao;
  Fabrica criar;
  // Its voices, numbered as VOZ chooses them; null: it has no list.
  Listagem listar;
};

// Every kind, in the order fala --vozes lists them.
std::span<const Registro> Backends();
// The kind's entry; a kind not in the table is the engine-mode interface's.
const Registro& BackendDoTipo(int tipo);
// Only the engine-mode interface's own number takes a rate above 10; for
// any other kind, even one that falls back to that interface, it is 0.
int VelocidadeDoTipo(int tipo, int velocidade);

class Despachante {
 public:
  // The service of a kind; null when it is not there. Tests give fakes.
  using Servicos = std::function<std::unique_ptr<plataforma::ServicoVozes>(int tipo)>;

  Despachante(console::Console& console, const wave::WavePlayer& wave, Servicos servicos = {},
              MotorFonetico motor = {});

  bool BackendInit(int voz, int velocidade, int tom, int tipo, std::string_view arquivoSaida);
  void BackendSpeak(std::string_view texto);
  bool BackendBusy(int modo);
  void BackendStop();
  void BackendFinish();

  // See Backend::TocaNoWave.
  bool TocaNoWave() const { return backend_ && backend_->TocaNoWave(); }
  // The back-end gave up while speaking (its service hung or went away): the
  // text handed to it last went unheard, and it takes no more.
  bool Falhou() const { return falhou_; }

 private:
  // The back-end of kind tipo_, or null with the reason.
  std::unique_ptr<Backend> Criar(std::string& porque);

  console::Console& console_;
  const wave::WavePlayer& wave_;
  Servicos servicos_;
  MotorFonetico motor_;
  // The configured kind, as the log names it.
  int tipo_ = int(TipoBackend::Sapi4);
  std::unique_ptr<Backend> backend_;
  // Text was handed over and its end not yet seen.
  bool falando_ = false;
  bool falhou_ = false;
};

}  // namespace voices
