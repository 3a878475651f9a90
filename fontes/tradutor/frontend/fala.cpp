// The request log shared by every speech front end.
#include "tradutor/frontend/fala.h"

#include "plataforma/diario.h"
#include "plataforma/texto1252.h"

namespace frontend {

using plataforma::diario::Registrar;

// Each request is logged with its arguments before the subclass's hook runs, so the log holds it
// even when the hook blocks on speech.
void Fala::SpeechStart(int speed, std::string_view messageDirectory) {
  Registrar("SpeechStart", std::to_string(speed) + " " + std::string(messageDirectory));
  IniciarFala(speed, messageDirectory);
}

void Fala::SpeechFinish() {
  Registrar("SpeechFinish");
  TerminarFala();
}

void Fala::SpeakText(std::string_view text) {
  // Only the log copy is turned into UTF-8; the hook gets the original Windows-1252 bytes.
  Registrar("SpeakText", plataforma::Texto1252ParaUtf8(text));
  FalarTexto(text);
}

void Fala::SpeakChar(uint8_t c) {
  Registrar("SpeakChar", std::to_string(c));
  FalarCaractere(c);
}

void Fala::PlayNamedSound(std::string_view name) {
  Registrar("PlayNamedSound", name);
  TocarSomNomeado(name);
}

}  // namespace frontend
