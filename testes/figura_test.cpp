// The BMP reader on small files made by the test: what it reads, and the
// malformed files it refuses without reading past their end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "apoio_bmp.h"
#include "plataforma/bmp.h"

namespace {

using apoio::Bmp;
using testing::ElementsAreArray;
using testing::HasSubstr;

// Colours are written as 0xRRGGBB, the form in which the reader's pixels are compared; a 24-bit
// file stores each pixel the other way round, as blue, green, red.
constexpr uint32_t kVermelho = 0xFF0000, kVerde = 0x00FF00, kAzul = 0x0000FF, kBranco = 0xFFFFFF,
                   kAmarelo = 0xFFFF00, kPreto = 0;

// Three by two at 24 bits: rows of 9 bytes padded to 12. The bottom row is
// red, green, blue; the top row white, black, yellow.
Bmp DeBaixoParaCima() {
  Bmp b;
  b.largura = 3;
  b.altura = 2;
  // Each pixel here is blue, green, red, so {0, 0, 255} is red. Three pixels take 9 bytes, and
  // three zero bytes pad each row to 12, a multiple of four.
  b.pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,   // bottom row, then padding
              255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0};
  return b;
}

// The reader gives the top row first, so the top row's white, black and yellow come before the
// bottom row's red, green and blue.
const std::vector<uint32_t> kSeisCores = {kBranco, kPreto, kAmarelo, kVermelho, kVerde, kAzul};

// The Bmp is taken by value, so the base it came from is left as it was. Lambdas without captures
// convert to this function pointer, which lets each case be built inside the list itself.
Bmp Modificado(Bmp b, void (*mudar)(Bmp&)) {
  mudar(b);
  return b;
}

struct CasoBom {
  const char* nome;
  Bmp bmp;
  int largura, altura;
  // These are the expected colours in 0xRRGGBB, left to right within a row.
  std::vector<uint32_t> pixels;  // top row first
};

// Names the case in gtest's output instead of a dump of its bytes.
void PrintTo(const CasoBom& c, std::ostream* os) { *os << c.nome; }

class BmpBomTest : public testing::TestWithParam<CasoBom> {};

TEST_P(BmpBomTest, ReadsEveryPixel) {
  const CasoBom& c = GetParam();
  const std::string dados = c.bmp.Bytes();
  plataforma::Figura f;
  std::string motivo;
  // On failure the reader's reason, in motivo, is shown with the assertion.
  ASSERT_TRUE(plataforma::LerBmp(reinterpret_cast<const uint8_t*>(dados.data()), dados.size(), f, motivo)) << motivo;
  EXPECT_EQ(f.largura, c.largura);
  EXPECT_EQ(f.altura, c.altura);
  EXPECT_THAT(f.pixels, ElementsAreArray(c.pixels));
}

std::vector<uint32_t> Cinzas() {
  std::vector<uint32_t> t;
  // Multiplying by 0x010101 copies i into each of red, green and blue; for example, 7 gives
  // 0x070707.
  for (uint32_t i = 0; i < 256; ++i) t.push_back(i * 0x010101);
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Lidos, BmpBomTest,
    testing::Values(
        CasoBom{"24 bits, linhas de baixo para cima com enchimento", DeBaixoParaCima(), 3, 2, kSeisCores},
        // A negative height: the rows come top first, and are read so.
        CasoBom{"24 bits, de cima para baixo",
                Modificado(DeBaixoParaCima(),
                           [](Bmp& b) {
                             b.altura = -2;
                             // Rotating by one padded row, 12 bytes, moves the bottom row to the
                             // end. The top row is then stored first, as a negative height says it
                             // is, and the expected colours stay the same.
                             std::rotate(b.pixels.begin(), b.pixels.begin() + 12, b.pixels.end());
                           }),
                3, 2, kSeisCores},
        // The table holds three entries, as "colours used" says; index 3 lies past it.
        CasoBom{"8 bits, tres cores usadas",
                Modificado({}, [](Bmp& b) {
                  b.largura = 4, b.bits = 8, b.coresUsadas = 3, b.tabela = {kVermelho, kVerde, kAzul};
                  // Pixel 3 points past the three entries and is expected to read as black.
                  b.pixels = {0, 1, 2, 3};
                }),
                4, 1, {kVermelho, kVerde, kAzul, kPreto}},
        // Pixels start where their offset says, not right after the table.
        CasoBom{"8 bits, pixels depois de um intervalo",
                Modificado({}, [](Bmp& b) {
                  b.largura = 2, b.bits = 8, b.coresUsadas = 2, b.tabela = {kVermelho, kVerde};
                  // The bytes {1, 0} are green then red; the two zeros pad the row to four bytes.
                  b.inicioPixels = 100, b.pixels = {1, 0, 0, 0};
                }),
                2, 1, {kVerde, kVermelho}},
        CasoBom{"8 bits, cores usadas 0: 256 entradas",
                Modificado({}, [](Bmp& b) {
                  b.largura = 4, b.bits = 8, b.tabela = Cinzas();
                  // With coresUsadas left at 0, all 256 grey entries are used: 0 reads as black, 7
                  // as 0x070707, 255 as white and 128 as 0x808080.
                  b.pixels = {0, 7, 255, 128};
                }),
                4, 1, {0, 0x070707, 0xFFFFFF, 0x808080}},
        CasoBom{"4 bits, o pixel da esquerda no nibble alto",
                Modificado({}, [](Bmp& b) {
                  b.largura = 3, b.bits = 4, b.coresUsadas = 4, b.tabela = {kPreto, kVermelho, kVerde, kAzul};
                  // 0x12 gives 1 (red) and then 2 (green). 0x30 gives 3 (blue), and its low nibble
                  // lies past the width of 3.
                  b.pixels = {0x12, 0x30, 0, 0};
                }),
                3, 1, {kVermelho, kVerde, kAzul}},
        CasoBom{"1 bit, o pixel da esquerda no bit alto",
                Modificado({}, [](Bmp& b) {
                  b.largura = 10, b.bits = 1, b.coresUsadas = 2, b.tabela = {kPreto, kBranco};
                  // 0xA0 is 1010 0000, giving pixels 0 to 7 as white, black, white and five
                  // blacks. The top two bits of 0x40, 01, give pixels 8 and 9 as black and white.
                  b.pixels = {0xA0, 0x40, 0, 0};
                }),
                10, 1, {kBranco, kPreto, kBranco, kPreto, kPreto, kPreto, kPreto, kPreto, kPreto, kBranco}},
        CasoBom{"16 bits, cinco bits por cor",
                Modificado({}, [](Bmp& b) {
                  b.largura = 3, b.bits = 16;
                  // Each pixel is a little-endian word with five bits per colour: 0x7C00 is all
                  // red bits, 0x03E0 all green and 0x001F all blue. A full five-bit value is
                  // expected to read as 0xFF. Six bytes are padded to eight.
                  b.pixels = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0};
                }),
                3, 1, {kVermelho, kVerde, kAzul}},
        CasoBom{"32 bits, o quarto byte ignorado",
                Modificado({}, [](Bmp& b) {
                  b.bits = 32;
                  // Bytes 01, 02, 03 are blue, green and red, so they read as 0x030201; the 0x99
                  // is dropped.
                  b.pixels = {0x01, 0x02, 0x03, 0x99};
                }),
                1, 1, {0x030201}}));

struct CasoRuim {
  const char* nome;
  Bmp bmp;
  // Only this substring must appear in the reason, so the reader may add more text around it.
  const char* motivo;
};

void PrintTo(const CasoRuim& c, std::ostream* os) { *os << c.nome; }

class BmpRuimTest : public testing::TestWithParam<CasoRuim> {};

TEST_P(BmpRuimTest, IsRefusedWithItsReason) {
  const CasoRuim& c = GetParam();
  const std::string dados = c.bmp.Bytes();
  // A copy of exactly the file's size, so that AddressSanitizer sees any read past it.
  std::vector<uint8_t> copia(dados.begin(), dados.end());
  plataforma::Figura f;
  std::string motivo;
  EXPECT_FALSE(plataforma::LerBmp(copia.data(), copia.size(), f, motivo));
  // The reason is checked as well as the refusal, so each malformed case must be turned down for
  // its own cause.
  EXPECT_THAT(motivo, HasSubstr(c.motivo));
}

// The count in the header, coresUsadas, is set apart from the number of entries written. This lets
// a header claim more or fewer colours than the file holds. The four pixel bytes are all index 0.
Bmp Oito(uint32_t coresUsadas, size_t entradas) {
  Bmp b;
  b.bits = 8;
  b.coresUsadas = coresUsadas;
  b.tabela.assign(entradas, kVermelho);
  b.pixels = {0, 0, 0, 0};
  return b;
}

// Each case changes one field of a well-formed file, so the expected reason points at that field
// alone.
INSTANTIATE_TEST_SUITE_P(
    Recusados, BmpRuimTest,
    testing::Values(
        CasoRuim{"cabecalho de 108 bytes", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.cabecalho = 108; }),
                 "cabecalho de 108 bytes"},
        CasoRuim{"cabecalho de 124 bytes", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.cabecalho = 124; }),
                 "cabecalho de 124 bytes"},
        CasoRuim{"cabecalho de 12 bytes", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.cabecalho = 12; }),
                 "cabecalho de 12 bytes"},
        CasoRuim{"arquivo vazio", Modificado({}, [](Bmp& b) { b.cortar = 1000; }), "curto demais"},
        CasoRuim{"cabecalho cortado", Modificado({}, [](Bmp& b) { b.cortar = 4; }), "curto demais"},
        CasoRuim{"ultimo byte dos pixels faltando", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.cortar = 1; }),
                 "alem do fim"},
        CasoRuim{"pixels depois do fim", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.inicioPixels = 4000; b.pixels.clear(); }),
                 "alem do fim"},
        CasoRuim{"inicio dos pixels no limite de 32 bits",
                 Modificado(DeBaixoParaCima(), [](Bmp& b) { b.inicioPixels = 0xFFFFFFF0; b.pixels.clear(); }),
                 "alem do fim"},
        CasoRuim{"largura 0", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.largura = 0; }), "tamanho 0x2"},
        CasoRuim{"altura 0", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.altura = 0; }), "tamanho 3x0"},
        CasoRuim{"largura negativa", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.largura = -3; }), "tamanho -3x2"},
        CasoRuim{"largura alem de 16 bits", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.largura = 65536 + 3; }),
                 "tamanho 65539x2"},
        CasoRuim{"altura negativa alem de 16 bits", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.altura = -70000; }),
                 "tamanho 3x-70000"},
        CasoRuim{"altura minima de 32 bits", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.altura = INT32_MIN; }),
                 "tamanho 3x-2147483648"},
        // 65535 x 65535 at 32 bits would be 16 GiB; the size is refused
        // before anything is computed from it.
        CasoRuim{"figura grande demais", Modificado(DeBaixoParaCima(), [](Bmp& b) {
                   // Both sides fit in 16 bits, so this size is refused on the product of the
                   // sides, not on the range of either one.
                   b.largura = b.altura = 65535, b.bits = 32;
                 }), "grande demais"},
        CasoRuim{"2 bits por pixel", Modificado(Oito(4, 4), [](Bmp& b) { b.bits = 2; }), "2 bits"},
        CasoRuim{"0 bits por pixel", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.bits = 0; }), "0 bits"},
        CasoRuim{"64 bits por pixel", Modificado(DeBaixoParaCima(), [](Bmp& b) { b.bits = 64; }), "64 bits"},
        CasoRuim{"pixels comprimidos", Modificado(Oito(1, 1), [](Bmp& b) { b.compressao = 1; }), "comprimidos"},
        CasoRuim{"257 cores usadas", Oito(257, 257), "257 cores"},
        CasoRuim{"cores usadas no limite de 32 bits", Oito(0xFFFFFFFF, 1), "4294967295 cores"},
        // The table's end lies past the file's: 200 entries announced, 2 written, no pixels.
        CasoRuim{"tabela de cores cortada", Modificado(Oito(200, 2), [](Bmp& b) { b.pixels.clear(); }),
                 "tabela de cores cortada"},
        CasoRuim{"cores usadas 0 a 8 bits sem as 256 entradas", Modificado(Oito(0, 16), [](Bmp& b) { b.pixels.clear(); }),
                 "tabela de cores cortada"}));

}  // namespace
