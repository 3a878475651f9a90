// The terminal screen: the console's cells drawn with ncurses into the text
// terminal the program runs in (a text console, a Braille display reading
// it, SSH), and keys read from it turned into the messages a window
// receives. One cell is one "pixel" here, so the console's coordinates are
// the terminal's rows and columns.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/implementacoes.h"
#include "plataforma/texto1252.h"

// Last: term.h defines macros with short lower-case names.
#include <term.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

namespace plataforma {
namespace terminal {
namespace {

// The console pumps after every character it prints; the terminal is
// brought up to date on a pump at most this often, and always before a wait.
// Real time, whatever the clock: it spares the terminal, not the game.
constexpr std::chrono::milliseconds kIntervaloApresentacao{15};
// Long enough for an escape sequence to arrive whole over SSH, short enough
// that Esc alone is not felt as late.
constexpr int kEsperaEscMs = 25;

// What restores the terminal on the way out, prepared beforehand so that a
// signal handler can use it: only write, tcsetattr, dup2 and friends there.
struct Restauro {
  volatile sig_atomic_t ativo = 0;  // the screen mode is on
  volatile sig_atomic_t redimensionar = 0, encerrar = 0;
  int tubo = -1;                    // write end of the wake-up pipe
  termios modos{};                  // the terminal's modes before the screen mode
  char sequencia[256] = {};         // leaves the alternate screen, plain colours, normal cursor
  size_t tamanhoSequencia = 0;
  int stderrOriginal = -1;          // standard error, kept while it goes to `erros`
  int erros = -1;                   // what was written to standard error meanwhile
  char textoFinal[8192] = {};       // left in the terminal once it is restored (UTF-8)
  size_t tamanhoTextoFinal = 0;
  struct sigaction anteriores[NSIG] = {};
};
Restauro restauro;

constexpr int kSinaisDeQueda[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSinaisDeFim[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void Acordar() {
  const char c = 1;
  if (restauro.tubo >= 0) (void)!write(restauro.tubo, &c, 1);
}

// Standard error back where it was, then what the program wrote there while
// the screen was shown, so no message is lost.
void DevolverErros() {
  if (restauro.stderrOriginal < 0) return;
  dup2(restauro.stderrOriginal, STDERR_FILENO);
  close(restauro.stderrOriginal);
  restauro.stderrOriginal = -1;
  char bloco[4096];
  ssize_t n;
  if (lseek(restauro.erros, 0, SEEK_SET) == 0)
    while ((n = read(restauro.erros, bloco, sizeof bloco)) > 0) (void)!write(STDERR_FILENO, bloco, size_t(n));
  close(restauro.erros);
  restauro.erros = -1;
}

// Keeps text to be written once the terminal is restored; what does not fit is cut.
void Deixar(std::string_view utf8) {
  const size_t n = std::min(utf8.size(), sizeof restauro.textoFinal - restauro.tamanhoTextoFinal);
  std::memcpy(restauro.textoFinal + restauro.tamanhoTextoFinal, utf8.data(), n);
  restauro.tamanhoTextoFinal += n;
}

void EscreverTextoFinal() {
  (void)!write(STDOUT_FILENO, restauro.textoFinal, restauro.tamanhoTextoFinal);
  restauro.tamanhoTextoFinal = 0;
}

// The terminal as it was before the screen mode, from anywhere; then what
// was left to be read on it.
void RestaurarTerminal() {
  if (!restauro.ativo) return;
  restauro.ativo = 0;
  (void)!write(STDOUT_FILENO, restauro.sequencia, restauro.tamanhoSequencia);
  tcsetattr(STDIN_FILENO, TCSANOW, &restauro.modos);
  EscreverTextoFinal();
  DevolverErros();
}

// Standard error goes to this same terminal, where whatever the program
// wrote there shows after the game.
bool ErrosNoTerminal() {
  struct stat saida {}, erros {};
  const int fd = restauro.stderrOriginal >= 0 ? restauro.stderrOriginal : STDERR_FILENO;
  return fstat(STDOUT_FILENO, &saida) == 0 && fstat(fd, &erros) == 0 && S_ISCHR(erros.st_mode) &&
         erros.st_rdev == saida.st_rdev;
}

// A crash: the terminal is restored, then the signal does what it did before.
void AoCair(int sinal) {
  RestaurarTerminal();
  sigaction(sinal, &restauro.anteriores[sinal], nullptr);
  raise(sinal);
}

// Asked to end: the program leaves through its pump, running its shut-down.
void AoPedirFim(int) {
  restauro.encerrar = 1;
  Acordar();
}

void AoRedimensionar(int) {
  restauro.redimensionar = 1;
  Acordar();
}

void Instalar(int sinal, void (*manipulador)(int), int flags) {
  struct sigaction acao {};
  acao.sa_handler = manipulador;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = flags;
  sigaction(sinal, &acao, &restauro.anteriores[sinal]);
}

void InstalarSinais() {
  for (int s : kSinaisDeQueda) Instalar(s, AoCair, SA_NODEFER);
  for (int s : kSinaisDeFim) Instalar(s, AoPedirFim, SA_RESTART);
  // Installed before curses starts, so curses keeps its own away.
  Instalar(SIGWINCH, AoRedimensionar, SA_RESTART);
}

void DesinstalarSinais() {
  for (int s : kSinaisDeQueda) sigaction(s, &restauro.anteriores[s], nullptr);
  for (int s : kSinaisDeFim) sigaction(s, &restauro.anteriores[s], nullptr);
  sigaction(SIGWINCH, &restauro.anteriores[SIGWINCH], nullptr);
}

// Anything written to standard error while the screen is shown would land
// in the middle of it (the sound library's warnings, our own messages); it
// goes to a file and is written out when the terminal is restored.
void GuardarErros() {
  FILE* arquivo = std::tmpfile();
  if (!arquivo) return;
  restauro.erros = dup(fileno(arquivo));
  std::fclose(arquivo);
  restauro.stderrOriginal = dup(STDERR_FILENO);
  if (restauro.erros < 0 || restauro.stderrOriginal < 0 || dup2(restauro.erros, STDERR_FILENO) < 0) {
    if (restauro.erros >= 0) close(restauro.erros);
    if (restauro.stderrOriginal >= 0) close(restauro.stderrOriginal);
    restauro.erros = restauro.stderrOriginal = -1;
  }
}

void Acrescentar(const char* capacidade) {
  const char* s = tigetstr(capacidade);
  if (!s || s == reinterpret_cast<char*>(-1)) return;
  size_t n = std::strlen(s);
  if (restauro.tamanhoSequencia + n > sizeof restauro.sequencia) return;
  std::memcpy(restauro.sequencia + restauro.tamanhoSequencia, s, n);
  restauro.tamanhoSequencia += n;
}

// The reference colours of the terminal palettes: the 16 basic colours as
// xterm draws them, then the 6x6x6 cube and the grey ramp of 256 colours.
Cor CorDoIndice(int i) {
  static constexpr Cor kBasicas[16] = {
      {0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0}, {0, 0, 238},     {205, 0, 205},
      {0, 205, 205},   {229, 229, 229}, {127, 127, 127}, {255, 0, 0},   {0, 255, 0},     {255, 255, 0},
      {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  if (i < 16) return kBasicas[i];
  if (i < 232) {
    static constexpr uint8_t kNiveis[6] = {0, 95, 135, 175, 215, 255};
    i -= 16;
    return {kNiveis[i / 36], kNiveis[i / 6 % 6], kNiveis[i % 6]};
  }
  const uint8_t cinza = uint8_t(8 + 10 * (i - 232));
  return {cinza, cinza, cinza};
}

// The terminal colour nearest to c: from the cube and greys where there are
// 256 colours (their values do not depend on the terminal's theme), else
// from the 16 or 8 basic ones.
short CorDoTerminal(Cor c) {
  const int de = COLORS >= 256 ? 16 : 0, ate = COLORS >= 256 ? 256 : COLORS >= 16 ? 16 : 8;
  int melhor = de;
  long menor = LONG_MAX;
  for (int i = de; i < ate; ++i) {
    const Cor p = CorDoIndice(i);
    const long dr = long(p.r) - c.r, dg = long(p.g) - c.g, db = long(p.b) - c.b;
    const long d = dr * dr + dg * dg + db * db;
    if (d < menor) menor = d, melhor = i;
  }
  return short(melhor);
}

// Text broken at blanks into lines of at most `largura` columns (a longer
// word is left whole for the terminal to wrap), so that a screen reader or
// a Braille display gets whole words; the text's own line ends stay.
std::string QuebrarLinhas(std::string_view utf8, int largura) {
  std::string saida;
  int coluna = 0;
  auto colunas = [](std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  for (size_t i = 0; i < utf8.size();) {
    if (utf8[i] == '\n') {
      saida += '\n';
      coluna = 0;
      ++i;
      continue;
    }
    const size_t fim = std::min(utf8.find_first_of(" \n", i), utf8.size());
    const std::string_view palavra = utf8.substr(i, fim - i);
    const int n = colunas(palavra);
    if (coluna > 0 && coluna + 1 + n > largura) {
      saida += '\n';
      coluna = 0;
    } else if (coluna > 0) {
      saida += ' ';
      ++coluna;
    }
    saida += palavra;
    coluna += n;
    i = fim < utf8.size() && utf8[fim] == ' ' ? fim + 1 : fim;
  }
  return saida;
}

struct Celula {
  uint8_t byte = ' ';
  Cor frente{255, 255, 255}, fundo{};
};

struct Modificadores {
  bool ctrl = false, alt = false, shift = false;
};
constexpr Modificadores kNenhum{}, kCtrl{true, false, false}, kAlt{false, true, false}, kShift{false, false, true};

// Keys that curses decodes, with the virtual key and modifiers they stand for.
struct TeclaDecodificada {
  int codigo;
  uint32_t tecla;
  Modificadores mods;
};

// Extended keys with modifiers have names of their own in terminfo ("kUP5" is
// Ctrl+Up); curses gives each a code of its own.
struct TeclaComModificador {
  const char* nome;
  uint32_t tecla;
};
constexpr TeclaComModificador kComModificador[] = {
    {"kUP", VK_UP},    {"kDN", VK_DOWN},  {"kLFT", VK_LEFT}, {"kRIT", VK_RIGHT}, {"kHOM", VK_HOME},
    {"kEND", VK_END},  {"kPRV", VK_PRIOR}, {"kNXT", VK_NEXT}, {"kIC", VK_INSERT}, {"kDC", VK_DELETE},
};

std::vector<TeclaDecodificada> TeclasDoTerminal() {
  std::vector<TeclaDecodificada> t = {
      {KEY_UP, VK_UP, kNenhum},          {KEY_DOWN, VK_DOWN, kNenhum},      {KEY_LEFT, VK_LEFT, kNenhum},
      {KEY_RIGHT, VK_RIGHT, kNenhum},    {KEY_HOME, VK_HOME, kNenhum},      {KEY_END, VK_END, kNenhum},
      {KEY_PPAGE, VK_PRIOR, kNenhum},    {KEY_NPAGE, VK_NEXT, kNenhum},     {KEY_IC, VK_INSERT, kNenhum},
      {KEY_DC, VK_DELETE, kNenhum},      {KEY_SIC, VK_INSERT, kShift},      {KEY_SDC, VK_DELETE, kShift},
      {KEY_SLEFT, VK_LEFT, kShift},      {KEY_SRIGHT, VK_RIGHT, kShift},    {KEY_SR, VK_UP, kShift},
      {KEY_SF, VK_DOWN, kShift},         {KEY_SHOME, VK_HOME, kShift},      {KEY_SEND, VK_END, kShift},
      {KEY_SPREVIOUS, VK_PRIOR, kShift}, {KEY_SNEXT, VK_NEXT, kShift},
      // The keypad with Num Lock off.
      {KEY_A1, VK_HOME, kNenhum},        {KEY_A3, VK_PRIOR, kNenhum},       {KEY_C1, VK_END, kNenhum},
      {KEY_C3, VK_NEXT, kNenhum},        {KEY_ENTER, VK_RETURN, kNenhum},   {KEY_BACKSPACE, VK_BACK, kNenhum},
  };
  // xterm's numbering: F13 to F24 are Shift+F1 to F12, F25 to F36 Ctrl+F1 to F12.
  for (int n = 0; n < 12; ++n) {
    t.push_back({KEY_F(n + 1), VK_F1 + uint32_t(n), kNenhum});
    t.push_back({KEY_F(n + 13), VK_F1 + uint32_t(n), kShift});
    t.push_back({KEY_F(n + 25), VK_F1 + uint32_t(n), kCtrl});
  }
  // xterm's modifier numbers: 2 Shift, 3 Alt, 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt.
  constexpr std::pair<const char*, Modificadores> kSufixos[] = {
      {"2", kShift}, {"3", kAlt}, {"5", kCtrl}, {"6", {true, false, true}}, {"7", {true, true, false}}};
  for (const TeclaComModificador& k : kComModificador)
    for (const auto& [sufixo, mods] : kSufixos) {
      const std::string nome = std::string(k.nome) + sufixo;
      const char* sequencia = tigetstr(nome.c_str());
      if (!sequencia || sequencia == reinterpret_cast<char*>(-1)) continue;
      if (int codigo = key_defined(sequencia); codigo > 0) t.push_back({codigo, k.tecla, mods});
    }
  return t;
}

class JanelaTerminal final : public Tela {
 public:
  explicit JanelaTerminal(Relogio& relogio) : relogio_(relogio) {
    if (pipe2(tubo_, O_NONBLOCK | O_CLOEXEC) == 0) restauro.tubo = tubo_[1];
    for (int b = 0; b < 256; ++b)
      glifos_[b] = b < 32 || b == 127 ? std::string(" ") : Cp1252ParaUtf8(uint8_t(b));
  }

  ~JanelaTerminal() override {
    Destruir();
    // Left before the screen ever came up.
    EscreverTextoFinal();
    restauro.tubo = -1;
    for (int fd : tubo_)
      if (fd >= 0) close(fd);
  }

  void AreaDeTrabalho(int& largura, int& altura) override {
    winsize w{};
    const bool medido = ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0;
    largura = medido ? w.ws_col : 80;
    altura = medido ? w.ws_row : 25;
  }

  const char* nome() const override { return "terminal"; }
  void CaixaDeMensagem(std::string_view texto) override { Avisar(texto); }
  void AtualizarTela() override {
    if (sujo_) Apresentar();
  }

  Metricas Criar(const PedidoJanela& pedido) override;
  void Destruir() override;
  bool Criada() const override { return tela_ != nullptr; }
  // A terminal has its own title; the game's stays in the console.
  void DefinirTitulo(std::string_view) override {}
  // The terminal the program runs in has the keyboard.
  bool Ativa() const override { return tela_ != nullptr; }
  // Scrolling moves cells, which are all there whatever the terminal's place.
  bool LongeDoRodape(int) const override { return true; }
  bool AvisaTeclaSolta() const override { return false; }

  // Written out after the game, unless standard error, which has it
  // already, shows there too.
  void MostrarAviso(std::string_view aviso) override {
    if (!ErrosNoTerminal()) Deixar("mirtalan: " + std::string(aviso) + "\n");
  }

  void DeixarTexto(const std::vector<std::string>& linhas) override {
    for (const std::string& linha : linhas) {
      std::string utf8;
      for (char c : linha) utf8 += glifos_[uint8_t(c)];
      Deixar(utf8 + "\n");
    }
  }

  void DesenharTexto(int x, int y, const uint8_t* bytes, int n, Cor frente, Cor fundo) override;
  void RolarParaCima(int x, int y, int largura, int altura, int dy, Cor fundo) override;

  // The caret is the terminal's own cursor, which screen readers and Braille
  // displays follow.
  void MostrarCaret(int x, int y, int, int) override {
    caretX_ = x;
    caretY_ = y;
    caretVisivel_ = sujo_ = true;
  }
  void EsconderCaret() override { caretVisivel_ = false; }

  bool BuscarMensagem(Mensagem& m) override {
    relogio_.EntregarVencidos();
    Recolher();
    if (fila_.empty()) {
      if (sujo_ && std::chrono::steady_clock::now() - ultimaApresentacao_ >= kIntervaloApresentacao) Apresentar();
      return false;
    }
    m = fila_.front();
    fila_.pop_front();
    return true;
  }

  // Sleeps in poll on the keyboard and the wake-up pipe together: keys,
  // messages posted from the audio thread and signals all end the wait.
  // What has arrived is taken before the clock is moved, so a key typed
  // meanwhile is read before a virtual clock lets the sound end.
  void EsperarMensagem(bool) override {
    Apresentar();
    Recolher();
    while (fila_.empty()) {
      if (relogio_.AvancarAoProximo()) {
        Recolher();
        continue;
      }
      pollfd fds[2] = {{tubo_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
      const nfds_t n = tela_ && !perdido_ ? 2 : 1;
      if (poll(fds, n, -1) < 0 && errno != EINTR) return;
      if (n == 2 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) PerderTerminal();
      Recolher();
    }
  }

  void PostarMensagem(const Mensagem& m) override {
    {
      std::lock_guard<std::mutex> trava(trava_);
      postadas_.push_back(m);
    }
    Acordar();
  }

  // The message box: the screen is put away, the text written to the plain
  // terminal, where a screen reader reads it as it comes, and held there
  // until Enter; then the screen comes back.
  void Avisar(std::string_view texto1252);

 private:
  bool TamanhoBasta() const { return LINES >= linhas_ && COLS >= colunas_; }
  Celula& Em(int x, int y) { return celulas_[size_t(y) * size_t(colunas_) + size_t(x)]; }
  short Par(Cor frente, Cor fundo);
  void DesenharLinha(int y, int de, int ate);
  void Redesenhar();
  void Apresentar();
  void Recolher();
  void LerTeclas();
  void Traduzir(int resultado, wint_t codigo);
  void TraduzirCaractere(wint_t codigo, bool alt);
  void Enfileirar(uint32_t codigo, uint32_t tecla, uint8_t caractere, Modificadores mods);
  void TeclaAbaixo(uint32_t tecla, Modificadores mods);
  void PerderTerminal();

  SCREEN* tela_ = nullptr;
  WINDOW* entrada_ = nullptr;  // keys are read through it, so reading never redraws
  int tubo_[2] = {-1, -1};
  int colunas_ = 80, linhas_ = 25;
  std::vector<Celula> celulas_;  // what the console drew, for a redraw after a resize
  std::array<std::string, 256> glifos_;
  std::map<std::pair<short, short>, short> pares_;
  std::vector<TeclaDecodificada> teclas_;
  std::deque<Mensagem> fila_;
  std::mutex trava_;
  std::deque<Mensagem> postadas_;  // from any thread, under trava_
  Relogio& relogio_;
  std::chrono::steady_clock::time_point ultimaApresentacao_{};
  int caretX_ = 0, caretY_ = 0;
  bool caretVisivel_ = false, sujo_ = false, perdido_ = false;
};

Metricas JanelaTerminal::Criar(const PedidoJanela& pedido) {
  Destruir();
  colunas_ = std::max(1, pedido.colunas);
  linhas_ = std::max(1, pedido.linhas);
  celulas_.assign(size_t(colunas_) * size_t(linhas_), Celula{});
  Metricas m;
  m.larguraCelula = m.alturaLinha = 1;
  m.ascendente = m.saliencia = 0;
  m.larguraJanela = colunas_;
  m.alturaJanela = linhas_;

  if (tcgetattr(STDIN_FILENO, &restauro.modos) != 0) {
    std::fprintf(stderr, "mirtalan: a entrada não é um terminal; não há onde mostrar o jogo\n");
    return m;
  }
  InstalarSinais();
  tela_ = newterm(nullptr, stdout, stdin);
  if (!tela_) {
    DesinstalarSinais();
    std::fprintf(stderr, "mirtalan: não foi possível usar o terminal \"%s\"\n",
                 std::getenv("TERM") ? std::getenv("TERM") : "");
    return m;
  }
  restauro.tamanhoSequencia = 0;
  for (const char* c : {"sgr0", "cnorm", "rmkx", "rmcup"}) Acrescentar(c);
  restauro.ativo = 1;
  // A program ended by exit() elsewhere still leaves the terminal usable.
  static const bool registrado = std::atexit(RestaurarTerminal) == 0;
  (void)registrado;
#ifdef __SANITIZE_ADDRESS__
  // A sanitizer's report ends the program with neither a signal nor atexit.
  __sanitizer_set_death_callback(RestaurarTerminal);
#endif
  GuardarErros();
  raw();
  noecho();
  nonl();
  set_escdelay(kEsperaEscMs);
  curs_set(1);
  if (has_colors()) start_color();
  entrada_ = newwin(1, 1, 0, 0);
  keypad(entrada_, TRUE);
  nodelay(entrada_, TRUE);
  // Reading refreshes a window that changed since its last refresh, and a
  // new window counts as changed: its blank cell would land on the screen.
  wnoutrefresh(entrada_);
  teclas_ = TeclasDoTerminal();
  pares_.clear();
  perdido_ = false;
  // The terminal has the keyboard from the start: the caret shows.
  Mensagem foco;
  foco.codigo = WM_SETFOCUS;
  fila_.push_back(foco);
  Redesenhar();
  return m;
}

void JanelaTerminal::Destruir() {
  if (!tela_) return;
  delwin(entrada_);
  entrada_ = nullptr;
  endwin();
  delscreen(tela_);
  tela_ = nullptr;
  DesinstalarSinais();
  RestaurarTerminal();
  caretVisivel_ = sujo_ = false;
}

short JanelaTerminal::Par(Cor frente, Cor fundo) {
  if (!has_colors()) return 0;
  const std::pair<short, short> cores{CorDoTerminal(frente), CorDoTerminal(fundo)};
  if (auto p = pares_.find(cores); p != pares_.end()) return p->second;
  // Pair 0 is the terminal's own colours; when the pairs run out, so be it.
  const short par = short(pares_.size() + 1);
  if (par >= COLOR_PAIRS || init_pair(par, cores.first, cores.second) != OK) return 0;
  pares_.emplace(cores, par);
  return par;
}

// Cells de to ate of row y, in runs of one colour pair.
void JanelaTerminal::DesenharLinha(int y, int de, int ate) {
  for (int x = de; x <= ate;) {
    const Celula& primeira = Em(x, y);
    std::string texto;
    int fim = x;
    for (; fim <= ate && Em(fim, y).frente == primeira.frente && Em(fim, y).fundo == primeira.fundo; ++fim)
      texto += glifos_[Em(fim, y).byte];
    wattr_set(stdscr, A_NORMAL, Par(primeira.frente, primeira.fundo), nullptr);
    // The screen's last cell returns an error (the cursor cannot go past it)
    // and is written all the same.
    mvwaddstr(stdscr, y, x, texto.c_str());
    x = fim;
  }
  sujo_ = true;
}

void JanelaTerminal::DesenharTexto(int x, int y, const uint8_t* bytes, int n, Cor frente, Cor fundo) {
  if (y < 0 || y >= linhas_ || x < 0 || x >= colunas_ || n <= 0) return;
  n = std::min(n, colunas_ - x);
  for (int i = 0; i < n; ++i) Em(x + i, y) = {bytes[i], frente, fundo};
  if (tela_ && TamanhoBasta()) DesenharLinha(y, x, x + n - 1);
}

void JanelaTerminal::RolarParaCima(int x, int y, int largura, int altura, int dy, Cor fundo) {
  x = std::clamp(x, 0, colunas_);
  y = std::clamp(y, 0, linhas_);
  largura = std::min(largura, colunas_ - x);
  altura = std::min(altura, linhas_ - y);
  if (largura <= 0 || altura <= 0 || dy <= 0) return;
  dy = std::min(dy, altura);
  for (int l = y; l < y + altura; ++l)
    for (int c = x; c < x + largura; ++c) Em(c, l) = l + dy < y + altura ? Em(c, l + dy) : Celula{' ', {}, fundo};
  if (!tela_ || !TamanhoBasta()) return;
  for (int l = y; l < y + altura; ++l) DesenharLinha(l, x, x + largura - 1);
}

// The whole screen again: after a resize, or when the terminal is too small,
// the message that says so.
void JanelaTerminal::Redesenhar() {
  if (!tela_) return;
  clearok(curscr, TRUE);
  werase(stdscr);
  if (TamanhoBasta()) {
    for (int y = 0; y < linhas_; ++y) DesenharLinha(y, 0, colunas_ - 1);
  } else {
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    const std::string aviso = "O terminal tem " + std::to_string(COLS) + " colunas e " + std::to_string(LINES) +
                              " linhas; o jogo precisa de " + std::to_string(colunas_) + " colunas e " +
                              std::to_string(linhas_) + " linhas. Aumente o terminal para ver o jogo.";
    mvwaddstr(stdscr, 0, 0, QuebrarLinhas(aviso, COLS).c_str());
    wmove(stdscr, 0, 0);
  }
  sujo_ = true;
  Apresentar();
}

void JanelaTerminal::Apresentar() {
  if (!tela_) return;
  if (caretVisivel_ && TamanhoBasta()) wmove(stdscr, caretY_, caretX_);
  wrefresh(stdscr);
  sujo_ = false;
  ultimaApresentacao_ = std::chrono::steady_clock::now();
}

// Everything that has arrived, into the queue, without waiting.
void JanelaTerminal::Recolher() {
  char lixo[64];
  while (tubo_[0] >= 0 && read(tubo_[0], lixo, sizeof lixo) > 0) {
  }
  if (restauro.redimensionar) {
    restauro.redimensionar = 0;
    winsize w{};
    if (tela_ && ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_row > 0 && w.ws_col > 0)
      resize_term(w.ws_row, w.ws_col);
    Redesenhar();
  }
  if (restauro.encerrar) {
    restauro.encerrar = 0;
    Enfileirar(WM_QUIT, 0, 0, kNenhum);
  }
  if (tela_ && !perdido_) LerTeclas();
  std::lock_guard<std::mutex> trava(trava_);
  while (!postadas_.empty()) {
    fila_.push_back(postadas_.front());
    postadas_.pop_front();
  }
}

// Alt with a character key comes as Esc and that character at once, which
// is not Esc followed by the key: that would give the round up.
void JanelaTerminal::LerTeclas() {
  wint_t codigo, seguinte;
  for (int r; (r = wget_wch(entrada_, &codigo)) != ERR;) {
    if (r != OK || codigo != 27) {
      Traduzir(r, codigo);
      continue;
    }
    const int r2 = wget_wch(entrada_, &seguinte);
    if (r2 == OK && seguinte > 32 && seguinte != 127) {
      TraduzirCaractere(seguinte, true);
      continue;
    }
    Traduzir(r, codigo);
    if (r2 != ERR) Traduzir(r2, seguinte);
  }
}

// The terminal went away (the SSH connection dropped): like a window whose
// program is told to quit.
void JanelaTerminal::PerderTerminal() {
  perdido_ = true;
  Enfileirar(WM_QUIT, 0, 0, kNenhum);
}

void JanelaTerminal::Enfileirar(uint32_t codigo, uint32_t tecla, uint8_t caractere, Modificadores mods) {
  Mensagem m;
  m.codigo = codigo;
  m.tecla = tecla;
  m.caractere = caractere;
  m.ctrl = mods.ctrl;
  m.alt = mods.alt;
  m.shift = mods.shift;
  fila_.push_back(m);
}

// Alt without Ctrl makes a system key, as on Windows.
void JanelaTerminal::TeclaAbaixo(uint32_t tecla, Modificadores mods) {
  Enfileirar(mods.alt && !mods.ctrl ? WM_SYSKEYDOWN : WM_KEYDOWN, tecla, 0, mods);
}

void JanelaTerminal::Traduzir(int resultado, wint_t codigo) {
  if (resultado != KEY_CODE_YES) return TraduzirCaractere(codigo, false);
  if (codigo == KEY_RESIZE) {
    restauro.redimensionar = 1;
    return;
  }
  for (const TeclaDecodificada& t : teclas_) {
    if (t.codigo != int(codigo)) continue;
    TeclaAbaixo(t.tecla, t.mods);
    if (t.tecla == VK_RETURN) Enfileirar(WM_CHAR, 0, 13, t.mods);
    if (t.tecla == VK_BACK) Enfileirar(WM_CHAR, 0, 8, t.mods);
    return;
  }
}

// A terminal sends characters, not keys: each becomes the key-down and the
// WM_CHAR a window would have had for it, with no key-up. With Alt there is
// only the system key-down (Windows would add a WM_SYSCHAR, which the
// console leaves alone).
void JanelaTerminal::TraduzirCaractere(wint_t codigo, bool alt) {
  struct Controle {
    wint_t codigo;
    uint32_t tecla;
    uint8_t caractere;
    Modificadores mods;
  };
  // Enter is 13 and Ctrl+Enter 10 once the terminal stops translating; the
  // Backspace key sends DEL, and Ctrl+Backspace ^H.
  static constexpr Controle kControles[] = {
      {13, VK_RETURN, 13, kNenhum}, {10, VK_RETURN, 13, kCtrl}, {127, VK_BACK, 8, kNenhum},
      {8, VK_BACK, 8, kCtrl},       {9, VK_TAB, 9, kNenhum},    {27, VK_ESCAPE, 27, kNenhum},
  };
  // Ctrl+C stands for Ctrl+Break, which no terminal has: it ends the game.
  if (codigo == 3) return TeclaAbaixo(VK_CANCEL, kCtrl);
  for (const Controle& c : kControles)
    if (c.codigo == codigo) {
      TeclaAbaixo(c.tecla, c.mods);
      return Enfileirar(WM_CHAR, 0, c.caractere, c.mods);
    }
  if (codigo >= 1 && codigo <= 26) {
    TeclaAbaixo('A' + uint32_t(codigo - 1), kCtrl);
    return Enfileirar(WM_CHAR, 0, uint8_t(codigo), kCtrl);
  }
  if (codigo < 32) return;
  char utf8[MB_LEN_MAX];
  const int n = std::wctomb(utf8, wchar_t(codigo));
  if (n <= 0) return;
  const uint8_t byte = uint8_t(Digitado1252(std::string_view(utf8, size_t(n)))[0]);
  const char c = char(byte);
  const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const uint32_t tecla = letra                    ? uint32_t(c & ~0x20)
                         : (c >= '0' && c <= '9') ? uint32_t(c)
                         : c == ' '               ? VK_SPACE
                                                  : VK_OEM;
  const Modificadores mods{false, alt, c >= 'A' && c <= 'Z'};
  TeclaAbaixo(tecla, mods);
  if (!alt) Enfileirar(WM_CHAR, 0, byte, mods);
}

void JanelaTerminal::Avisar(std::string_view texto1252) {
  if (tela_) endwin();
  const std::string texto = "mirtalan: " + Texto1252ParaUtf8(texto1252) + "\nTecle Enter para continuar.\n";
  (void)!write(STDOUT_FILENO, texto.data(), texto.size());
  // Byte by byte, so nothing typed after the line stays in a buffer.
  for (char c = 0; c != '\n' && read(STDIN_FILENO, &c, 1) == 1;) {
  }
  if (tela_) Redesenhar();
}

// Standard input and output must both be the terminal, and its type known.
bool TerminalUtilizavel() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "mirtalan: TALVEN_TELA=terminal precisa de um terminal na entrada e na saída\n");
    return false;
  }
  int erro = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &erro) != OK) {
    const char* tipo = std::getenv("TERM");
    std::fprintf(stderr, "mirtalan: o tipo de terminal \"%s\" (TERM) não é conhecido\n", tipo ? tipo : "");
    return false;
  }
  del_curterm(cur_term);
  return true;
}

}  // namespace
}  // namespace terminal

std::unique_ptr<Tela> CriarTelaTerminal(Relogio& relogio) {
  if (!terminal::TerminalUtilizavel()) return nullptr;
  UsarLocaleUtf8();
  return std::make_unique<terminal::JanelaTerminal>(relogio);
}

}  // namespace plataforma
