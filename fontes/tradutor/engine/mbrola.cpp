// Loading the synthesizer library and resolving its functions by name.
#include "tradutor/engine/mbrola.h"

#include "plataforma/texto1252.h"
#include "tradutor/engine/carregador.h"

namespace engine {
namespace {

// Once `motivo` holds a reason, every later call returns at once and leaves its pointer null. The
// reason therefore always names the first function found missing.
template <typename F>
bool Resolver(void* biblioteca, const char* simbolo, F& funcao, std::string& motivo) {
  if (!motivo.empty()) return false;
  funcao = reinterpret_cast<F>(carregador::Simbolo(biblioteca, simbolo));
  if (!funcao) motivo = std::string("falta a fun\xE7\xE3o ") + simbolo + " na biblioteca de s\xED" "ntese";
  return funcao != nullptr;
}

}  // namespace

// Unloading first means a second load starts with no handle and all pointers null.
bool Mbrola::LoadMbrola() {
  UnloadMbrola();
  motivo.clear();
  std::string erro;
  biblioteca_ = carregador::Abrir(nome, erro);
  if (!biblioteca_) {
    // The system's message is UTF-8; the engine's texts are Windows-1252.
    motivo = "a biblioteca de s\xED" "ntese n\xE3o abriu: " + plataforma::Utf8Para1252(erro);
    return false;
  }
  void* b = biblioteca_;
  // Every function is required. The first missing name is kept in `motivo`, and the check below
  // rejects the library.
  Resolver(b, "init_MBR", init_MBR, motivo);
  Resolver(b, "init_rename_MBR", init_rename_MBR, motivo);
  Resolver(b, "write_MBR", write_MBR, motivo);
  Resolver(b, "flush_MBR", flush_MBR, motivo);
  Resolver(b, "read_MBR", read_MBR, motivo);
  Resolver(b, "readtype_MBR", readtype_MBR, motivo);
  Resolver(b, "close_MBR", close_MBR, motivo);
  Resolver(b, "reset_MBR", reset_MBR, motivo);
  Resolver(b, "lastError_MBR", lastError_MBR, motivo);
  Resolver(b, "lastErrorStr_MBR", lastErrorStr_MBR, motivo);
  Resolver(b, "setNoError_MBR", setNoError_MBR, motivo);
  Resolver(b, "getNoError_MBR", getNoError_MBR, motivo);
  Resolver(b, "setFreq_MBR", setFreq_MBR, motivo);
  Resolver(b, "getFreq_MBR", getFreq_MBR, motivo);
  Resolver(b, "setVolumeRatio_MBR", setVolumeRatio_MBR, motivo);
  Resolver(b, "getVolumeRatio_MBR", getVolumeRatio_MBR, motivo);
  Resolver(b, "getVersion_MBR", getVersion_MBR, motivo);
  Resolver(b, "getDatabaseInfo_MBR", getDatabaseInfo_MBR, motivo);
  Resolver(b, "setParser_MBR", setParser_MBR, motivo);
  Resolver(b, "init_Phone", init_Phone, motivo);
  Resolver(b, "reset_Phone", reset_Phone, motivo);
  Resolver(b, "close_Phone", close_Phone, motivo);
  Resolver(b, "appendf0_Phone", appendf0_Phone, motivo);
  if (!motivo.empty()) {
    // The reason is copied and set again around the unload, which closes the half-loaded library
    // and nulls any pointers already resolved.
    const std::string falta = motivo;
    UnloadMbrola();
    motivo = falta;
    return false;
  }
  return true;
}

// This is harmless to call when nothing is loaded. Assigning a fresh FuncoesMbrola to the base
// nulls all 23 pointers and leaves `nome` and `motivo` as they are.
void Mbrola::UnloadMbrola() {
  if (biblioteca_) carregador::Fechar(biblioteca_);
  biblioteca_ = nullptr;
  static_cast<FuncoesMbrola&>(*this) = FuncoesMbrola{};
}

}  // namespace engine
