// The synthesizer library linked into the program (the browser build, which
// loads no shared objects): its functions are found in a table by name,
// whatever name the configuration gives the library.
#include <cstring>
#include <iterator>

#include <mbrola.h>  // the library's own header, not the binding's
#include "tradutor/engine/carregador.h"

namespace engine::carregador {
namespace {

struct Funcao {
  const char* nome;
  void* endereco;
};

#define FUNCAO(f) Funcao{#f, reinterpret_cast<void*>(&::f)}
const Funcao kFuncoes[] = {
    FUNCAO(init_MBR),           FUNCAO(init_rename_MBR),    FUNCAO(write_MBR),
    FUNCAO(flush_MBR),          FUNCAO(read_MBR),           FUNCAO(readtype_MBR),
    FUNCAO(close_MBR),          FUNCAO(reset_MBR),          FUNCAO(lastError_MBR),
    FUNCAO(lastErrorStr_MBR),   FUNCAO(setNoError_MBR),     FUNCAO(getNoError_MBR),
    FUNCAO(setFreq_MBR),        FUNCAO(getFreq_MBR),        FUNCAO(setVolumeRatio_MBR),
    FUNCAO(getVolumeRatio_MBR), FUNCAO(getVersion_MBR),     FUNCAO(getDatabaseInfo_MBR),
    FUNCAO(setParser_MBR),      FUNCAO(init_Phone),         FUNCAO(reset_Phone),
    FUNCAO(close_Phone),        FUNCAO(appendf0_Phone),
};
#undef FUNCAO

}  // namespace

void* Abrir(const std::string&, std::string&) { return const_cast<Funcao*>(kFuncoes); }

void* Simbolo(void*, const char* nome) {
  for (const Funcao& f : kFuncoes)
    if (std::strcmp(f.nome, nome) == 0) return f.endereco;
  return nullptr;
}

void Fechar(void*) {}

}  // namespace engine::carregador
