// For the latency benchmark, which times the SDL sound device: the
// steady-clock time (ns) of the last device buffer that carried samples of
// sound blocks, and of the first buffer after it that carried none (0 while
// block samples are still going out).
#pragma once

#include <cstdint>

namespace plataforma::sdl {

struct MarcasDosBlocos {
  int64_t ultimoComBlocos = 0;
  int64_t primeiroSemBlocos = 0;
};
MarcasDosBlocos LerMarcasDosBlocos();

}  // namespace plataforma::sdl
