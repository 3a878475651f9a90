// The library's C interface over one synthesizer object: the voice, the
// names the input may use, the text of a line still arriving, the error of
// the last call, and the output's rate, volume and sample types.
#include "mbrola.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linha.h"
#include "sintese.h"
#include "voz.h"

// Keeps the C entry points visible from outside the shared library even when it is built with
// hidden visibility by default.
#define MBR_EXPORTA __attribute__((visibility("default")))

namespace mbrola {

namespace {

constexpr const char* kVersao = "Mirtalan MBR 1.0";
constexpr size_t kMaxArquivo = size_t(1) << 30;  // no voice is larger

// Every C function reads and changes this single process-wide object, which is why no two calls
// may run at once.
struct Estado {
  std::unique_ptr<Voz> voz;
  std::unique_ptr<Sintese> sintese;
  // Maps each name the input may use to the voice's phoneme index. The transparent comparator lets
  // lookups use any string-like key.
  std::map<std::string, size_t, std::less<>> nomes;
  std::string linha;          // text of a line whose end has not arrived
  bool linhaLonga = false;    // the line arriving is already too long: dropped at its end
  int erro = MBR_SEM_ERRO;
  std::string textoErro;
  // Kept apart from the synthesizer's copy so that a voice opened later starts with the caller's
  // setting.
  bool semErro = false;
  int freq = 16000;
  float volume = 1.0f;
  // Conversion to another rate: the two input samples around the next
  // output one, and how far past the first it lies.
  float anterior = 0, proximo = 0;
  // Whether anterior and proximo currently hold samples taken from the synthesizer. fase is
  // measured in input samples past anterior.
  bool temAnterior = false, temProximo = false;
  double fase = 0;
  // Scratch space for the direct 16 kHz path, reused from call to call.
  std::vector<float> entrada;
};

Estado& E() {
  static Estado estado;
  return estado;
}

// Always returns 0, so callers can write Falha(...), -1 or use its result as a false value.
int Falha(int codigo, std::string texto) {
  E().erro = codigo;
  E().textoErro = std::move(texto);
  return 0;
}

void Limpar() {
  E().erro = MBR_SEM_ERRO;
  E().textoErro.clear();
}

// Returns the whole text's length even when the copy is cut. A 20-byte text into size 8 copies 7
// bytes plus the terminator and returns 20. A null buffer or a size ≤ 0 copies nothing.
int Copiar(const std::string& texto, char* buffer, int tamanho) {
  if (buffer != nullptr && tamanho > 0) {
    const size_t n = std::min(texto.size(), size_t(tamanho - 1));
    std::memcpy(buffer, texto.data(), n);
    buffer[n] = '\0';
  }
  return int(texto.size());
}

// Drops the partial line, the rate-conversion state and the synthesizer's pending work. The voice
// and the error stay as they are.
void Esvaziar() {
  Estado& e = E();
  e.linha.clear();
  e.linhaLonga = false;
  e.temAnterior = e.temProximo = false;
  e.fase = 0;
  if (e.sintese) e.sintese->Reiniciar();
}

// Fails on a null path, a file that will not open, an unknown size, a file over kMaxArquivo, or a
// short read.
std::optional<std::string> LerArquivo(const char* caminho) {
  if (caminho == nullptr) return std::nullopt;
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return std::nullopt;
  f.seekg(0, std::ios::end);
  const std::streamoff tamanho = f.tellg();
  if (tamanho < 0 || size_t(tamanho) > kMaxArquivo) return std::nullopt;
  f.seekg(0);
  std::string bytes(size_t(tamanho), '\0');
  if (!f.read(bytes.data(), tamanho)) return std::nullopt;
  return bytes;
}

// Everything old is dropped first, so any failure leaves no voice open. The results are -1 for an
// unreadable file, -2 for one that is not a voice, and -3 for bad renames or clones.
int Abrir(const char* caminho, const char* renomear, const char* clonar) {
  Estado& e = E();
  Esvaziar();
  // The synthesizer is dropped before the voice it was built from.
  e.sintese.reset();
  e.voz.reset();
  e.nomes.clear();
  Limpar();
  const std::optional<std::string> bytes = LerArquivo(caminho);
  if (!bytes) {
    Falha(MBR_ERRO_VOZ, std::string("voz nao encontrada: ") + (caminho ? caminho : "(nula)"));
    return -1;
  }
  std::string motivo;
  std::optional<Voz> voz = LerVoz(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), &motivo);
  if (!voz) {
    Falha(MBR_ERRO_VOZ, motivo);
    return -2;
  }
  auto nomes = Nomes(*voz, renomear ? renomear : "", clonar ? clonar : "", &motivo);
  if (!nomes) {
    Falha(MBR_ERRO_VOZ, motivo);
    return -3;
  }
  e.voz = std::make_unique<Voz>(std::move(*voz));
  e.nomes = std::move(*nomes);
  e.sintese = std::make_unique<Sintese>(*e.voz);
  // Carries over a no-error setting that was made before any voice was open.
  e.sintese->semErro = e.semErro;
  return 0;
}

// One whole line: true when it was taken.
bool Tomar(std::string_view texto) {
  Estado& e = E();
  // Strips one CR so that the kMaxLinha limit counts only the line's own bytes.
  if (!texto.empty() && texto.back() == '\r') texto.remove_suffix(1);
  const Linha l = LerLinha(texto);
  switch (l.tipo) {
    case Linha::Tipo::Vazia:
      return true;
    case Linha::Tipo::Erro:
      // The comma operator records the error and makes the expression false.
      return Falha(MBR_ERRO_LINHA, l.erro), false;
    case Linha::Tipo::Descarga:
      e.sintese->Descarregar();
      return true;
    case Linha::Tipo::Fonema:
      break;
  }
  auto it = e.nomes.find(l.fonema);
  if (it == e.nomes.end()) return Falha(MBR_ERRO_FONEMA, "fonema desconhecido: " + l.fonema), false;
  std::string motivo;
  // From the shown synthesizer code, this fails only when the diphone from the previous phoneme is
  // missing and semErro is off.
  if (!e.sintese->Acrescentar(it->second, l.duracao, l.pontos, &motivo)) return Falha(MBR_ERRO_DIFONE, motivo), false;
  return true;
}

// Converts ready 16 kHz samples to the output rate and volume, up to
// `maximo` of them.
size_t Produzir(short* saida, size_t maximo) {
  Estado& e = E();
  // Scales by the volume, rounds to the nearest integer and clips. At volume 2, a sample of 20000
  // becomes 32767.
  auto amostra = [&](float x) {
    return static_cast<short>(std::clamp(std::lround(x * e.volume), -32768L, 32767L));
  };
  if (e.freq == 16000) {
    e.entrada.resize(maximo);
    const size_t n = e.sintese->Tirar(e.entrada.data(), maximo);
    for (size_t i = 0; i < n; ++i) saida[i] = amostra(e.entrada[i]);
    return n;
  }
  // Output samples lie 16000 / freq input samples apart; each is the
  // straight line between the two input samples around it.
  const double passo = 16000.0 / e.freq;
  size_t n = 0;
  while (n < maximo) {
    // Input is pulled one sample at a time. When none is ready, the loop stops with its state
    // kept, so the next read continues the same line between samples.
    if (!e.temAnterior) {
      if (e.sintese->Tirar(&e.anterior, 1) == 0) break;
      e.temAnterior = true;
    }
    if (!e.temProximo) {
      if (e.sintese->Tirar(&e.proximo, 1) == 0) break;
      e.temProximo = true;
    }
    // A phase of 1 or more lies past proximo, so the pair slides on one input sample. At freq 8000
    // (passo 2), one output at phase 0 is followed by two slides, so every second input sample is
    // kept.
    if (e.fase >= 1.0) {
      e.fase -= 1.0;
      e.anterior = e.proximo;
      e.temProximo = false;
      continue;
    }
    saida[n++] = amostra(e.anterior + float(e.fase) * (e.proximo - e.anterior));
    e.fase += passo;
  }
  return n;
}

// G.711 mu-law takes the sign, a magnitude clipped and biased by 0x84, a segment from the highest
// set bit, a 4-bit mantissa, and then inverts all bits. For example, 0 becomes 132, which is
// segment 0 with mantissa 0, giving 0xFF.
uint8_t MuLaw(short amostra) {
  int x = amostra;
  const int sinal = x < 0 ? 0x80 : 0;
  if (x < 0) x = -x;
  x = std::min(x, 32635) + 0x84;
  int expoente = 7;
  for (int mascara = 0x4000; (x & mascara) == 0 && expoente > 0; mascara >>= 1) --expoente;
  const int mantissa = (x >> (expoente + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sinal | (expoente << 4) | mantissa));
}

// G.711 A-law uses -x-1 so that -32768 fits, reduces the magnitude to 12 bits, and toggles the
// even bits with 0x55. For example, 0 has sign 0x80, segment 0 and mantissa 0, giving 0xD5.
uint8_t ALaw(short amostra) {
  int x = amostra;
  const int sinal = x >= 0 ? 0x80 : 0;
  if (x < 0) x = -x - 1;
  x = std::min(x, 32767) >> 3;
  int expoente = 0;
  while (x >= 32 << expoente && expoente < 7) ++expoente;
  const int mantissa = expoente == 0 ? (x >> 1) & 0x0F : (x >> expoente) & 0x0F;
  return static_cast<uint8_t>((sinal | (expoente << 4) | mantissa) ^ 0x55);
}

struct Fone {
  std::string nome;
  float duracao;
  std::vector<Ponto> pontos;
};

// No exception crosses the C interface: a call that fails inside (out of
// memory) returns `falha` with MBR_ERRO_INTERNO. A call of the synthesis
// may have left what was pending half made: it is dropped.
template <typename R, typename F>
R Protegido(R falha, bool naSintese, F chamada) {
  // naSintese decides whether pending text and samples are dropped after a failure.
  try {
    return chamada();
  } catch (...) {
    if (naSintese) Esvaziar();
    E().erro = MBR_ERRO_INTERNO;
    E().textoErro = "falha interna";  // short enough to need no allocation
    return falha;
  }
}

}  // namespace

}  // namespace mbrola

using namespace mbrola;

extern "C" {

MBR_EXPORTA int init_MBR(char* database) {
  return Protegido(-1, true, [&] { return Abrir(database, nullptr, nullptr); });
}

MBR_EXPORTA int init_rename_MBR(char* database, char* rename, char* clone) {
  return Protegido(-1, true, [&] { return Abrir(database, rename, clone); });
}

MBR_EXPORTA int write_MBR(char* lines) {
  return Protegido(0, true, [&] {
    Estado& e = E();
    Limpar();
    // Falha records the error and the comma operator yields -1.
    if (!e.sintese) return Falha(MBR_ERRO_SEM_VOZ, "nenhuma voz aberta"), -1;
    if (lines == nullptr) return Falha(MBR_ERRO_USO, "texto nulo");
    bool tudo = true;
    // The text is walked one line at a time. Text after the last LF stays in e.linha until a later
    // call or a flush completes it.
    for (const char* p = lines; *p;) {
      const char* fim = std::strchr(p, '\n');
      const size_t n = fim ? size_t(fim - p) : std::strlen(p);
      // A line that outgrows its limit is kept no further and refused at its end.
      if (!e.linhaLonga) {
        // The +1 leaves room for the CR that Tomar strips: 1024 bytes plus a CR makes 1025, which
        // still fits.
        if (e.linha.size() + n > kMaxLinha + 1) {
          e.linhaLonga = true;
          e.linha.clear();
        } else {
          e.linha.append(p, n);
        }
      }
      if (!fim) break;
      // Falha returns 0, so this records the error and sets tudo to false.
      if (e.linhaLonga) tudo = Falha(MBR_ERRO_LINHA, "linha longa demais") && false;
      else if (!Tomar(e.linha)) tudo = false;
      // Reset after every whole line, whether it was taken or refused.
      e.linha.clear();
      e.linhaLonga = false;
      p = fim + 1;
    }
    return tudo ? 1 : 0;
  });
}

MBR_EXPORTA int flush_MBR(void) {
  return Protegido(0, true, [] {
    Estado& e = E();
    Limpar();
    if (!e.sintese) return Falha(MBR_ERRO_SEM_VOZ, "nenhuma voz aberta"), -1;
    bool ok = true;
    if (e.linhaLonga) ok = Falha(MBR_ERRO_LINHA, "linha longa demais") && false;
    else if (!e.linha.empty()) ok = Tomar(e.linha);
    e.linha.clear();
    e.linhaLonga = false;
    // Runs even when the waiting line was refused, so everything already taken still becomes
    // readable.
    e.sintese->Descarregar();
    return ok ? 1 : 0;
  });
}

MBR_EXPORTA int read_MBR(short* buffer, int wanted) {
  return Protegido(-1, true, [&] {
    Estado& e = E();
    if (buffer == nullptr || wanted < 0) return Falha(MBR_ERRO_USO, "leitura sem buffer"), -1;
    // With no voice there is nothing to read. This returns 0 and sets no error.
    if (!e.sintese) return 0;
    return int(Produzir(buffer, size_t(wanted)));
  });
}

MBR_EXPORTA int readtype_MBR(void* buffer, int wanted, int type) {
  return Protegido(-1, true, [&] {
    if (type == MBR_LIN16) return read_MBR(static_cast<short*>(buffer), wanted);
    if (type != MBR_LIN8 && type != MBR_ULAW && type != MBR_ALAW)
      return Falha(MBR_ERRO_USO, "tipo de amostra desconhecido"), -1;
    if (buffer == nullptr || wanted < 0) return Falha(MBR_ERRO_USO, "leitura sem buffer"), -1;
    if (!E().sintese) return 0;
    auto* saida = static_cast<uint8_t*>(buffer);
    // The byte types are converted in blocks of 512 on the stack, so no buffer is allocated for
    // them.
    short bloco[512];
    int total = 0;
    while (total < wanted) {
      const size_t n = Produzir(bloco, std::min<size_t>(512, size_t(wanted - total)));
      if (n == 0) break;
      for (size_t i = 0; i < n; ++i) {
        const short x = bloco[i];
        // LIN8 keeps the top byte, offset by 128: 0 becomes 128, -32768 becomes 0 and 32767
        // becomes 255.
        saida[total + int(i)] = type == MBR_LIN8   ? static_cast<uint8_t>((x >> 8) + 128)
                                : type == MBR_ULAW ? MuLaw(x)
                                                   : ALaw(x);
      }
      total += int(n);
    }
    return total;
  });
}

// Leaves the error, settings and no-error flag untouched.
MBR_EXPORTA void close_MBR(void) {
  Estado& e = E();
  Esvaziar();
  e.sintese.reset();
  e.voz.reset();
  e.nomes.clear();
}

// Keeps the open voice and all settings.
MBR_EXPORTA int reset_MBR(void) {
  Esvaziar();
  Limpar();
  return 0;
}

MBR_EXPORTA int lastError_MBR(void) { return E().erro; }

MBR_EXPORTA int lastErrorStr_MBR(char* buffer, int size) { return Copiar(E().textoErro, buffer, size); }

MBR_EXPORTA void setNoError_MBR(int on) {
  E().semErro = on != 0;
  if (E().sintese) E().sintese->semErro = on != 0;
}

MBR_EXPORTA int getNoError_MBR(void) { return E().semErro ? 1 : 0; }

MBR_EXPORTA void setFreq_MBR(int freq) {
  if (freq >= 8000 && freq <= 48000) E().freq = freq;
}

MBR_EXPORTA int getFreq_MBR(void) { return E().freq; }

MBR_EXPORTA void setVolumeRatio_MBR(float ratio) {
  if (ratio >= 0 && ratio <= 16) E().volume = ratio;
}

MBR_EXPORTA float getVolumeRatio_MBR(void) { return E().volume; }

MBR_EXPORTA int getVersion_MBR(char* buffer, int size) {
  return Protegido(-1, false, [&] { return Copiar(kVersao, buffer, size); });
}

MBR_EXPORTA int getDatabaseInfo_MBR(char* buffer, int size, int index) {
  return Protegido(-1, false, [&] {
    const Estado& e = E();
    if (!e.voz) {
      Copiar("", buffer, size);
      return -1;
    }
    std::vector<std::string> linhas;
    // The <= bound makes empty info give one empty line and makes a trailing LF add an empty last
    // line. "a\nb" gives "a" and "b"; "a\n" gives "a" and "".
    for (size_t p = 0; p <= e.voz->info.size();) {
      size_t q = std::min(e.voz->info.find('\n', p), e.voz->info.size());
      linhas.push_back(e.voz->info.substr(p, q - p));
      p = q + 1;
    }
    // Always states 16000, the voice's own rate, not the output rate set by setFreq_MBR.
    linhas.push_back(std::to_string(16000) + " Hz, altura " + std::to_string(e.voz->altura) + " Hz");
    std::string fonemas = "fonemas:";
    for (const std::string& f : e.voz->fonemas) fonemas += " " + f;
    linhas.push_back(fonemas + " (" + std::to_string(e.voz->difones.size()) + " difones)");
    // An index out of range gives an empty buffer and the result 0.
    if (index < 0 || size_t(index) >= linhas.size()) return Copiar("", buffer, size);
    return Copiar(linhas[size_t(index)], buffer, size);
  });
}

MBR_EXPORTA void setParser_MBR(void* parser) {
  Protegido(0, false, [&] {
    return parser != nullptr ? Falha(MBR_ERRO_USO, "so o analisador de linhas da biblioteca e usado") : 0;
  });
}

// The negated range test also refuses a NaN length.
MBR_EXPORTA void* init_Phone(const char* name, float length) {
  if (name == nullptr || std::strlen(name) == 0 || std::strlen(name) > 64 || !(length >= 0 && length <= kMaxDuracao))
    return nullptr;
  // R is given explicitly because deducing it from nullptr would make it std::nullptr_t.
  return Protegido<void*>(nullptr, false, [&] { return new Fone{name, length, {}}; });
}

MBR_EXPORTA void reset_Phone(void* phone) {
  if (phone) static_cast<Fone*>(phone)->pontos.clear();
}

MBR_EXPORTA void close_Phone(void* phone) { delete static_cast<Fone*>(phone); }

MBR_EXPORTA void appendf0_Phone(void* phone, float pos, float freq) {
  auto* f = static_cast<Fone*>(phone);
  // Points out of range, out of order or past kMaxPontos are dropped without an error; NaN fails
  // every comparison and is dropped too.
  if (f == nullptr || !(pos >= 0 && pos <= 100) || !(freq >= kMinAltura && freq <= kMaxAltura) ||
      f->pontos.size() >= kMaxPontos || (!f->pontos.empty() && pos < f->pontos.back().posicao))
    return;
  Protegido(0, false, [&] {
    f->pontos.push_back({pos, freq});
    return 0;
  });
}

}  // extern "C"
