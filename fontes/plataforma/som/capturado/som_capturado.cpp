// Captured sound: nothing is played. Each block is logged, is placed on the
// virtual clock after the one before, and is handed back when the clock
// passes its end; with TALVEN_SOM everything heard goes into one WAV file of
// the whole timeline. The signal tones and the beep are only logged.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include <soxr.h>

#include "plataforma/diario.h"
#include "plataforma/implementacoes.h"
#include "plataforma/relogio/virtual/relogio_virtual.h"

namespace plataforma {
namespace {

// Frequency of a square-wave tone image, measured from its rising edges, so
// the log shows what would be heard rather than what was asked for.
int FrequenciaMedida(const uint8_t* imagem, size_t bytes) {
  if (bytes <= 44) return 0;
  const uint8_t* d = imagem + 44;
  size_t n = bytes - 44;
  uint32_t taxa = imagem[24] | imagem[25] << 8 | imagem[26] << 16 | uint32_t(imagem[27]) << 24;
  size_t subidas = 0;
  for (size_t i = 1; i < n; ++i)
    if (d[i - 1] < 128 && d[i] > 128) ++subidas;
  return taxa ? int(std::lround(double(subidas) * taxa / double(n))) : 0;
}

// The timeline is written as 8-bit mono at this rate, whatever the blocks were.
constexpr uint32_t kTaxaLinha = 11025;

// One sample of a frame as -1..1, the channels averaged.
float AmostraMono(const uint8_t* quadro, const FormatoPcm& f) {
  float soma = 0;
  for (int c = 0; c < f.canais; ++c) {
    const uint8_t* a = quadro + size_t(c) * (f.bits / 8);
    if (f.bits == 8) soma += (float(a[0]) - 128) / 128;
    else if (f.bits == 16) soma += float(int16_t(a[0] | a[1] << 8)) / 32768;
    else soma += float(int32_t(a[0] | a[1] << 8 | a[2] << 16 | uint32_t(a[3]) << 24)) / 2147483648.0f;
  }
  return soma / float(f.canais);
}

// Frames of any playable format as -1..1 mono samples.
std::vector<float> ParaMono(const uint8_t* dados, size_t quadros, const FormatoPcm& f) {
  const size_t tamanhoQuadro = size_t(f.bits / 8) * f.canais;
  std::vector<float> mono(quadros);
  for (size_t i = 0; i < quadros; ++i) mono[i] = AmostraMono(dados + i * tamanhoQuadro, f);
  return mono;
}

// A run of blocks that follow each other without a gap in one format. It is
// resampled as one stream, so the joins between its blocks are heard as the
// device plays them, with no edge of the resampler's filter at each one.
class Trecho {
 public:
  ~Trecho() { Fechar(); }
  Trecho() = default;
  Trecho(const Trecho&) = delete;
  Trecho& operator=(const Trecho&) = delete;

  bool Continua(const FormatoPcm& f, uint64_t inicioUs) const {
    return aberto_ && inicioUs == fimUs_ && f.taxa == formato_.taxa && f.bits == formato_.bits &&
           f.canais == formato_.canais;
  }

  void Abrir(const FormatoPcm& f, uint64_t inicioUs) {
    Fechar();
    aberto_ = true;
    formato_ = f;
    fimUs_ = inicioUs;
    posicao_ = size_t(inicioUs * kTaxaLinha / 1000000);
    if (f.taxa == kTaxaLinha) return;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t qualidade = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t erro = nullptr;
    conversor_ = soxr_create(f.taxa, kTaxaLinha, 1, &erro, &io, &qualidade, nullptr);
    // Without a resampler the run stays silent rather than at a wrong speed.
    if (erro) conversor_ = nullptr;
  }

  // Appends what was heard of one block (its bytes, the first `quadros`
  // frames of them once a partial frame left by the previous block is
  // joined) and writes it into the timeline.
  void Acrescentar(const std::vector<uint8_t>& dados, bool cortado, uint64_t fimUs, uint64_t ouvidoUs,
                   std::vector<uint8_t>& linha) {
    const size_t tamanhoQuadro = size_t(formato_.bits / 8) * formato_.canais;
    // A device plays its blocks as one stream of bytes, so a frame may
    // straddle two blocks: the bytes of a partial frame wait for the next.
    std::vector<uint8_t> bytes = std::move(resto_);
    bytes.insert(bytes.end(), dados.begin(), dados.end());
    size_t quadros = bytes.size() / tamanhoQuadro;
    resto_.assign(bytes.begin() + long(quadros * tamanhoQuadro), bytes.end());
    if (cortado) quadros = std::min(quadros, size_t(ouvidoUs * formato_.taxa / 1000000));
    fimUs_ = fimUs;
    if (quadros > 0) Converter(ParaMono(bytes.data(), quadros, formato_), linha);
    if (cortado) Fechar(linha);
  }

  // Ends the run: the resampler's last samples go into the timeline.
  void Fechar(std::vector<uint8_t>& linha) {
    if (conversor_) Converter({}, linha);
    Fechar();
  }

 private:
  void Fechar() {
    if (conversor_) soxr_delete(conversor_);
    conversor_ = nullptr;
    aberto_ = false;
    resto_.clear();
  }

  // Resamples `mono` (empty: flushes the resampler) and writes the result at
  // the run's position.
  void Converter(const std::vector<float>& mono, std::vector<uint8_t>& linha) {
    std::vector<float> saida;
    if (formato_.taxa == kTaxaLinha) {
      saida = mono;
    } else if (conversor_) {
      std::vector<float> pedaco(mono.size() * kTaxaLinha / formato_.taxa + 256);
      const float* entrada = mono.empty() ? nullptr : mono.data();
      size_t resta = mono.size();
      // A flush hands out the filter's tail over as many calls as it takes.
      for (;;) {
        size_t lidos = 0, feitos = 0;
        if (soxr_process(conversor_, entrada, resta, &lidos, pedaco.data(), pedaco.size(), &feitos)) break;
        saida.insert(saida.end(), pedaco.begin(), pedaco.begin() + long(feitos));
        if (entrada) {
          entrada += lidos;
          resta -= lidos;
          if (resta == 0 || (lidos == 0 && feitos == 0)) break;
        } else if (feitos == 0) {
          break;
        }
      }
    }
    if (saida.empty()) return;
    if (linha.size() < posicao_ + saida.size()) linha.resize(posicao_ + saida.size(), 128);
    for (float v : saida) linha[posicao_++] = uint8_t(std::clamp(std::lround(v * 128) + 128, 0L, 255L));
  }

  bool aberto_ = false;
  FormatoPcm formato_;
  uint64_t fimUs_ = 0;
  size_t posicao_ = 0;
  soxr_t conversor_ = nullptr;
  std::vector<uint8_t> resto_;
};

class AudioCapturado final : public SaidaAudio, public Agendado {
 public:
  AudioCapturado(Janela& janela, RelogioVirtual& relogio) : janela_(janela), relogio_(relogio) {
    if (const char* nome = std::getenv("TALVEN_SOM"); nome && *nome) arquivoSom_ = nome;
    relogio_.Inscrever(*this);
  }
  ~AudioCapturado() override {
    relogio_.Desinscrever(*this);
    GravarSom();
  }

  void TocarEmLaco(const uint8_t* imagem, size_t bytes) override {
    diario::Registrar("tom", std::to_string(FrequenciaMedida(imagem, bytes)) + " Hz " +
                                 std::to_string(bytes) + " bytes");
  }
  void PararLaco() override { diario::Registrar("tom-fim"); }
  void Bipe() override { diario::Registrar("bipe"); }

  int AbrirBlocos(const FormatoPcm& formato) override {
    if (!FormatoTocavel(formato)) return kAudioFormatoRecusado;
    formato_ = formato;
    return 0;
  }

  bool EscreverBloco(const uint8_t* dados, size_t bytes, uintptr_t id) override {
    blocos_.Enfileirar(dados, bytes, id, formato_, relogio_.AgoraUs(), !arquivoSom_.empty(), "bloco");
    return true;
  }

  void ReiniciarBlocos() override { Cortar(blocos_, "corte"); }
  void FecharBlocos() override {}

  int AbrirFluxo(const FormatoPcm& formato) override {
    if (!FormatoTocavel(formato)) return kAudioFormatoRecusado;
    std::lock_guard trava(mutexFluxo_);
    formatoFluxo_ = formato;
    return 0;
  }

  // Called from the voice's thread, while virtual time stands still.
  void EscreverFluxo(const uint8_t* dados, size_t bytes, uintptr_t id) override {
    std::lock_guard trava(mutexFluxo_);
    fluxo_.Enfileirar(dados, bytes, id, formatoFluxo_, relogio_.AgoraUs(), !arquivoSom_.empty(), "fluxo");
  }

  void ReiniciarFluxo() override { Cortar(fluxo_, "fluxo-corte"); }

  bool FluxoTocando() override {
    Vencer();
    std::lock_guard trava(mutexFluxo_);
    return !fluxo_.fila.empty();
  }

  void FecharFluxo() override {}
  void ComecarProducao() override { relogio_.ComecarProducao(); }
  void TerminarProducao() override { relogio_.TerminarProducao(); }

  // Hands back every block and stream piece that has finished by now.
  void Vencer() override {
    while (!blocos_.fila.empty() && blocos_.fila.front().fim <= relogio_.AgoraUs()) Concluir(blocos_);
    std::lock_guard trava(mutexFluxo_);
    while (!fluxo_.fila.empty() && fluxo_.fila.front().fim <= relogio_.AgoraUs()) Concluir(fluxo_);
  }

  // When the next block or stream piece ends.
  std::optional<uint64_t> ProximoUs() override {
    std::optional<uint64_t> fim;
    if (!blocos_.fila.empty()) fim = blocos_.fila.front().fim;
    std::lock_guard trava(mutexFluxo_);
    if (!fluxo_.fila.empty() && (!fim || fluxo_.fila.front().fim < *fim)) fim = fluxo_.fila.front().fim;
    return fim;
  }

 private:
  struct Bloco {
    uintptr_t id = 0;
    uint64_t inicio = 0, fim = 0;
    bool cortado = false;
    FormatoPcm formato;
    std::vector<uint8_t> dados;
  };

  // One voice: its queue in virtual time, and the message a finished piece posts.
  struct Voz {
    uint32_t mensagem;
    std::deque<Bloco> fila;
    Trecho trecho;

    void Enfileirar(const uint8_t* dados, size_t bytes, uintptr_t id, const FormatoPcm& formato, uint64_t agora,
                    bool guardar, const char* evento) {
      uint64_t bytesPorSegundo = uint64_t(formato.taxa) * (formato.bits / 8) * formato.canais;
      Bloco b;
      b.id = id;
      b.inicio = std::max(agora, fila.empty() ? 0 : fila.back().fim);
      b.fim = b.inicio + bytes * 1000000 / bytesPorSegundo;
      b.formato = formato;
      if (guardar) b.dados.assign(dados, dados + bytes);
      diario::Registrar(evento, std::to_string(bytes) + " " + std::to_string(formato.taxa) + "/" +
                                    std::to_string(formato.bits) + "/" + std::to_string(formato.canais) + " " +
                                    std::to_string((b.fim - b.inicio) / 1000) + " ms");
      fila.push_back(std::move(b));
    }
  };

  // Stops a voice now: what was playing is cut where the clock stands.
  void Cortar(Voz& voz, const char* evento) {
    std::unique_lock trava(mutexFluxo_, std::defer_lock);
    if (&voz == &fluxo_) trava.lock();
    uint64_t agora = relogio_.AgoraUs();
    if (!voz.fila.empty() && voz.fila.front().inicio < agora) {
      const Bloco& b = voz.fila.front();
      diario::Registrar(evento, std::to_string((agora - b.inicio) / 1000) + " de " +
                                    std::to_string((b.fim - b.inicio) / 1000) + " ms");
    }
    while (!voz.fila.empty()) {
      Bloco& b = voz.fila.front();
      b.cortado = agora < b.fim;
      b.fim = std::clamp(agora, b.inicio, b.fim);
      Concluir(voz);
    }
  }

  void Concluir(Voz& voz) {
    Bloco b = std::move(voz.fila.front());
    voz.fila.pop_front();
    Guardar(voz, b);
    Mensagem m;
    m.codigo = voz.mensagem;
    m.lparam = b.id;
    janela_.PostarMensagem(m);
  }

  // Keeps what was heard of a block, in the timeline's format, at its time.
  void Guardar(Voz& voz, const Bloco& b) {
    if (arquivoSom_.empty()) return;
    // A block cut before it began leaves nothing, not even silence.
    if (b.cortado && b.fim == b.inicio) {
      voz.trecho.Fechar(linhaDoTempo_);
      return;
    }
    if (!voz.trecho.Continua(b.formato, b.inicio)) {
      voz.trecho.Fechar(linhaDoTempo_);
      voz.trecho.Abrir(b.formato, b.inicio);
    }
    voz.trecho.Acrescentar(b.dados, b.cortado, b.fim, b.fim - b.inicio, linhaDoTempo_);
  }

  void GravarSom() {
    if (arquivoSom_.empty()) return;
    blocos_.trecho.Fechar(linhaDoTempo_);
    fluxo_.trecho.Fechar(linhaDoTempo_);
    std::ofstream f(arquivoSom_, std::ios::binary);
    auto u32 = [&f](uint32_t v) {
      for (int i = 0; i < 4; ++i) f.put(char(v >> (8 * i)));
    };
    auto u16 = [&f](uint16_t v) {
      f.put(char(v));
      f.put(char(v >> 8));
    };
    uint32_t n = uint32_t(linhaDoTempo_.size());
    f.write("RIFF", 4);
    u32(n + 36);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kTaxaLinha);
    u32(kTaxaLinha);
    u16(1);
    u16(8);
    f.write("data", 4);
    u32(n);
    f.write(reinterpret_cast<const char*>(linhaDoTempo_.data()), n);
  }

  Janela& janela_;
  RelogioVirtual& relogio_;
  FormatoPcm formato_;
  Voz blocos_{MM_WOM_DONE, {}, {}};
  // The stream voice is written from the voice's thread.
  std::mutex mutexFluxo_;
  FormatoPcm formatoFluxo_;
  Voz fluxo_{WM_FLUXO_FEITO, {}, {}};
  std::string arquivoSom_;
  std::vector<uint8_t> linhaDoTempo_;
};

}  // namespace

std::unique_ptr<SaidaAudio> CriarAudioCapturado(Janela& janela, Relogio& relogio) {
  auto* virtual_ = dynamic_cast<RelogioVirtual*>(&relogio);
  if (!virtual_) {
    std::fprintf(stderr, "mirtalan: o som capturado precisa do relógio virtual (TALVEN_RELOGIO=virtual)\n");
    return nullptr;
  }
  return std::make_unique<AudioCapturado>(janela, *virtual_);
}

}  // namespace plataforma
