// The game's fixed messages: a text printed in the console, then the
// recording of the same name.
#include "game/jogo.h"
#include "game/mensagens.h"

namespace jogo {

void Jogo::SayMessage(std::string_view code) {
  for (const Mensagem& m : kMensagens) {
    if (code != m.codigo) continue;
    if (m.fimDeLinha) console_.WriteLine(m.tela);
    else console_.Write(m.tela);
    break;
  }
  fala_.PlayNamedSound(code);
}

}  // namespace jogo
