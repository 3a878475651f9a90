// The console window and its screen model: cells with attributes, the text
// window, cursor, wrapping and scrolling, and the message pumps.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "plataforma/diario.h"
#include "plataforma/ini.h"

namespace console {

using plataforma::Cor;
using plataforma::Mensagem;

namespace {

constexpr Cor kPaleta[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
    {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};

std::string LerVideo(std::string_view chave, std::string_view padrao, size_t tamanho = 80) {
  return plataforma::LerIniDoSistema("VIDEO", chave, padrao, tamanho);
}

// Past 2^30 every value means the same to the screen.
int NumeroInicial(std::string_view s) {
  return int(std::min(plataforma::NumeroInicial(s, nullptr, plataforma::Numeral::Decimal), 1L << 30));
}

// The program file's full path, at most 79 characters.
std::string CaminhoDoPrograma() {
  char caminho[4096];
  ssize_t n = readlink("/proc/self/exe", caminho, sizeof caminho - 1);
  std::string r = n > 0 ? std::string(caminho, size_t(n)) : std::string("mirtalan");
  if (r.size() > 79) r.resize(79);
  return r;
}

}  // namespace

Cor CorDaPaleta(uint8_t indice) { return indice < 16 ? kPaleta[indice] : Cor{}; }

// The members are initialised in declaration order, so `bufSaida_` and `bufEntrada_` must be
// declared before `saida_` and `entrada_`, which take their addresses.
Console::Console(plataforma::Plataforma& plataforma)
    : plataforma_(plataforma),
      janela_(plataforma.janela()),
      tituloBuffer_(CaminhoDoPrograma()),
      bufSaida_(*this),
      bufEntrada_(*this),
      saida_(&bufSaida_),
      entrada_(&bufEntrada_) {
  // The logical-to-palette map starts as the identity; `LerConfiguracao` may replace entries from
  // TABCORES.
  for (int i = 0; i < 16; ++i) colourMap_[i] = uint8_t(i);
}

Console::~Console() {
  // A non-empty `tom_` means a sound is still looping, so the loop is stopped before the console
  // goes.
  if (!tom_.empty()) plataforma_.audio().PararLaco();
  if (criada_) {
    janela_.DefinirTitulo("Programa terminado");
    breakHandling_ = false;
    // `fimPedido_` is set only when WM_QUIT is pumped; on every other way out the window keeps the
    // last text rows.
    if (!fimPedido_) janela_.DeixarTexto(UltimasLinhas());
  }
}

// The text window's rows down to the cursor, without trailing blanks and
// without the blank rows at either end.
std::vector<std::string> Console::UltimasLinhas() const {
  std::vector<std::string> linhas;
  // Absolute row of the cursor, never below the window's last row.
  const int ultima = std::min(janelaTexto_.top + cursorLinha_, janelaTexto_.bottom);
  for (int l = janelaTexto_.top; l <= ultima; ++l) {
    std::string linha(caracteres_.begin() + long(Indice(janelaTexto_.left, l)),
                      caracteres_.begin() + long(Indice(janelaTexto_.right, l)) + 1);
    // For an all-blank row `find_last_not_of` gives npos, and npos + 1 wraps to 0, so the whole
    // row is erased.
    linha.erase(linha.find_last_not_of(' ') + 1);
    // Blank rows are skipped until the first row with text, which drops the leading blanks.
    if (!linha.empty() || !linhas.empty()) linhas.push_back(std::move(linha));
  }
  while (!linhas.empty() && linhas.back().empty()) linhas.pop_back();
  return linhas;
}

// `c & 15` keeps the index inside the map; a TABCORES entry of 16 or more gives the default `Cor`
// through `CorDaPaleta`.
Cor Console::CorLogica(int c) const { return CorDaPaleta(colourMap_[c & 15]); }

uint8_t Console::Caractere(int coluna, int linha) const {
  // Before the window exists there are no buffers, so reads give a blank and the current
  // attribute.
  return criada_ ? caracteres_[Indice(coluna, linha)] : uint8_t(' ');
}

uint8_t Console::Atributo(int coluna, int linha) const {
  return criada_ ? atributos_[Indice(coluna, linha)] : textAttr_;
}

int Console::LerConfiguracao(plataforma::PedidoJanela& pedido) {
  // TABCORES: entries until the first that is not a plain integer, which
  // still gets its leading digits.
  std::string tabela = LerVideo("TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
  std::string_view resto = tabela;
  // For "1,2x,3", entry 0 becomes 1 and entry 1 becomes 2; "2x" is not plain, so the loop stops
  // and entries 2 to 15 keep their identity values.
  for (int i = 0; i < 16 && !resto.empty(); ++i) {
    size_t virgula = resto.find(',');
    std::string_view entrada = resto.substr(0, virgula);
    colourMap_[i] = uint8_t(NumeroInicial(entrada));
    bool simples = !entrada.empty() && entrada.find_first_not_of("0123456789") == std::string_view::npos;
    // A last entry with no comma also ends the loop.
    if (!simples || virgula == std::string_view::npos) break;
    resto.remove_prefix(virgula + 1);
  }
  coresPermitidas_ = !plataforma::FlagSim(LerVideo("CORESFIXAS", "N"));
  rolagemRapida_ = plataforma::FlagSim(LerVideo("LENTO", "N"));
  int fundo = NumeroInicial(LerVideo("CORFUNDO", "0"));
  std::string letra = LerVideo("CORLETRA", "15");
  int frente = letra.empty() ? 7 : NumeroInicial(letra);
  // The background goes in the high nibble and the foreground in the low one; for example,
  // CORFUNDO 1 and CORLETRA 14 give 0x1E.
  textAttr_ = uint8_t(fundo * 16 | frente);
  // Only the first character counts, AND 7. A factor of 0 ("0", "8" or an
  // empty value) would divide by zero: it gives the default instead.
  std::string amplif = LerVideo("AMPLIF", "2", 2);
  // '3' (0x33) gives 3 and '9' (0x39) gives 1.
  zoomFactor_ = amplif.empty() ? 0 : static_cast<unsigned char>(amplif[0]) & 7;
  if (zoomFactor_ == 0) zoomFactor_ = 2;
  pedido.fonte = LerVideo("FONTE", "Lucida Console");
  int larguraArea, alturaArea;
  janela_.AreaDeTrabalho(larguraArea, alturaArea);
  // 0 (or no number at all) asks, like an empty value, for the size the
  // screen gives; other values are bounded, as cells too small or too large
  // for the screen would make an unusable window.
  int largura = NumeroInicial(LerVideo("LARGURALETRA", ""));
  int altura = NumeroInicial(LerVideo("ALTURALETRA", ""));
  // A 1920-pixel-wide area gives int(1920 / 1024.0 * 13) = 24 pixels per cell.
  pedido.larguraLetra = std::clamp(largura == 0 ? int(larguraArea / 1024.0 * 13) : largura, 4, 64);
  // A 1080-pixel-high area gives int(1080 / 734.0 * 28) = 41.
  pedido.alturaLetra = std::clamp(altura == 0 ? int(alturaArea / 734.0 * 28) : altura, 6, 128);
  // Any value that begins with "N" asks for the normal placement.
  std::string canto = LerVideo("CANTOTELA", "SIM");
  maximizar_ = canto.empty() || plataforma::FlagLigada(canto);
  pedido.maximizada = maximizar_;
  pedido.titulo = tituloBuffer_;
  std::string modo = plataforma::LerIniDoSistema("BRAILLE", "MODO", "0", 80);
  // The Braille mode is the first character AND 3; for example, "2" (0x32) gives 2.
  return modo.empty() ? 0 : static_cast<unsigned char>(modo[0]) & 3;
}

// The order matters. The configuration fills the request before the window is created, and
// `OnCreate` allocates the cells before `RedesenharTudo`, which draws nothing while `criada_` is
// false.
void Console::EnsureConsole() {
  if (criada_) return;
  plataforma::PedidoJanela pedido;
  int modo = LerConfiguracao(pedido);
  metricas_ = janela_.Criar(pedido);
  OnCreate();
  RedesenharTudo();
  SetBrailleMode(modo);
}

void Console::OnCreate() {
  criada_ = true;
  caracteres_.assign(kColunas * kLinhas, ' ');
  atributos_.assign(kColunas * kLinhas, textAttr_);
  janelaTexto_ = Retangulo{};
}

void Console::OnDestroy() {
  caracteres_.clear();
  atributos_.clear();
  cursorColuna_ = cursorLinha_ = 0;
  criada_ = false;
  // Posting WM_QUIT makes the next `Bombear` end the program.
  PostMessage(plataforma::WM_QUIT);
}

void Console::SetTextWindow(int left, int top, int right, int bottom) {
  // Rectangles are kept on the screen, at least one cell wide and high.
  janelaTexto_.left = std::clamp(left, 1, kColunas) - 1;
  janelaTexto_.top = std::clamp(top, 1, kLinhas) - 1;
  // The lower bound `left + 1` is the 1-based left column, so right is never left of left.
  janelaTexto_.right = std::clamp(right, janelaTexto_.left + 1, kColunas) - 1;
  janelaTexto_.bottom = std::clamp(bottom, janelaTexto_.top + 1, kLinhas) - 1;
  cursorColuna_ = cursorLinha_ = 0;
}

void Console::ClearWindow() {
  EnsureConsole();
  for (int l = janelaTexto_.top; l <= janelaTexto_.bottom; ++l)
    for (int c = janelaTexto_.left; c <= janelaTexto_.right; ++c) {
      caracteres_[Indice(c, l)] = ' ';
      atributos_[Indice(c, l)] = textAttr_;
    }
  cursorColuna_ = cursorLinha_ = 0;
  // The pending changed span is dropped because the whole screen is redrawn next.
  linhaAlterada_ = -1;
  RedesenharTudo();
  EscreverAvisoAcordes();
}

void Console::ClearToLineEnd() {
  EnsureConsole();
  int linha = janelaTexto_.top + cursorLinha_;
  for (int c = janelaTexto_.left + cursorColuna_; c <= janelaTexto_.right; ++c) {
    caracteres_[Indice(c, linha)] = ' ';
    atributos_[Indice(c, linha)] = textAttr_;
  }
  // Only the cleared cells of the cursor's row are redrawn.
  DesenharCelulas(linha, janelaTexto_.left + cursorColuna_, janelaTexto_.right);
}

void Console::MoveCursor(int x, int y) {
  // The 1-based coordinates are relative to the text window and kept inside it.
  cursorColuna_ = std::clamp(x - 1, 0, janelaTexto_.Largura() - 1);
  cursorLinha_ = std::clamp(y - 1, 0, janelaTexto_.Altura() - 1);
}

int Console::CursorColumn() const { return cursorColuna_ + 1; }
int Console::CursorRow() const { return cursorLinha_ + 1; }

void Console::SetBackground(int c) {
  EnsureConsole();
  // The foreground nibble is kept and only the background is replaced. With CORESFIXAS on, the
  // call changes nothing.
  if (coresPermitidas_) textAttr_ = uint8_t((textAttr_ & 15) | (c * 16));
}

// Each run of cells with the same attribute is drawn in one call. Attributes A A B in columns 0 to
// 2 give two calls: columns 0 to 1, then column 2.
void Console::DesenharCelulas(int linha, int de, int ate) {
  if (!criada_ || de > ate) return;
  int c = de;
  while (c <= ate) {
    uint8_t attr = atributos_[Indice(c, linha)];
    int fim = c;
    while (fim + 1 <= ate && atributos_[Indice(fim + 1, linha)] == attr) ++fim;
    // The cell at (c, linha) is drawn at pixel x = c * `larguraCelula` + `saliencia`, y = linha *
    // `alturaLinha`.
    janela_.DesenharTexto(c * metricas_.larguraCelula + metricas_.saliencia, linha * metricas_.alturaLinha,
                          &caracteres_[Indice(c, linha)], fim - c + 1, CorLogica(attr & 15),
                          CorLogica(attr >> 4));
    c = fim + 1;
  }
}

void Console::RedesenharTudo() {
  for (int l = 0; l < kLinhas; ++l) DesenharCelulas(l, 0, kColunas - 1);
}

// After the flush the span is reset to empty, with the start past the end, so the next `marcar`
// min/max starts fresh.
void Console::DesenharAlteradas() {
  if (linhaAlterada_ >= 0) DesenharCelulas(linhaAlterada_, alteradaDe_, alteradaAte_);
  linhaAlterada_ = -1;
  alteradaDe_ = kColunas;
  alteradaAte_ = -1;
}

void Console::WriteChars(const uint8_t* bytes, uint16_t count) {
  EnsureConsole();
  // `marcar` collects the changed columns of one row; touching a different row flushes the old
  // span first.
  auto marcar = [this](int coluna, int linha) {
    if (linhaAlterada_ != linha) DesenharAlteradas();
    linhaAlterada_ = linha;
    alteradaDe_ = std::min(alteradaDe_, coluna);
    alteradaAte_ = std::max(alteradaAte_, coluna);
  };
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    // Bytes 7, 8, 10 and 13 are controls; any other byte below 32 is ignored.
    if (b == 7) {
      plataforma_.audio().Bipe();
    } else if (b == 8) {
      // Backspace never leaves the row: at column 0 it does nothing.
      if (cursorColuna_ > 0) {
        --cursorColuna_;
        int c = janelaTexto_.left + cursorColuna_, l = janelaTexto_.top + cursorLinha_;
        caracteres_[Indice(c, l)] = ' ';
        atributos_[Indice(c, l)] = textAttr_;
        marcar(c, l);
      }
    } else if (b == 10) {
      NovaLinha();
      cursorColuna_ = 0;
    } else if (b == 13) {
      cursorColuna_ = 0;
    } else if (b >= 32) {
      // Wrapping is deferred. The cursor may rest one past the last column, and only the next
      // printable byte moves it to a new row, so text that exactly fills a row does not leave a
      // blank row behind.
      if (cursorColuna_ == janelaTexto_.Largura()) {
        cursorColuna_ = 0;
        NovaLinha();
      }
      int c = janelaTexto_.left + cursorColuna_, l = janelaTexto_.top + cursorLinha_;
      caracteres_[Indice(c, l)] = b;
      atributos_[Indice(c, l)] = textAttr_;
      marcar(c, l);
      ++cursorColuna_;
    }
  }
  // The span left from the last row changed is drawn here.
  DesenharAlteradas();
}

void Console::WriteChar(uint8_t b) { WriteChars(&b, 1); }

void Console::NovaLinha() {
  DesenharAlteradas();
  // Passing the last row scrolls, which puts the cursor back on it.
  if (++cursorLinha_ == janelaTexto_.Altura()) Rolar();
}

void Console::Rolar() {
  const Retangulo& w = janelaTexto_;
  cursorLinha_ = w.Altura() - 1;
  for (int l = w.top; l < w.bottom; ++l)
    for (int c = w.left; c <= w.right; ++c) {
      caracteres_[Indice(c, l)] = caracteres_[Indice(c, l + 1)];
      atributos_[Indice(c, l)] = atributos_[Indice(c, l + 1)];
    }
  for (int c = w.left; c <= w.right; ++c) {
    caracteres_[Indice(c, w.bottom)] = ' ';
    atributos_[Indice(c, w.bottom)] = textAttr_;
  }
  // The window's pixels are moved, rather than every cell redrawn, only when LENTO is on, the
  // window is active and `LongeDoRodape(32)` holds.
  if (rolagemRapida_ && janela_.Ativa() && janela_.LongeDoRodape(32)) {
    const plataforma::Metricas& m = metricas_;
    janela_.RolarParaCima(w.left * m.larguraCelula, w.top * m.alturaLinha, w.Largura() * m.larguraCelula,
                          w.Altura() * m.alturaLinha, m.alturaLinha, CorLogica(textAttr_ >> 4));
  } else {
    RedesenharTudo();
  }
}

void Console::SetConsoleTitle(std::string_view text) {
  size_t inicio = text.find_first_not_of(' ');
  // An all-blank title becomes empty.
  text = inicio == std::string_view::npos ? std::string_view{} : text.substr(inicio);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string titulo(text.substr(0, 140));
  // Titles are cut to 140 characters plus "..."; a 150-character title becomes 143.
  if (text.size() > 140) titulo += "...";
  tituloBuffer_ = titulo;
  if (criada_) janela_.DefinirTitulo(titulo);
}

void Console::Bombear() {
  Mensagem m;
  // `Bombear` drains every queued message without blocking.
  while (janela_.BuscarMensagem(m)) {
    if (m.codigo == plataforma::WM_QUIT) {
      EsconderCaret();
      // Marking the end as requested makes the destructor skip leaving the text behind.
      fimPedido_ = true;
      plataforma::EncerrarPrograma(255);
    }
    WindowProc(m);
  }
}

// With one window, both pumps see the same messages.
void Console::PumpAllMessages() { Bombear(); }
void Console::PumpConsoleMessages() { Bombear(); }

// The pump runs after the sleep, so input and sound messages that arrived meanwhile are handled
// before returning.
void Console::PauseMs(uint16_t ms) {
  plataforma_.relogio().Dormir(ms);
  PumpAllMessages();
  PumpConsoleMessages();
}

// This blocks until some message is queued.
void Console::WaitMessage() { janela_.EsperarMensagem(false); }

void Console::PostMessage(uint32_t codigo, uintptr_t wparam, uintptr_t lparam) {
  Mensagem m;
  m.codigo = codigo;
  m.wparam = wparam;
  m.lparam = lparam;
  janela_.PostarMensagem(m);
}

void Console::SetWomDoneHandler(Manipulador manipulador, bool habilitado) {
  womDone_ = std::move(manipulador);
  womDoneHabilitado_ = habilitado;
}

void Console::CloseConsole() {
  if (criada_) {
    contagem_ = 0;
    EsconderCaret();
    janela_.Destruir();
    criada_ = false;
  }
  // The program ends with code 0 even when no window was ever created.
  plataforma::EncerrarPrograma(0);
}

void Console::SetVoiceHandler(std::function<void(const plataforma::Mensagem&)> manipulador) {
  voz_ = std::move(manipulador);
}

void Console::WindowProc(const Mensagem& m) {
  using namespace plataforma;
  switch (m.codigo) {
    case WM_DESTROY: OnDestroy(); break;
    case WM_SETFOCUS: OnSetFocus(); break;
    case WM_KILLFOCUS: OnKillFocus(); break;
    case WM_CLOSE: CloseConsole();
    case WM_KEYDOWN: OnKeyDown(m); break;
    case WM_SYSKEYDOWN: OnSysKeyDown(m); break;
    case WM_KEYUP: OnKeyUp(m); break;
    case WM_CHAR: OnChar(m); break;
    case WM_RBUTTONDOWN: OnRButtonDown(m); break;
    case WM_MOUSEMOVE: OnMouseMove(m); break;
    case WM_RBUTTONUP: OnRButtonUp(); break;
    case MM_WOM_DONE:
      // The sound-done callback runs only when it is both set and enabled.
      if (womDone_ && womDoneHabilitado_) womDone_(m.wparam, m.lparam);
      break;
    case WM_VOZ_AVISO:
    case WM_FLUXO_FEITO:
      // The same voice handler receives both message kinds and can tell them apart by `m.codigo`.
      if (voz_) voz_(m);
      break;
    default: DefaultWindowProc(m); break;
  }
}

// What the system does with messages the console leaves alone: Alt+F4
// closes the window; everything else is ignored.
void Console::DefaultWindowProc(const Mensagem& m) {
  if (m.codigo == plataforma::WM_SYSKEYDOWN && m.tecla == 115 /* F4 */ && m.alt)
    PostMessage(plataforma::WM_CLOSE);
}

}  // namespace console
