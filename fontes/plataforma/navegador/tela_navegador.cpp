// The browser's screen: the cells drawn on the page's canvas and kept as
// page text for screen readers and Braille displays, keys and the mouse from
// the browser's events (emscripten's html5 API), and the message queue. A
// wait gives the browser its turn (Asyncify) until a message is posted.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "plataforma/diario.h"
#include "plataforma/implementacoes.h"
#include "plataforma/navegador/espera.h"
#include "plataforma/teclas.h"
#include "plataforma/texto1252.h"

extern "C" {
int mirtalan_tela_criar(int largura, int altura, int celula, int linha);
void mirtalan_tela_area(int* largura, int* altura);
void mirtalan_tela_titulo(const char* utf8);
void mirtalan_tela_aviso(const char* utf8);
void mirtalan_tela_caixa(const char* utf8);
void mirtalan_tela_texto(int x, int y, const uint8_t* bytes, int n, uint32_t frente, uint32_t fundo, int indice,
                         const uint8_t* linha, int colunas);
void mirtalan_tela_rolar(int x, int y, int largura, int altura, int dy, uint32_t fundo);
void mirtalan_tela_linha(int indice, const uint8_t* linha, int colunas);
void mirtalan_tela_caret(int x, int y, int largura, int altura);
void mirtalan_tela_figura(const uint32_t* pixels, int largura, int altura, int x, int y);
void mirtalan_tela_ampliar(int x, int y, int largura, int altura);
void mirtalan_tela_desampliar();
double mirtalan_tela_escala();
void mirtalan_som_marcar_tecla();
}

namespace plataforma {
namespace navegador {
namespace {

// The resolver of the wait in progress; a post calls it.
EM_JS(void, AcordarEspera, (), {
  if (Module.acordar) Module.acordar();
});

EM_ASYNC_JS(void, EsperarNoNavegador, (int ms), {
  await new Promise(function(fim) {
    const prazo = setTimeout(fim, ms);
    Module.acordar = function() {
      clearTimeout(prazo);
      Module.acordar = null;
      fim();
    };
  });
});

}  // namespace

void Esperar(uint32_t ms) { EsperarNoNavegador(int(std::min<uint32_t>(ms, 1u << 30))); }
void Acordar() { AcordarEspera(); }

}  // namespace navegador

namespace {

constexpr const char* kAlvo = "#jogo";

uint32_t Rgb(Cor c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// The browser's key codes are the PC's virtual keys for the keys the
// console tells apart; the keypad without Num Lock already reports the
// editing keys printed on it.
uint32_t TeclaVirtual(const EmscriptenKeyboardEvent& e) {
  const uint32_t k = e.keyCode;
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9') || (k >= VK_F1 && k <= VK_F12)) return k;
  switch (k) {
    case VK_CANCEL:
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_ESCAPE:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: return k;
    // Ctrl+Pause is the Break key; laptops without Pause give it with Ctrl+Scroll Lock.
    case VK_PAUSE: return e.ctrlKey ? VK_CANCEL : VK_PAUSE;
    case 145: return e.ctrlKey ? VK_CANCEL : VK_OEM;
    case 225: return VK_MENU;  // AltGr on some systems
    default: return VK_OEM;
  }
}

// The WM_CHAR of a key: its control code or the character it types, in
// Windows-1252; 0 = none. Text typed with Ctrl or Alt alone is not a
// character on Windows; Ctrl+Alt is AltGr there and does type.
uint8_t Caractere(const EmscriptenKeyboardEvent& e, uint32_t tecla, Modificadores m) {
  if (uint8_t c = CaractereDeControle(tecla, m)) return c;
  if (m.ctrl != m.alt) return 0;
  // A named key ("Shift", "Dead", "F5") is longer than one character.
  const std::string digitado = Utf8Para1252(e.key);
  return digitado.size() == 1 ? uint8_t(digitado[0]) : 0;
}

// The browser's own uses of these keys (help, search, reload, focus moves,
// scrolling, going back) would take the game's keys away.
bool TeclaDoJogo(const EmscriptenKeyboardEvent& e) {
  if (e.metaKey) return false;
  if (!e.ctrlKey && !e.altKey) return true;
  const uint32_t k = e.keyCode;
  return (k >= VK_F1 && k <= VK_F12) || k == VK_PAUSE || k == 145 || k == VK_CANCEL || k == VK_ESCAPE ||
         (k >= VK_PRIOR && k <= VK_DOWN) || k == VK_TAB || k == VK_BACK;
}

class TelaNavegador final : public Tela {
 public:
  TelaNavegador() { std::fill(std::begin(celulas_), std::end(celulas_), ' '); }
  ~TelaNavegador() override { Destruir(); }

  const char* nome() const override { return "navegador"; }
  void CaixaDeMensagem(std::string_view texto) override {
    mirtalan_tela_caixa(Texto1252ParaUtf8(texto).c_str());
  }

  void AreaDeTrabalho(int& largura, int& altura) override { mirtalan_tela_area(&largura, &altura); }

  Metricas Criar(const PedidoJanela& pedido) override {
    metricas_ = {};
    metricas_.larguraCelula = std::max(1, pedido.larguraLetra);
    metricas_.alturaLinha = std::max(1, pedido.alturaLetra);
    colunas_ = std::clamp(pedido.colunas, 1, kColunas);
    linhas_ = std::clamp(pedido.linhas, 1, kLinhas);
    metricas_.larguraJanela = colunas_ * metricas_.larguraCelula;
    metricas_.alturaJanela = linhas_ * metricas_.alturaLinha;
    metricas_.ascendente = mirtalan_tela_criar(metricas_.larguraJanela, metricas_.alturaJanela,
                                               metricas_.larguraCelula, metricas_.alturaLinha);
    for (int l = 0; l < linhas_; ++l) mirtalan_tela_linha(l, Linha(l), colunas_);
    DefinirTitulo(pedido.titulo);
    Escutar();
    criada_ = true;
    // The page gave the game the focus before starting it.
    Enfileirar(WM_SETFOCUS);
    return metricas_;
  }

  void Destruir() override {
    if (!criada_) return;
    emscripten_html5_remove_all_event_listeners();
    criada_ = false;
  }
  bool Criada() const override { return criada_; }
  void DefinirTitulo(std::string_view titulo) override {
    mirtalan_tela_titulo(Texto1252ParaUtf8(titulo).c_str());
  }
  void MostrarAviso(std::string_view aviso) override {
    diario::Registrar("aviso", aviso);
    mirtalan_tela_aviso(std::string(aviso).c_str());
  }
  bool Ativa() const override { return criada_ && ativa_; }
  bool LongeDoRodape(int) const override { return true; }

  void DesenharTexto(int x, int y, const uint8_t* bytes, int n, Cor frente, Cor fundo) override {
    const int linha = y / metricas_.alturaLinha, coluna = x / metricas_.larguraCelula;
    if (linha < 0 || linha >= linhas_ || n <= 0) return;
    for (int i = 0; i < n; ++i)
      if (coluna + i >= 0 && coluna + i < colunas_) celulas_[linha * kColunas + coluna + i] = bytes[i];
    mirtalan_tela_texto(x, y, bytes, n, Rgb(frente), Rgb(fundo), linha, Linha(linha), colunas_);
  }

  void RolarParaCima(int x, int y, int largura, int altura, int dy, Cor fundo) override {
    const int c0 = std::max(0, x / metricas_.larguraCelula),
              c1 = std::min(colunas_, (x + largura) / metricas_.larguraCelula);
    const int l0 = std::max(0, y / metricas_.alturaLinha),
              l1 = std::min(linhas_, (y + altura) / metricas_.alturaLinha);
    const int passo = dy / metricas_.alturaLinha;
    for (int l = l0; l < l1; ++l)
      for (int c = c0; c < c1; ++c)
        celulas_[l * kColunas + c] = l + passo < l1 ? celulas_[(l + passo) * kColunas + c] : ' ';
    mirtalan_tela_rolar(x, y, largura, altura, dy, Rgb(fundo));
    for (int l = l0; l < l1; ++l) mirtalan_tela_linha(l, Linha(l), colunas_);
  }

  void MostrarCaret(int x, int y, int largura, int altura) override { mirtalan_tela_caret(x, y, largura, altura); }
  void EsconderCaret() override { mirtalan_tela_caret(0, 0, 0, 0); }

  void MostrarFigura(const Figura& figura, int x, int y) override {
    if (figura.pixels.size() != size_t(figura.largura) * size_t(figura.altura)) return;
    mirtalan_tela_figura(figura.pixels.data(), figura.largura, figura.altura, x, y);
  }
  void EsconderFigura() override { mirtalan_tela_figura(nullptr, 0, 0, 0, 0); }
  void Ampliar(int x, int y, int largura, int altura) override { mirtalan_tela_ampliar(x, y, largura, altura); }
  void Desampliar() override { mirtalan_tela_desampliar(); }

  bool BuscarMensagem(Mensagem& m) override {
    if (fila_.empty()) return false;
    m = fila_.front();
    fila_.pop_front();
    return true;
  }

  // The browser runs its events and timers meanwhile; a key, a finished
  // sound or a post ends the wait. The bound only makes the caller look
  // again, as a wait may always end early.
  void EsperarMensagem(bool) override {
    if (fila_.empty()) navegador::Esperar(250);
  }

  void PostarMensagem(const Mensagem& m) override {
    fila_.push_back(m);
    navegador::Acordar();
  }

 private:
  static constexpr int kColunas = 80, kLinhas = 25;

  const uint8_t* Linha(int l) const { return celulas_ + l * kColunas; }

  void Enfileirar(uint32_t codigo, int x = 0, int y = 0) {
    Mensagem m;
    m.codigo = codigo;
    m.x = x;
    m.y = y;
    PostarMensagem(m);
  }

  void Escutar() {
    emscripten_set_keydown_callback(kAlvo, this, true, &TelaNavegador::AoTeclar);
    emscripten_set_keyup_callback(kAlvo, this, true, &TelaNavegador::AoTeclar);
    emscripten_set_mousedown_callback(kAlvo, this, true, &TelaNavegador::AoMouse);
    emscripten_set_mouseup_callback(kAlvo, this, true, &TelaNavegador::AoMouse);
    emscripten_set_mousemove_callback(kAlvo, this, true, &TelaNavegador::AoMouse);
    emscripten_set_focus_callback(kAlvo, this, true, &TelaNavegador::AoFocar);
    emscripten_set_blur_callback(kAlvo, this, true, &TelaNavegador::AoFocar);
  }

  static EM_BOOL AoTeclar(int tipo, const EmscriptenKeyboardEvent* e, void* dados) {
    auto* tela = static_cast<TelaNavegador*>(dados);
    const Modificadores mods{e->ctrlKey != 0, e->altKey != 0, e->shiftKey != 0};
    const uint32_t tecla = TeclaVirtual(*e);
    if (tipo == EMSCRIPTEN_EVENT_KEYDOWN) {
      mirtalan_som_marcar_tecla();
      TeclaAbaixo(tela->fila_, tecla, mods, Caractere(*e, tecla, mods));
    } else {
      TeclaAcima(tela->fila_, tecla, mods, tecla == VK_MENU && !mods.ctrl);
    }
    navegador::Acordar();
    return TeclaDoJogo(*e);
  }

  // The right button and the pointer, in canvas pixels.
  static EM_BOOL AoMouse(int tipo, const EmscriptenMouseEvent* e, void* dados) {
    auto* tela = static_cast<TelaNavegador*>(dados);
    const double escala = mirtalan_tela_escala();
    const int x = int(e->targetX * escala), y = int(e->targetY * escala);
    if (tipo == EMSCRIPTEN_EVENT_MOUSEMOVE) {
      tela->Enfileirar(WM_MOUSEMOVE, x, y);
      return false;
    }
    if (e->button != 2) return false;
    tela->Enfileirar(tipo == EMSCRIPTEN_EVENT_MOUSEDOWN ? WM_RBUTTONDOWN : WM_RBUTTONUP, x, y);
    return true;
  }

  static EM_BOOL AoFocar(int tipo, const EmscriptenFocusEvent*, void* dados) {
    auto* tela = static_cast<TelaNavegador*>(dados);
    tela->ativa_ = tipo == EMSCRIPTEN_EVENT_FOCUS;
    tela->Enfileirar(tela->ativa_ ? WM_SETFOCUS : WM_KILLFOCUS);
    return false;
  }

  Metricas metricas_;
  int colunas_ = kColunas, linhas_ = kLinhas;
  bool criada_ = false, ativa_ = true;
  uint8_t celulas_[kColunas * kLinhas];
  std::deque<Mensagem> fila_;
};

}  // namespace

std::unique_ptr<Tela> CriarTelaNavegador(Relogio&) { return std::make_unique<TelaNavegador>(); }

}  // namespace plataforma
