// What the screens that hear key-downs and key-ups (the window, the
// browser) share: a key event's modifiers and the messages Windows would
// post for it.
#pragma once

#include <cstdint>
#include <deque>

#include "plataforma/plataforma.h"

namespace plataforma {

struct Modificadores {
  bool ctrl = false, alt = false, shift = false;
  // Windows sends WM_SYSKEYDOWN, WM_SYSKEYUP and WM_SYSCHAR for these.
  bool Sistema() const { return alt && !ctrl; }
};

// The WM_CHAR Windows sends for a key whose character is a control code
// (Enter, Backspace, Tab, Esc, Ctrl+letter), by its virtual key; 0 = none.
uint8_t CaractereDeControle(uint32_t tecla, Modificadores m);

// WM_KEYDOWN, or WM_SYSKEYDOWN, followed by the WM_CHAR of `caractere`
// unless it is 0.
void TeclaAbaixo(std::deque<Mensagem>& fila, uint32_t tecla, Modificadores m, uint8_t caractere);

// WM_KEYUP, or WM_SYSKEYUP. Releasing Alt itself clears Alt from the state,
// yet it is a system key: `soltouAlt` says that Alt was released.
void TeclaAcima(std::deque<Mensagem>& fila, uint32_t tecla, Modificadores m, bool soltouAlt);

}  // namespace plataforma
