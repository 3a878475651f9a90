// The synthesizer library as a shared object, loaded with dlopen.
#include "tradutor/engine/carregador.h"

#include <dlfcn.h>

#include <vector>

namespace engine::carregador {

// The loader searches a bare name in the directories of the object that
// calls dlopen. A sanitizer's interceptor (or any other interposer) makes
// itself that caller and so loses the program's own RUNPATH; when the plain
// search fails, the program's own search list (LD_LIBRARY_PATH, RUNPATH with
// $ORIGIN expanded, the system's) is walked here in the same order.
void* Abrir(const std::string& nome, std::string& erro) {
  if (void* b = dlopen(nome.c_str(), RTLD_NOW | RTLD_LOCAL)) return b;
  const char* e = dlerror();
  erro = e ? e : nome;
  if (nome.find('/') != std::string::npos) return nullptr;
  void* programa = dlopen(nullptr, RTLD_NOW);
  Dl_serinfo tamanho;
  if (!programa || dlinfo(programa, RTLD_DI_SERINFOSIZE, &tamanho) != 0) return nullptr;
  std::vector<char> memoria(tamanho.dls_size);
  auto* lista = reinterpret_cast<Dl_serinfo*>(memoria.data());
  *lista = tamanho;
  void* b = nullptr;
  if (dlinfo(programa, RTLD_DI_SERINFO, lista) == 0)
    for (unsigned i = 0; i < lista->dls_cnt && !b; ++i)
      b = dlopen((std::string(lista->dls_serpath[i].dls_name) + "/" + nome).c_str(), RTLD_NOW | RTLD_LOCAL);
  dlclose(programa);
  return b;
}

void* Simbolo(void* biblioteca, const char* nome) { return dlsym(biblioteca, nome); }

void Fechar(void* biblioteca) { dlclose(biblioteca); }

}  // namespace engine::carregador
