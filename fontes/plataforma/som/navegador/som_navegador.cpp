// The browser's sound: Web Audio, opened by the page at the player's first
// key. Each voice (the blocks, the stream) queues its pieces one after the
// other on the audio clock; a piece that has been heard is handed back to
// the screen's queue, and a reset stops the voice at once and hands back
// everything still queued, in order.
#include <emscripten.h>

#include <deque>

#include "plataforma/implementacoes.h"
#include "plataforma/wav.h"

extern "C" {
int mirtalan_som_abrir();
void mirtalan_som_escrever(int voz, const uint8_t* bytes, size_t n, uint32_t taxa, int bits, int canais,
                           uintptr_t id);
void mirtalan_som_reiniciar(int voz);
int mirtalan_som_tocando(int voz);
void mirtalan_som_laco(const uint8_t* bytes, size_t n, uint32_t taxa, int bits, int canais);
void mirtalan_som_parar_laco();
void mirtalan_som_bipe();
}

namespace plataforma {
namespace {

class SomNavegador;
// Web Audio calls back through this: there is one sound out a program.
SomNavegador* ativo = nullptr;

class SomNavegador final : public SaidaAudio {
 public:
  explicit SomNavegador(Janela& janela) : janela_(janela) { ativo = this; }
  ~SomNavegador() override {
    FecharBlocos();
    FecharFluxo();
    PararLaco();
    ativo = nullptr;
  }

  int AbrirBlocos(const FormatoPcm& formato) override { return Abrir(blocos_, formato); }
  bool EscreverBloco(const uint8_t* bytes, size_t n, uintptr_t id) override {
    return Escrever(blocos_, bytes, n, id);
  }
  void ReiniciarBlocos() override { Reiniciar(blocos_, true); }
  void FecharBlocos() override { Fechar(blocos_); }

  int AbrirFluxo(const FormatoPcm& formato) override { return Abrir(fluxo_, formato); }
  void EscreverFluxo(const uint8_t* bytes, size_t n, uintptr_t id) override { Escrever(fluxo_, bytes, n, id); }
  void ReiniciarFluxo() override { Reiniciar(fluxo_, true); }
  bool FluxoTocando() override { return mirtalan_som_tocando(fluxo_.numero) != 0; }
  void FecharFluxo() override { Fechar(fluxo_); }

  void TocarEmLaco(const uint8_t* imagem, size_t bytes) override {
    ImagemWav wav;
    if (mirtalan_som_abrir() != 0 || !LerImagemWav(imagem, bytes, wav) || !FormatoTocavel(wav.formato)) return;
    mirtalan_som_laco(wav.amostras, wav.bytes, wav.formato.taxa, wav.formato.bits, wav.formato.canais);
  }
  void PararLaco() override { mirtalan_som_parar_laco(); }
  void Bipe() override { mirtalan_som_bipe(); }

  // A piece of a voice has been heard.
  void Feito(int numero, uintptr_t id) {
    Voz& voz = numero == blocos_.numero ? blocos_ : fluxo_;
    for (auto i = voz.pendentes.begin(); i != voz.pendentes.end(); ++i)
      if (*i == id) {
        voz.pendentes.erase(i);
        Devolver(voz, id);
        return;
      }
  }

 private:
  struct Voz {
    Voz(int n, uint32_t m) : numero(n), mensagem(m) {}
    int numero;
    uint32_t mensagem;
    bool aberta = false;
    FormatoPcm formato;
    std::deque<uintptr_t> pendentes;
  };

  int Abrir(Voz& voz, const FormatoPcm& formato) {
    voz.aberta = false;
    if (int erro = mirtalan_som_abrir()) return erro;
    if (!FormatoTocavel(formato)) return kAudioFormatoRecusado;
    voz.formato = formato;
    voz.aberta = true;
    return 0;
  }

  bool Escrever(Voz& voz, const uint8_t* bytes, size_t n, uintptr_t id) {
    if (!voz.aberta) return false;
    voz.pendentes.push_back(id);
    mirtalan_som_escrever(voz.numero, bytes, n, voz.formato.taxa, voz.formato.bits, voz.formato.canais, id);
    return true;
  }

  void Reiniciar(Voz& voz, bool devolver) {
    mirtalan_som_reiniciar(voz.numero);
    std::deque<uintptr_t> pendentes;
    pendentes.swap(voz.pendentes);
    if (devolver)
      for (uintptr_t id : pendentes) Devolver(voz, id);
  }

  void Fechar(Voz& voz) {
    Reiniciar(voz, false);
    voz.aberta = false;
  }

  void Devolver(const Voz& voz, uintptr_t id) {
    Mensagem m;
    m.codigo = voz.mensagem;
    m.lparam = id;
    janela_.PostarMensagem(m);
  }

  Janela& janela_;
  Voz blocos_{0, MM_WOM_DONE};
  Voz fluxo_{1, WM_FLUXO_FEITO};
};

}  // namespace

std::unique_ptr<SaidaAudio> CriarAudioNavegador(Janela& janela, Relogio&) {
  return std::make_unique<SomNavegador>(janela);
}

}  // namespace plataforma

extern "C" EMSCRIPTEN_KEEPALIVE void mirtalan_som_feito(int voz, uintptr_t id) {
  if (plataforma::ativo) plataforma::ativo->Feito(voz, id);
}
