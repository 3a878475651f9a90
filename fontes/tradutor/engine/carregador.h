// Opening the synthesizer library and finding its functions by name. On
// Linux the library is a shared object loaded at run time; in the browser it
// is linked into the program, and these find its functions there.
#pragma once

#include <string>

namespace engine::carregador {

// A handle of the library, or null with the reason in `erro` (UTF-8).
void* Abrir(const std::string& nome, std::string& erro);
// The function of that name, or null when the library lacks it.
void* Simbolo(void* biblioteca, const char* nome);
void Fechar(void* biblioteca);

}  // namespace engine::carregador
