// What the browser's clock and its speech synthesis share with its screen:
// the wait for the next message, which gives the browser its turn until
// something is posted or the time runs out.
#pragma once

#include <cstdint>

namespace plataforma::navegador {

// Yields to the browser for at most ms milliseconds, or until Acordar.
void Esperar(uint32_t ms);
// Ends the current Esperar at once: a message was posted.
void Acordar();

}  // namespace plataforma::navegador
