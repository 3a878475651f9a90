// Key events as the window's messages.
#include "plataforma/teclas.h"

namespace plataforma {
namespace {

Mensagem MensagemDaTecla(uint32_t codigo, uint32_t tecla, Modificadores m) {
  Mensagem msg;
  msg.codigo = codigo;
  msg.tecla = tecla;
  msg.ctrl = m.ctrl;
  msg.alt = m.alt;
  msg.shift = m.shift;
  return msg;
}

}  // namespace

uint8_t CaractereDeControle(uint32_t tecla, Modificadores m) {
  // Alt without Ctrl gives no control character, so TeclaAbaixo queues only the system key-down.
  if (m.Sistema()) return 0;
  switch (tecla) {
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
  }
  // Ctrl+letter gives 1 to 26: Ctrl+C is 1 + ('C' - 'A') = 3. Ctrl+Alt+letter gives 0.
  if (m.ctrl && !m.alt && tecla >= 'A' && tecla <= 'Z') return uint8_t(1 + (tecla - 'A'));
  return 0;
}

void TeclaAbaixo(std::deque<Mensagem>& fila, uint32_t tecla, Modificadores m, uint8_t caractere) {
  fila.push_back(MensagemDaTecla(m.Sistema() ? WM_SYSKEYDOWN : WM_KEYDOWN, tecla, m));
  if (caractere == 0) return;
  // The WM_CHAR has key 0, carrying only the character and the same modifiers.
  Mensagem c = MensagemDaTecla(WM_CHAR, 0, m);
  c.caractere = caractere;
  fila.push_back(c);
}

void TeclaAcima(std::deque<Mensagem>& fila, uint32_t tecla, Modificadores m, bool soltouAlt) {
  // Releasing Alt reaches here with m.alt already cleared; soltouAlt still makes it WM_SYSKEYUP.
  fila.push_back(MensagemDaTecla(m.Sistema() || soltouAlt ? WM_SYSKEYUP : WM_KEYUP, tecla, m));
}

}  // namespace plataforma
