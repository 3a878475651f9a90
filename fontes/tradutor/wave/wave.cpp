// The wave player.
#include "tradutor/wave/wave.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "plataforma/arquivos.h"
#include "plataforma/diario.h"
#include "plataforma/wav.h"

namespace wave {

namespace {

// Stores v little-endian, low byte first, as RIFF fields are laid out; Escrever32 does the same
// for four bytes.
void Escrever16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void Escrever32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// With the 100 ms pause between tries, a busy device is retried for about ten seconds before its
// error is returned.
constexpr int kTentativasAbrir = 100;
// No block shorter than this is handed to the device; WavQueueBlock pads shorter data with silence
// up to it.
constexpr size_t kBlocoMinimo = 256;

using plataforma::Arquivo;

// Only the last path component, after either kind of slash, goes into the log; a path with no
// slash is kept whole.
std::string NomeBase(std::string_view caminho) {
  size_t barra = caminho.find_last_of("/\\");
  return std::string(barra == std::string_view::npos ? caminho : caminho.substr(barra + 1));
}

}  // namespace

// The RIFF size at 4 counts everything after its own 8 bytes, hence dataSize + 36; the byte rate
// at 28 is rate * channels * bytes per sample, e.g. 22050 * 1 * 2 = 44100.
void WavBuildHeader(uint8_t* image, int32_t dataSize, int32_t rate, int32_t bits, int32_t channels) {
  std::memcpy(image, "RIFF", 4);
  Escrever32(image + 4, uint32_t(dataSize) + 36);
  std::memcpy(image + 8, "WAVEfmt ", 8);
  Escrever32(image + 16, 16);
  Escrever16(image + 20, 1);
  Escrever16(image + 22, uint16_t(channels));
  Escrever32(image + 24, uint32_t(rate));
  Escrever32(image + 28, uint32_t(rate * channels * (bits / 8)));
  Escrever16(image + 32, 1);  // left as in the template; the player never reads it
  Escrever16(image + 34, uint16_t(bits));
  std::memcpy(image + 36, "data", 4);
  Escrever32(image + 40, uint32_t(dataSize));
}


// The four blocks and the read buffer are sized once here, so queueing a block only copies into
// memory already held.
WavePlayer::WavePlayer(console::Console& console) : console_(console), leitura_(kTamanhoBloco) {
  for (auto& b : blocos_) b.resize(kTamanhoBloco);
}

// The device is closed without a reset: whatever is queued is dropped.
WavePlayer::~WavePlayer() {
  if (aberto_) console_.plataforma().audio().FecharBlocos();
  console_.SetWomDoneHandler(nullptr, false);
}

bool WavePlayer::ParadoPorTecla() { return StopOnKey && console_.KeyWaiting(); }

// The done handler is installed before the open so every completion reaches WavOnBlockDone. An
// already open device returns 0 untouched, because WavSetFormat drains and closes first on a
// format change. Only kAudioOcupado is retried; any other error is returned at once, leaving
// aberto_ false.
int WavePlayer::AbrirDispositivo() {
  if (aberto_) return 0;
  console_.SetWomDoneHandler([this](uintptr_t, uintptr_t bloco) { WavOnBlockDone(bloco); }, true);
  plataforma::FormatoPcm formato{taxa_, bits_, canais_};
  int r = console_.plataforma().audio().AbrirBlocos(formato);
  for (int tentativa = 1; r == plataforma::kAudioOcupado && tentativa < kTentativasAbrir; ++tentativa) {
    console_.PauseMs(100);
    r = console_.plataforma().audio().AbrirBlocos(formato);
  }
  aberto_ = r == 0;
  return r;
}

int WavePlayer::WavSetFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
  // With an unchanged format this only opens a closed device; a changed one is stored only after
  // the queue is empty, so queued blocks never play in the new format.
  if (rate != taxa_ || bits != bits_ || channels != canais_) {
    // Drain the queue first; the idle poll then closes the device.
    while (WavIsPlaying()) console_.WaitMessage();
    taxa_ = rate;
    bits_ = bits;
    canais_ = channels;
  }
  return AbrirDispositivo();
}

int WavePlayer::WavPlayPcm(const uint8_t* data, size_t length, uint32_t rate, uint16_t bits, uint16_t channels) {
  // 1.5x the rate plays the same samples faster, e.g. 22050 becomes 33075; the product is taken in
  // 64 bits and clamped to UINT32_MAX.
  if (FastPlayback) rate = uint32_t(std::min<uint64_t>(uint64_t(rate) * 3 / 2, UINT32_MAX));
  // Cutting applies to mono only; 16-bit input then opens the device at 8 bits, since
  // WavCutPeriods turns each sample into one unsigned byte.
  bool cortar = CutSpeech && channels == 1;
  if (int r = WavSetFormat(rate, cortar && bits == 16 ? uint16_t(8) : bits, channels)) return r;
  while (length > 0) {
    // Waiting for a free block: a key wakes the wait as soon as a finished
    // block does, where a fixed sleep would let speech go on.
    for (;;) {
      if (ParadoPorTecla()) {
        WavStop();
        return 0;
      }
      console_.PumpAllMessages();
      if (emVoo_ < kBlocos) break;
      console_.WaitMessage();
    }
    // n is how much of the caller's data this block consumes; m is what is queued, fewer bytes
    // after a cut.
    size_t n = std::min(length, kTamanhoBloco);
    size_t m = n;
    const uint8_t* bloco = data;
    if (cortar) {
      // The cut works in place: on our read buffer, never on the caller's data.
      if (data != leitura_.data()) std::copy_n(data, n, leitura_.begin());
      m = WavCutPeriods(leitura_.data(), n, bits, rate);
      bloco = leitura_.data();
    }
    WavQueueBlock(bloco, m);
    data += n;
    length -= n;
  }
  return 0;
}

bool WavePlayer::WavQueueBlock(const uint8_t* data, size_t len) {
  // Waits up to 40 rounds of 50 ms, about two seconds, for a completion to free a block.
  for (int volta = 0; emVoo_ >= kBlocos && volta < 40; ++volta) {
    console_.PumpAllMessages();
    console_.PauseMs(50);
  }
  if (emVoo_ >= kBlocos || len == 0) return false;
  ++emVoo_;
  // Cycles 1, 2, 3, 4, 1: the 1-based index picks the block and is passed as its user value.
  indiceBloco_ = indiceBloco_ % kBlocos + 1;
  std::vector<uint8_t>& bloco = blocos_[size_t(indiceBloco_ - 1)];
  len = std::min(len, kTamanhoBloco);
  // A 100-byte block is sent as 256, bytes 100 to 255 set to silence: 128 for unsigned 8-bit, 0
  // for signed 16-bit.
  size_t enviado = std::max(len, kBlocoMinimo);
  std::copy_n(data, len, bloco.begin());
  std::fill(bloco.begin() + long(len), bloco.begin() + long(enviado), bits_ == 8 ? 128 : 0);
  // Every partial 8-bit block ends on the silence level.
  if (bits_ == 8 && canais_ == 1 && len != kTamanhoBloco) bloco[len - 1] = 128;
  // A refused write frees its slot again, so emVoo_ counts only blocks the device holds.
  if (!console_.plataforma().audio().EscreverBloco(bloco.data(), enviado, uintptr_t(indiceBloco_))) {
    --emVoo_;
    return false;
  }
  return true;
}

// The guard keeps the count from going below zero.
void WavePlayer::WavOnBlockDone(uintptr_t) {
  if (emVoo_ > 0) --emVoo_;
}

// Pumping first lets pending completions lower emVoo_; an empty queue or a waiting key then closes
// the device through WavStop.
bool WavePlayer::WavIsPlaying() {
  console_.PumpAllMessages();
  if (ParadoPorTecla() || emVoo_ == 0) WavStop();
  return emVoo_ != 0;
}

// A reset is issued only while blocks are queued; messages are pumped before and after the close.
void WavePlayer::WavStop() {
  if (!aberto_) return;
  if (emVoo_ > 0) {
    plataforma::diario::Registrar("som-parado");
    console_.plataforma().audio().ReiniciarBlocos();
  }
  console_.PumpAllMessages();
  console_.plataforma().audio().FecharBlocos();
  aberto_ = false;
  console_.PumpAllMessages();
}

// An image LerImagemWav cannot read is ignored without a log entry.
void WavePlayer::WavPlayMemory(const uint8_t* image, size_t size) {
  plataforma::ImagemWav wav;
  if (!plataforma::LerImagemWav(image, size, wav)) return;
  const plataforma::FormatoPcm& f = wav.formato;
  plataforma::diario::Registrar("som", "imagem " + std::to_string(wav.bytes) + " " + std::to_string(f.taxa) + "/" +
                                           std::to_string(f.bits) + "/" + std::to_string(f.canais));
  WavPlayPcm(wav.amostras, wav.bytes, f.taxa, f.bits, f.canais);
}

int WavePlayer::WavPlayFile(std::string_view path) {
  if (ParadoPorTecla()) return 0;
  Arquivo arquivo(plataforma::AbrirArquivo(path, "rb"));
  if (!arquivo) {
    plataforma::diario::Registrar("som-falta", NomeBase(path));
    return -1;
  }
  std::FILE* f = arquivo.get();
  plataforma::diario::Registrar("som", "arquivo " + NomeBase(path));
  plataforma::FormatoPcm formato;
  std::optional<uint32_t> tamanho = plataforma::AcharDadosWav(f, &formato);
  if (!tamanho) return -1;
  uint32_t restante = *tamanho;
  int resultado = 0;
  while (restante > 0) {
    resultado = -1;
    // The middle case keeps the last block of a file from being shorter than 257 bytes.
    size_t n = restante <= kTamanhoBloco ? restante : restante <= kTamanhoBloco + 255 ? 65278 : kTamanhoBloco;
    size_t obtidos = std::fread(leitura_.data(), 1, n, f);
    if (obtidos == 0) break;
    resultado = WavPlayPcm(leitura_.data(), obtidos, formato.taxa, formato.bits, formato.canais);
    // A data chunk that promises more than the file holds: what is there plays.
    if (resultado == 0 && obtidos < n) resultado = -1;
    if (resultado != 0 || ParadoPorTecla()) break;
    // Subtracting n is exact here, since a short read has already left the loop with -1.
    restante -= uint32_t(n);
  }
  arquivo.reset();
  while (WavIsPlaying()) console_.WaitMessage();
  return resultado;
}

size_t WavePlayer::WavCutPeriods(uint8_t* block, size_t n, int bits, uint32_t rate) {
  if (bits == 16) {
    // Keeps the high byte of each little-endian 16-bit sample and flips its sign bit, making
    // unsigned 8-bit: 0x1234 becomes 0x92.
    for (size_t i = 0; i < n / 2; ++i) block[i] = uint8_t(block[2 * i + 1] ^ 0x80);
    n /= 2;
  }
  // Fewer than 1000 samples are too short to cut.
  if (n < 1000) return n;
  // At 11025 Hz the search starts at 200 with period 80 and window 50; any other rate uses 800,
  // 320 and 200.
  const bool baixa = rate == 11025;
  const size_t inicio = baixa ? 200 : 800, periodo = baixa ? 80 : 320, largura = baixa ? 50 : 200;
  // Position of the largest sample in [de, ate], the first one on ties; `anterior` when none exceeds 0.
  auto pico = [&](size_t de, size_t ate, size_t anterior) {
    size_t melhor = anterior;
    uint8_t maior = 0;
    for (size_t i = de; i <= ate && i < n; ++i)
      if (block[i] > maior) {
        maior = block[i];
        melhor = i;
      }
    return melhor;
  };
  // p is the last peak read, w where kept samples are written next.
  size_t p = pico(inicio, inicio + periodo + largura, 0);
  size_t w = p;
  // Each round finds the peaks q1 and q2 about one and two periods past p, writes the period q1 to
  // q2 over position w, and so drops the period from p to q1.
  while (n > 2 * (periodo + largura) + p) {
    size_t q1 = pico(p + periodo, p + periodo + largura, p);
    size_t q2 = pico(q1 + periodo, q1 + periodo + largura, q1);
    if (q2 <= q1) break;  // no later peak: nothing more can be dropped
    std::memmove(block + w, block + q1, q2 - q1 + 1);
    w += q2 - q1 + 1;
    p = q2;
  }
  while (w < n && p < n && std::abs(int(block[w]) - 128) > 20) block[w++] = block[p++];
  return w;
}

FlagsDoEscopo::FlagsDoEscopo(WavePlayer* wave, std::optional<bool> rapido, std::optional<bool> cortar)
    : wave_(wave) {
  if (!wave_) return;
  // std::exchange keeps the old flag for the destructor; an absent value leaves the flag as it
  // was.
  rapido_ = std::exchange(wave_->FastPlayback, rapido.value_or(wave_->FastPlayback));
  cortar_ = std::exchange(wave_->CutSpeech, cortar.value_or(wave_->CutSpeech));
}

FlagsDoEscopo::~FlagsDoEscopo() {
  if (!wave_) return;
  wave_->FastPlayback = rapido_;
  wave_->CutSpeech = cortar_;
}

}  // namespace wave
