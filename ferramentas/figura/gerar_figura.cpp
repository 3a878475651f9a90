// Build-time generator of the splash picture: the game's title beside a
// gallows with its hanged man, in yellow and white on black, thick strokes
// for players who see little. Written as a 24-bit BMP with the 40-byte
// information header, bottom-up, the form the console's picture reader takes.
//
//   gerar_figura SAIDA.bmp
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kLargura = 480, kAltura = 320;

struct Cor {
  uint8_t r, g, b;
};
constexpr Cor kPreto{0, 0, 0}, kAmarelo{255, 255, 0}, kBranco{255, 255, 255};

// Five by seven letters, enough for the title.
struct Letra {
  char c;
  const char* linhas[7];
};
constexpr Letra kLetras[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
};

class Quadro {
 public:
  Quadro() : pixels_(size_t(kLargura) * kAltura, kPreto) {}

  void Retangulo(int x0, int y0, int x1, int y1, Cor cor) {
    for (int y = std::max(0, y0); y < std::min(kAltura, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kLargura, x1); ++x) pixels_[size_t(y) * kLargura + x] = cor;
  }

  // A stroke of the given thickness with round ends.
  void Traco(double x0, double y0, double x1, double y1, double espessura, Cor cor) {
    const double r = espessura / 2, dx = x1 - x0, dy = y1 - y0, comprimento2 = dx * dx + dy * dy;
    for (int y = int(std::min(y0, y1) - r) - 1; y <= int(std::max(y0, y1) + r) + 1; ++y)
      for (int x = int(std::min(x0, x1) - r) - 1; x <= int(std::max(x0, x1) + r) + 1; ++x) {
        const double t = comprimento2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / comprimento2, 0.0, 1.0) : 0;
        if (std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= r) Ponto(x, y, cor);
      }
  }

  void Anel(double cx, double cy, double raio, double espessura, Cor cor) {
    for (int y = int(cy - raio) - 1; y <= int(cy + raio) + 1; ++y)
      for (int x = int(cx - raio) - 1; x <= int(cx + raio) + 1; ++x) {
        const double d = std::hypot(x - cx, y - cy);
        if (d <= raio && d >= raio - espessura) Ponto(x, y, cor);
      }
  }

  // Text in the five-by-seven letters, each dot escala pixels square.
  void Texto(int x, int y, std::string_view texto, int escala, Cor cor) {
    for (char c : texto) {
      for (const Letra& l : kLetras)
        if (l.c == c)
          for (int linha = 0; linha < 7; ++linha)
            for (int coluna = 0; coluna < 5; ++coluna)
              if (l.linhas[linha][coluna] == '#')
                Retangulo(x + coluna * escala, y + linha * escala, x + (coluna + 1) * escala,
                          y + (linha + 1) * escala, cor);
      x += 6 * escala;
    }
  }

  // Bottom row first, each row padded to four bytes, blue, green, red.
  bool GravarBmp(const std::string& caminho) const {
    const uint32_t porLinha = (kLargura * 3 + 3) / 4 * 4, imagem = porLinha * kAltura;
    std::vector<uint8_t> b;
    auto u16 = [&b](uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&b](uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    b.insert(b.end(), {'B', 'M'});
    u32(54 + imagem);
    u32(0);
    u32(54);  // pixel data right after the headers
    u32(40);
    u32(kLargura);
    u32(kAltura);
    u16(1);   // planes
    u16(24);  // bits a pixel
    u32(0);   // uncompressed
    u32(imagem);
    u32(2835);  // 72 dots an inch
    u32(2835);
    u32(0);  // colours used: no table at 24 bits
    u32(0);
    for (int y = kAltura - 1; y >= 0; --y) {
      for (int x = 0; x < kLargura; ++x) {
        const Cor c = pixels_[size_t(y) * kLargura + x];
        b.insert(b.end(), {c.b, c.g, c.r});
      }
      b.resize(b.size() + (porLinha - kLargura * 3), 0);
    }
    std::ofstream f(caminho, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(f);
  }

 private:
  void Ponto(int x, int y, Cor cor) {
    if (x >= 0 && x < kLargura && y >= 0 && y < kAltura) pixels_[size_t(y) * kLargura + x] = cor;
  }

  std::vector<Cor> pixels_;
};

void Desenhar(Quadro& q) {
  // A yellow frame, so the picture stands apart from the text around it.
  q.Retangulo(0, 0, kLargura, kAltura, kAmarelo);
  q.Retangulo(8, 8, kLargura - 8, kAltura - 8, kPreto);
  // The gallows: base, post, beam, brace and rope.
  q.Traco(30, 285, 190, 285, 12, kBranco);
  q.Traco(65, 285, 65, 40, 12, kBranco);
  q.Traco(65, 40, 150, 40, 12, kBranco);
  q.Traco(65, 85, 105, 40, 8, kBranco);
  q.Traco(150, 40, 150, 85, 5, kBranco);
  // The hanged man.
  q.Anel(150, 107, 22, 7, kBranco);
  q.Traco(150, 129, 150, 200, 8, kBranco);
  q.Traco(150, 148, 122, 180, 7, kBranco);
  q.Traco(150, 148, 178, 180, 7, kBranco);
  q.Traco(150, 200, 128, 250, 7, kBranco);
  q.Traco(150, 200, 172, 250, 7, kBranco);
  // The title, in two lines on the right.
  q.Texto(222, 95, "JOGO DA", 5, kAmarelo);
  q.Texto(212, 170, "MIRTALAN", 5, kAmarelo);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: gerar_figura SAIDA.bmp\n");
    return 2;
  }
  const std::filesystem::path saida = argv[1];
  std::error_code erro;
  if (saida.has_parent_path()) std::filesystem::create_directories(saida.parent_path(), erro);
  Quadro q;
  Desenhar(q);
  if (!q.GravarBmp(saida.string())) {
    std::fprintf(stderr, "gerar_figura: nao consegui gravar %s\n", argv[1]);
    return 1;
  }
  return 0;
}
