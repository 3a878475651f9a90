// BMP files made by the tests: every header field can be set, so a fixture
// shows exactly the fault it is about.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apoio {

struct Bmp {
  uint32_t cabecalho = 40;  // information header size
  int32_t largura = 1, altura = 1;
  uint16_t bits = 24;
  uint32_t compressao = 0;
  uint32_t coresUsadas = 0;
  std::vector<uint32_t> tabela;             // 0xRRGGBB entries written after the header
  std::vector<uint8_t> pixels;              // the pixel bytes as they lie in the file
  std::optional<uint32_t> inicioPixels;     // default: right after the table
  size_t cortar = 0;                        // bytes dropped from the end

  std::string Bytes() const {
    std::string b;
    auto u16 = [&b](uint32_t v) { b += char(v), b += char(v >> 8); };
    auto u32 = [&b](uint32_t v) { b += char(v), b += char(v >> 8), b += char(v >> 16), b += char(v >> 24); };
    const uint32_t inicio = inicioPixels.value_or(uint32_t(54 + 4 * tabela.size()));
    b += "BM";
    u32(uint32_t(inicio + pixels.size()));
    u32(0);
    u32(inicio);
    u32(cabecalho);
    u32(uint32_t(largura));
    u32(uint32_t(altura));
    u16(1);
    u16(bits);
    u32(compressao);
    u32(uint32_t(pixels.size()));
    u32(2835);
    u32(2835);
    u32(coresUsadas);
    u32(0);
    for (uint32_t c : tabela) u32(c);  // blue, green, red, 0 in the file
    // A gap before the pixels is filled; without pixels the offset may point anywhere.
    if (!pixels.empty() && b.size() < inicio) b.resize(inicio, '\0');
    b.append(pixels.begin(), pixels.end());
    b.resize(b.size() - std::min(cortar, b.size()));
    return b;
  }
};

// A 24-bit picture of one colour.
inline Bmp BmpLiso(int largura, int altura, uint32_t rgb) {
  Bmp bmp;
  bmp.largura = largura;
  bmp.altura = altura;
  const size_t porLinha = (size_t(largura) * 3 + 3) / 4 * 4;
  for (int y = 0; y < altura; ++y) {
    for (int x = 0; x < largura; ++x)
      bmp.pixels.insert(bmp.pixels.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
    bmp.pixels.resize(bmp.pixels.size() + porLinha - size_t(largura) * 3, 0);
  }
  return bmp;
}

}  // namespace apoio
