// Reader of BMP pictures.
#include "plataforma/bmp.h"

namespace plataforma {

namespace {

// A BMP starts with a 14-byte file header, then the 40-byte information header, then at byte 54
// the colour table.
constexpr size_t kInicioCabecalho = 14, kTamanhoCabecalho = 40;
constexpr size_t kInicioTabela = kInicioCabecalho + kTamanhoCabecalho;

uint16_t Ler16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The top byte is widened before its shift, so a value of 128 or more does not overflow a signed
// int.
uint32_t Ler32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Colours are kept as 0xRRGGBB.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// 5 bits of a 16-bit pixel to 8, so that 31 is full brightness.
uint8_t Cinco(uint16_t v) { return uint8_t((v & 31) << 3 | (v & 31) >> 2); }

// Pixel x of a row at `bits` a pixel.
uint32_t Pixel(const uint8_t* linha, int x, int bits, const std::vector<uint32_t>& tabela) {
  if (bits <= 8) {
    // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 gives two pixels a
    // byte, byte 1, and shift 8 - 4*2 = 0, so it is the low nibble.
    const int porByte = 8 / bits, desloc = 8 - bits * (x % porByte + 1);
    const size_t indice = (linha[x / porByte] >> desloc) & ((1 << bits) - 1);
    return indice < tabela.size() ? tabela[indice] : 0;
  }
  // From 16 bits up each pixel takes whole bytes; at 32 bits the fourth byte is not read.
  const uint8_t* p = linha + size_t(x) * size_t(bits / 8);
  if (bits == 16) {
    const uint16_t v = Ler16(p);
    return Rgb(Cinco(v >> 10), Cinco(v >> 5), Cinco(v));
  }
  // Stored blue, green, red.
  return Rgb(p[2], p[1], p[0]);
}

bool Recusar(std::string& motivo, std::string texto) {
  motivo = std::move(texto);
  return false;
}

}  // namespace

bool LerBmp(const uint8_t* dados, size_t tamanho, Figura& figura, std::string& motivo) {
  if (tamanho < kInicioTabela) return Recusar(motivo, "arquivo curto demais para o cabecalho");
  const uint8_t* cab = dados + kInicioCabecalho;
  if (Ler32(cab) != kTamanhoCabecalho)
    return Recusar(motivo, "cabecalho de " + std::to_string(Ler32(cab)) + " bytes, nao de 40");
  const uint32_t inicioPixels = Ler32(dados + 10);
  const int32_t largura = int32_t(Ler32(cab + 4)), alturaComSinal = int32_t(Ler32(cab + 8));
  const int bits = Ler16(cab + 14);
  const uint32_t compressao = Ler32(cab + 16), coresUsadas = Ler32(cab + 32);
  const bool deCimaParaBaixo = alturaComSinal < 0;
  // Negated in 64 bits, so the most negative height does not overflow before the range check.
  const int64_t altura = deCimaParaBaixo ? -int64_t(alturaComSinal) : alturaComSinal;
  if (largura < 1 || largura > 65535 || altura < 1 || altura > 65535)
    return Recusar(motivo, "tamanho " + std::to_string(largura) + "x" + std::to_string(alturaComSinal));
  if (uint64_t(largura) * uint64_t(altura) > kMaxPixelsFigura) return Recusar(motivo, "figura grande demais");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Recusar(motivo, std::to_string(bits) + " bits por pixel");
  if (compressao != 0) return Recusar(motivo, "pixels comprimidos");

  std::vector<uint32_t> tabela;
  if (bits <= 8) {
    const uint32_t entradas = coresUsadas == 0 ? 1u << bits : coresUsadas;
    if (entradas > 256) return Recusar(motivo, std::to_string(coresUsadas) + " cores usadas");
    // Cannot wrap: the first check keeps tamanho at least kInicioTabela, and entradas is at most
    // 256.
    if (entradas * 4 > tamanho - kInicioTabela) return Recusar(motivo, "tabela de cores cortada");
    for (uint32_t i = 0; i < entradas; ++i) {
      const uint8_t* e = dados + kInicioTabela + 4 * i;
      tabela.push_back(Rgb(e[2], e[1], e[0]));
    }
  }

  // Rows are padded to whole 4-byte words: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes.
  const uint64_t bytesPorLinha = (uint64_t(largura) * uint64_t(bits) + 31) / 32 * 4;
  const uint64_t bytesDaImagem = bytesPorLinha * uint64_t(altura);
  // inicioPixels is tested first so that the subtraction cannot wrap.
  if (inicioPixels > tamanho || bytesDaImagem > tamanho - inicioPixels)
    return Recusar(motivo, "pixels alem do fim do arquivo");

  figura.largura = largura;
  figura.altura = int(altura);
  figura.pixels.assign(size_t(largura) * size_t(altura), 0);
  for (int64_t y = 0; y < altura; ++y) {
    // The picture is always stored top row first, whatever the order in the file.
    const int64_t linhaNoArquivo = deCimaParaBaixo ? y : altura - 1 - y;
    const uint8_t* linha = dados + inicioPixels + size_t(linhaNoArquivo) * bytesPorLinha;
    uint32_t* destino = figura.pixels.data() + size_t(y) * size_t(largura);
    for (int x = 0; x < largura; ++x) destino[x] = Pixel(linha, x, bits, tabela);
  }
  return true;
}

}  // namespace plataforma
