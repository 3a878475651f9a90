// The voice file of the synthesizer library: its layout, and the writer that
// the voice generator and the tests share. The reader that checks a file
// before trusting it is in voz.cpp.
//
// All numbers are little-endian. The file is
//
//   header      64 bytes, below
//   phonemes    8 bytes each: name (at most 6 bytes, zero-padded to 7), flags
//   diphones    32 bytes each, below
//   marks       4 bytes each: sample offset inside its diphone (bits 0-30),
//               bit 31 set when the period is voiced
//   samples     signed 16-bit, 16000 per second, mono
//   info        text for getDatabaseInfo_MBR, lines separated by "\n"
//
// A diphone runs from the centre of its left phoneme (`inicio`) through the
// boundary between the two (`meio`) to the centre of its right phoneme
// (`fim`), all offsets into its own samples, which begin and end a little
// outside that stretch so that every pitch period inside it has its whole
// window. Its marks are the pitch periods, strictly increasing, the first at
// or before `inicio` and the last at or after `fim`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace mbrola::formato {

inline namespace constantes {

inline constexpr char kMagica[8] = {'M', 'I', 'R', 'V', 'O', 'Z', '\x1a', '\n'};
inline constexpr uint32_t kVersao = 1;
inline constexpr uint32_t kTaxa = 16000;

inline constexpr size_t kCabecalho = 64;
inline constexpr size_t kRegistroFonema = 8;
inline constexpr size_t kRegistroDifone = 32;
inline constexpr size_t kMaxNome = 6;
inline constexpr uint8_t kVozeado = 1;  // phoneme flag
inline constexpr uint32_t kMarcaVozeada = 0x80000000u;

// Offsets of the header's fields.
enum Campo : size_t {
  kCampoVersao = 8,
  kCampoTaxa = 12,
  kCampoFonemas = 16,
  kCampoDifones = 20,
  kCampoMarcas = 24,
  kCampoAmostras = 28,
  kCampoOffFonemas = 32,
  kCampoOffDifones = 36,
  kCampoOffMarcas = 40,
  kCampoOffAmostras = 44,
  kCampoOffInfo = 48,
  kCampoBytesInfo = 52,
  kCampoAltura = 56,  // pitch of the recordings, Hz
  kCampoTamanho = 60, // bytes of the whole file
};

}  // namespace constantes

struct Fonema {
  std::string nome;
  bool vozeado = false;
};

struct Marca {
  uint32_t posicao = 0;
  bool vozeada = false;
};

struct Difone {
  uint16_t esquerdo = 0, direito = 0;  // phoneme indexes
  std::vector<int16_t> amostras;
  std::vector<Marca> marcas;
  uint32_t inicio = 0, meio = 0, fim = 0;
};

struct Voz {
  std::vector<Fonema> fonemas;
  std::vector<Difone> difones;
  uint32_t altura = 0;
  std::string info;
};

inline uint32_t Ler32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Ler16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

inline void Por32(std::string& s, size_t pos, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void Somar32(std::string& s, uint32_t v) {
  s.resize(s.size() + 4);
  Por32(s, s.size() - 4, v);
}
inline void Somar16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

// The bytes of a voice file holding `voz` as it is; checking is the reader's
// job, so a test can write broken voices too.
inline std::string Escrever(const Voz& voz) {
  size_t marcas = 0, amostras = 0;
  for (const Difone& d : voz.difones) {
    marcas += d.marcas.size();
    amostras += d.amostras.size();
  }
  std::string s(kCabecalho, '\0');
  std::memcpy(s.data(), kMagica, sizeof kMagica);
  Por32(s, kCampoVersao, kVersao);
  Por32(s, kCampoTaxa, kTaxa);
  Por32(s, kCampoFonemas, uint32_t(voz.fonemas.size()));
  Por32(s, kCampoDifones, uint32_t(voz.difones.size()));
  Por32(s, kCampoMarcas, uint32_t(marcas));
  Por32(s, kCampoAmostras, uint32_t(amostras));
  Por32(s, kCampoAltura, voz.altura);

  Por32(s, kCampoOffFonemas, uint32_t(s.size()));
  for (const Fonema& f : voz.fonemas) {
    char registro[kRegistroFonema] = {};
    std::memcpy(registro, f.nome.data(), std::min(f.nome.size(), kMaxNome + 1));
    registro[7] = static_cast<char>(f.vozeado ? kVozeado : 0);
    s.append(registro, sizeof registro);
  }
  Por32(s, kCampoOffDifones, uint32_t(s.size()));
  uint32_t marca = 0, amostra = 0;
  for (const Difone& d : voz.difones) {
    Somar16(s, d.esquerdo);
    Somar16(s, d.direito);
    for (uint32_t v : {amostra, uint32_t(d.amostras.size()), marca, uint32_t(d.marcas.size()), d.inicio,
                       d.meio, d.fim})
      Somar32(s, v);
    marca += uint32_t(d.marcas.size());
    amostra += uint32_t(d.amostras.size());
  }
  Por32(s, kCampoOffMarcas, uint32_t(s.size()));
  for (const Difone& d : voz.difones)
    for (const Marca& m : d.marcas) Somar32(s, m.posicao | (m.vozeada ? kMarcaVozeada : 0));
  Por32(s, kCampoOffAmostras, uint32_t(s.size()));
  for (const Difone& d : voz.difones)
    for (int16_t a : d.amostras) Somar16(s, static_cast<uint16_t>(a));
  Por32(s, kCampoOffInfo, uint32_t(s.size()));
  Por32(s, kCampoBytesInfo, uint32_t(voz.info.size()));
  s += voz.info;
  Por32(s, kCampoTamanho, uint32_t(s.size()));
  return s;
}

}  // namespace mbrola::formato
