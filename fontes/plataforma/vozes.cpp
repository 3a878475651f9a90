// Chooses the system voice service by name.
#include "plataforma/vozes.h"

namespace plataforma {

std::unique_ptr<ServicoVozes> CriarServicoVozes(std::string_view nome, Plataforma& plataforma) {
#ifdef __EMSCRIPTEN__
  (void)plataforma;
  if (nome == "webspeech") return CriarServicoWebSpeech();
#else
  if (nome == "speechd") return CriarServicoSpeechd();
  if (nome == "espeak") return CriarServicoEspeak(plataforma);
#endif
  return nullptr;
}

}  // namespace plataforma
