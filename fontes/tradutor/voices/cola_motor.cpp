// Where the phonetic engine's data is, read once at start-up.
#include "tradutor/voices/cola_motor.h"

#include "plataforma/arquivos.h"
#include "tradutor/engine/minireg.h"

namespace voices {

ColaMotor::ColaMotor(const LerConfig& lerConfig) {
  banco_ = lerConfig("KORUMTTS", "MBROLA_DB");
  std::string diretorio = lerConfig("KORUMTTS", "DIR");
  std::string base = lerConfig("KORUMTTS", "BASE");
  if (banco_.empty()) banco_ = "br4";
  if (diretorio.empty()) {
    // The registered database is a file path ending in its three-letter
    // name; its directory holds the language files too.
    std::string registrado;
    if (engine::RegReadString(engine::ChaveRaiz::HKEY_LOCAL_MACHINE, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\",
                              registrado) &&
        registrado.size() > 3)
      diretorio = registrado.substr(0, registrado.size() - 3);
    else
      diretorio = plataforma::DiretorioDeDados() + "/motor/";
  }
  if (base.empty()) base = "portug";
  diretorio_ = plataforma::CaminhoLocal(diretorio);
  if (diretorio_.back() != '/') diretorio_ += '/';
  const std::string raiz = diretorio_ + base;
  arquivos_ = {raiz + ".nrl", raiz + ".exc", raiz + ".abr", raiz + ".pro", raiz + ".dfn"};
}

}  // namespace voices
