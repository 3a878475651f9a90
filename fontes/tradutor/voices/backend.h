// One voice back-end as the dispatcher sees it: the five operations it
// routes, what it tells of itself, and how one is made for a kind.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/vozes.h"

namespace console {
class Console;
}
namespace wave {
class WavePlayer;
}

namespace voices {

// The back-end kinds, by the numbers [SERVFALA] TIPOSAPI gives them. Any
// other number is the engine-mode interface's.
enum class TipoBackend : int {
  Motor = 3,    // the phonetic engine, through its glue, on the wave player
  Sapi4 = 4,    // the engine-mode interface (espeak-ng's voices as modes)
  Sapi5 = 5,    // the asynchronous system voice of the speech service
  Sapi54 = 54,  // the asynchronous system voice of espeak-ng
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Each back-end takes of the arguments what its kind uses.
  virtual bool Iniciar(int voz, int velocidade, int tom, std::string_view arquivoSaida) = 0;
  virtual void Falar(std::string_view texto) = 0;
  // modo 1: only texts still being processed; 0: also audio still playing.
  virtual bool Ocupado(int modo) = 0;
  virtual void Parar() = 0;
  virtual void Fechar() = 0;

  // The voice that started, or why the start-up failed.
  virtual std::string NomeDaVoz() const = 0;
  virtual std::string Porque() const = 0;
  // Why a started back-end can speak no more; empty while it can.
  virtual std::string Falha() const { return {}; }
  // It plays through the front end's wave player: a stop of the wave player
  // leaves its busy test nothing to see, so it is stopped regardless, and
  // its busy test stops the speech itself when a key waits.
  virtual bool TocaNoWave() const { return false; }
};

struct MotorFonetico;

// What a back-end is made from.
struct Ambiente {
  console::Console& console;
  const wave::WavePlayer& wave;
  // The system voices of the kind; null for a kind that needs none.
  std::unique_ptr<plataforma::ServicoVozes> servico;
  const MotorFonetico& motor;
};

// Makes the back-end, or answers null with the reason when what it needs is
// not there.
using Fabrica = std::unique_ptr<Backend> (*)(Ambiente& ambiente, std::string& porque);
// The names of a service's voices, in the order the voice number counts them.
using Listagem = std::vector<std::string> (*)(plataforma::ServicoVozes& servico, std::string& porque);

}  // namespace voices
