// The picture over the text and the right-button magnifier.
#include <sys/types.h>

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "plataforma/arquivos.h"
#include "plataforma/bmp.h"
#include "plataforma/diario.h"

namespace console {

namespace {

// The largest picture at 32 bits a pixel, with room for its headers.
constexpr size_t kMaxArquivoFigura = size_t(plataforma::kMaxPixelsFigura) * 4 + (size_t(1) << 20);

std::string Tamanho(const plataforma::Figura& f) {
  return std::to_string(f.largura) + "x" + std::to_string(f.altura);
}

// The whole file, or false when it cannot be read or is larger than any
// picture that is accepted. Read in one piece of its own size, so that
// loading leaves nothing behind in the heap.
bool LerArquivoFigura(std::string_view caminho, std::vector<uint8_t>& dados, std::string& motivo) {
  std::FILE* f = plataforma::AbrirArquivo(caminho, "rb");
  if (!f) {
    motivo = "ausente";
    return false;
  }
  const bool medido = fseeko(f, 0, SEEK_END) == 0;
  const off_t tamanho = medido ? ftello(f) : -1;
  if (tamanho < 0 || fseeko(f, 0, SEEK_SET) != 0) motivo = "erro de leitura";
  else if (uint64_t(tamanho) > kMaxArquivoFigura) motivo = "arquivo grande demais";
  if (motivo.empty()) {
    dados.resize(size_t(tamanho));
    if (std::fread(dados.data(), 1, dados.size(), f) != dados.size()) motivo = "erro de leitura";
  }
  std::fclose(f);
  return motivo.empty();
}

}  // namespace

bool Console::LoadPicture(std::string_view path) {
  std::vector<uint8_t> dados;
  plataforma::Figura nova;
  std::string motivo;
  if (!LerArquivoFigura(path, dados, motivo) || !plataforma::LerBmp(dados.data(), dados.size(), nova, motivo)) {
    plataforma::diario::Registrar("LoadPicture", std::string(path) + " recusada: " + motivo);
    return false;
  }
  // The previous picture goes, and with it whatever of it was on screen;
  // the new one appears with ShowPicture.
  if (figuraMostrada_) janela_.EsconderFigura();
  figuraMostrada_ = false;
  figura_ = std::move(nova);
  plataforma::diario::Registrar("LoadPicture", std::string(path) + " " + Tamanho(figura_));
  return true;
}

void Console::ShowPicture(int x, int y) {
  if (figura_.pixels.empty()) return;
  figuraMostrada_ = true;
  janela_.MostrarFigura(figura_, x, y);
  plataforma::diario::Registrar("ShowPicture", std::to_string(x) + " " + std::to_string(y) + " " + Tamanho(figura_));
}

// The text under the picture shows again before this returns.
void Console::HidePicture() {
  if (figura_.pixels.empty()) return;
  figura_ = {};
  figuraMostrada_ = false;
  janela_.EsconderFigura();
  plataforma::diario::Registrar("HidePicture");
  PumpAllMessages();
}

void Console::OnRButtonDown(const plataforma::Mensagem& m) {
  magnifierActive_ = true;
  ZoomAt(m.x, m.y);
}

void Console::OnMouseMove(const plataforma::Mensagem& m) {
  if (magnifierActive_) ZoomAt(m.x, m.y);
}

// The normal view is painted again from the screen buffer, with whatever
// was written while the button was held.
void Console::OnRButtonUp() {
  if (!magnifierActive_) return;
  magnifierActive_ = false;
  janela_.Desampliar();
  plataforma::diario::Registrar("lupa-fim");
  RedesenharTudo();
}

// The point under the pointer stays under it: the snapshot's rectangle of
// 1/k of the window that starts at x - x/k is stretched over the window.
void Console::ZoomAt(int x, int y) {
  const int k = zoomFactor_;
  const int sx = std::max(0, x - x / k), sy = std::max(0, y - y / k);
  const int largura = metricas_.larguraJanela / k, altura = metricas_.alturaJanela / k;
  janela_.Ampliar(sx, sy, largura, altura);
  plataforma::diario::Registrar("lupa", std::to_string(sx) + " " + std::to_string(sy) + " " +
                                            std::to_string(largura) + " " + std::to_string(altura));
}

}  // namespace console
