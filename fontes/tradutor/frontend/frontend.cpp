// Speech set-up, the speaking operations and the own text pipeline.
#include "tradutor/frontend/frontend.h"

#include <random>
#include <utility>
#include <vector>

#include "plataforma/arquivos.h"
#include "plataforma/diario.h"
#include "plataforma/ini.h"
#include "plataforma/texto1252.h"
#include "plataforma/wav.h"

namespace frontend {

namespace {

bool Digito(char c) { return c >= '0' && c <= '9'; }
// Every byte from 128 up counts as a letter, so accented Windows-1252 letters stay inside a word
// run.
bool Letra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
bool DoConjuntoDePalavras(unsigned char c) { return c == ' ' || Letra(c); }
bool Pontuacao(char c) { return c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';'; }

// Directories keep a trailing "/" and "/" separators.
std::string ComBarra(std::string d) {
  // An empty directory stays empty rather than becoming "/".
  d = plataforma::CaminhoLocal(d);
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

}  // namespace

FrontEnd::FrontEnd(console::Console& console, const Configuracao& configuracao, wave::WavePlayer& wave,
                   diphone::RegrasLts& lts, voices::Despachante& despachante)
    : console_(console),
      configuracao_(configuracao),
      wave_(wave),
      lts_(lts),
      despachante_(despachante),
      difone_(lts, *this),
      numeros_(difone_, *this) {
  // The tick: 64 samples of noise drawn once, then silence; the header is
  // written before each use.
  std::mt19937 gerador(1123);
  // 128 is silence for 8-bit unsigned samples. The fixed seed makes the tick's 64 noise samples
  // the same on every run, each between 128 and 187.
  tique_.fill(128);
  for (size_t i = wave::kTamanhoCabecalho; i < wave::kTamanhoCabecalho + 64; ++i)
    tique_[i] = uint8_t(128 + gerador() % 60);
}

// ---- Set-up ----

void FrontEnd::IniciarFala(int speed, std::string_view messageDirectory) {
  // A speed below 1 is read from [TRADUTOR] VELOCIDADE, and any result outside 1..5 becomes 3. For
  // example, speed 0 with VELOCIDADE=7 gives 3.
  if (speed < 1) speed = int(NumeroInicial(configuracao_.GetConfigValue("TRADUTOR", "VELOCIDADE")));
  if (speed < 1 || speed > 5) speed = 3;
  LoadSynthSettings(speed);
  // A file of the voice that opened but cannot be read is named; the game
  // cannot speak without it either.
  std::vector<std::string> erro;
  try {
    // A nonzero DifOpen result is an error code. In both failure cases the lines are shown, the
    // diphones are closed, one line of input is awaited and the console closes, and then set-up
    // goes on.
    if (int r = difone_.DifOpen())
      erro = {"Erro de inicializa\xE7\xE3o: " + std::to_string(r), "Banco de dados de voz: " + difone_.Base()};
  } catch (const plataforma::ErroDeLeitura& ilegivel) {
    erro = {"Erro de leitura no arquivo " + ilegivel.Caminho()};
  }
  if (!erro.empty()) {
    for (const std::string& linha : erro) console_.WriteLine(linha);
    difone_.DifClose();
    std::string linha;
    std::getline(console_.Entrada(), linha);
    console_.CloseConsole();
  }
  // With no message directory, the named sounds that do not start with "_" are looked up by bare
  // file name.
  mensagensDir_ = messageDirectory.empty() ? std::string() : ComBarra(std::string(messageDirectory));
  letrasDir_ = ComBarra(plataforma::CaminhoDoIniDoSistema("TRADUTOR", "DIRLETRAS",
                                                          plataforma::DiretorioDeDados() + "/letras/", 255));
  // The back-end counts as active only when SAPI is on and BackendInit answers true. Otherwise all
  // free text goes through the own pipeline.
  backendAtivo_ = false;
  if (FlagLigada(configuracao_.GetConfigValue("TRADUTOR", "SAPI"))) {
    auto numero = [this](const char* chave) { return int(NumeroInicial(configuracao_.GetConfigValue("SERVFALA", chave))); };
    const int voz = numero("VOZ"), velocidade = numero("VELOCIDADE"), tom = numero("TOM"), tipo = numero("TIPOSAPI");
    backendAtivo_ = despachante_.BackendInit(voz, velocidade, tom, tipo, arquivoSaida_);
  }
}

void FrontEnd::LoadSynthSettings(int n) {
  speedIndex_ = n;
  const std::string s = std::to_string(n);
  // Each key carries the speed number, so speed 3 reads DIFONES3, CORTEFON3, PAUSAPONTO3 and so
  // on. The diphone base name is cut to 8 characters.
  auto valor = [&](const char* chave) { return configuracao_.GetConfigValue("SINTETIZADOR", chave + s); };
  // A number that is not all there takes the default.
  auto numeroOu = [&](const char* chave, int padrao) {
    bool completo;
    long v = NumeroInicial(valor(chave), &completo);
    return completo ? int(v) : padrao;
  };
  difone_.DefinirBase(valor("DIFONES").substr(0, 8));
  int corte = int(NumeroInicial(valor("CORTEFON")));
  int minimo = numeroOu("SOBRAFON", 0);
  int pausa = numeroOu("INTERPAL", 0);
  bool cortaFala = FlagLigada(valor("CORTAFALA"));
  bool rapidinho = FlagLigada(valor("RAPIDINHO"));
  SetSynthOptions(corte, minimo, pausa, rapidinho, cortaFala);
  pausaPonto_ = numeroOu("PAUSAPONTO", 250);
  pausaVirgula_ = numeroOu("PAUSAVIRG", 150);
  pausaDoisPontos_ = numeroOu("PAUSADOISPONTOS", 200);
}

void FrontEnd::SetSynthOptions(int diphoneCut, int diphoneMinimum, int wordPause, bool fast, bool cut) {
  difone_.DifSetProsody(diphoneCut, diphoneMinimum, wordPause);
  wave_.FastPlayback = fast;
  wave_.CutSpeech = cut;
}

void FrontEnd::TerminarFala() {
  // Speech is allowed to finish before the stop, the back-end shutdown and the diphone close.
  EsperarFala();
  SpeechStop();
  if (backendAtivo_) {
    despachante_.BackendFinish();
    backendAtivo_ = false;
  }
  difone_.DifClose();
}

// ---- Speaking operations ----

bool FrontEnd::IsSpeaking() {
  // A waiting key stops every voice and reports silence, which is also what ends the EsperarFala
  // loop.
  if (console_.KeyWaiting()) {
    SpeechStop();
    return false;
  }
  if (backendAtivo_) {
    const bool falando = wave_.WavIsPlaying() || despachante_.BackendBusy(0);
    // As soon as the dispatcher reports a failure, the own pipeline takes over, even if the
    // back-end still looks busy.
    return despachante_.Falhou() ? AssumirTexto() : falando;
  }
  return wave_.WavIsPlaying();
}

// The back-end gave up: from now on the own pipeline speaks, beginning with
// the text the back-end left unheard.
bool FrontEnd::AssumirTexto() {
  backendAtivo_ = false;
  esperaPendente_ = false;
  // exchange empties the stored text, so it is handed over once. The trailing space matches what
  // FalarTexto adds.
  const std::string texto = std::exchange(textoDoBackend_, {});
  if (!texto.empty()) FalarPeloPipeline(texto + ' ');
  return wave_.WavIsPlaying();
}

void FrontEnd::EsperarFala() {
  while (IsSpeaking()) console_.WaitMessage();
}

void FrontEnd::WaitPending() {
  // Only set after text goes to the back-end, so a recording is not played over the back-end's
  // speech.
  if (!esperaPendente_) return;
  EsperarFala();
  esperaPendente_ = false;
}

void FrontEnd::SpeechStop() {
  wave_.WavStop();
  // cancelado_ ends the FalarPeloPipeline loop at its next turn. The wake message lets a loop
  // blocked in WaitMessage return.
  cancelado_ = true;
  // A back-end that plays on the wave player looks quiet now, but is stopped too.
  if (backendAtivo_ && (despachante_.BackendBusy(0) || despachante_.TocaNoWave())) despachante_.BackendStop();
  // A key cut the text the back-end gave up on: it is not said again.
  if (despachante_.Falhou()) backendAtivo_ = false;
  console_.PostMessage(plataforma::WM_ACORDAR_FALA);
}

void FrontEnd::TocarArquivo(const std::string& caminho) {
  // With no "/" in the path, npos + 1 is 0 and the whole path is reported.
  if (observador) observador("arquivo", caminho.substr(caminho.find_last_of('/') + 1));
  wave_.WavPlayFile(caminho);
}

void FrontEnd::FalarCaractere(uint8_t c) {
  WaitPending();
  // The letters directory comes from the diphone synthesizer, not from letrasDir_. Byte 65, for
  // example, plays "_65.wav".
  TocarArquivo(difone_.DirLetras() + "_" + std::to_string(c) + ".wav");
}

void FrontEnd::TocarSomNomeado(std::string_view name) {
  WaitPending();
  // A name starting with "_" comes from the letters directory; any other name comes from the
  // message directory.
  const std::string& dir = !name.empty() && name[0] == '_' ? letrasDir_ : mensagensDir_;
  TocarArquivo(dir + std::string(name) + ".wav");
}

void FrontEnd::PlayImageAndWait(const uint8_t* image, size_t size) {
  WaitPending();
  plataforma::ImagemWav wav;
  // The observer hears of the image only when its header reads as a WAV.
  if (observador && plataforma::LerImagemWav(image, size, wav)) observador("imagem", std::to_string(wav.bytes));
  wave_.WavPlayMemory(image, size);
  EsperarFala();
}

void FrontEnd::SpellText(std::string_view s) {
  for (char c : s) {
    if (console_.KeyWaiting()) return;
    SpeakChar(uint8_t(c));
  }
}

void FrontEnd::SpeechPause(int ms) {
  // The pause is cut to whole 50 ms steps: 130 ms gives two steps and reports "100", and under 50
  // ms nothing happens. A step is skipped while a key waits, without ending the loop.
  if (observador && ms >= 50) observador("pausa", std::to_string(ms / 50 * 50));
  for (int i = 0; i < ms / 50; ++i)
    if (!console_.KeyWaiting()) console_.PauseMs(50);
}

void FrontEnd::PlayTick() {
  WaitPending();
  wave::FlagsDoEscopo semCorte(&wave_, std::nullopt, false);
  // The tick buffer is shared, so its header is written again before every play.
  wave::WavBuildHeader(tique_.data(), 256, 11025, 8, 1);
  PlayImageAndWait(tique_.data(), tique_.size());
}

void FrontEnd::SpeakPunctuation(std::string_view s) {
  if (console_.KeyWaiting()) return;
  EsperarFala();
  // s must not be empty. The pipeline always passes the rest of its text, starting at the mark.
  char p = s[0];
  SpeakChar(uint8_t(p));
  bool brancoDepois = s.size() > 1 && s[1] == ' ';
  // Brackets, colons and semicolons always get the longer pause. A comma, hyphen or period pauses
  // only when a blank follows, so "3.5" gets none.
  if (p == '(' || p == ')' || p == ':' || p == ';') SpeechPause(pausaDoisPontos_);
  else if ((p == ',' || p == '-') && brancoDepois) SpeechPause(pausaVirgula_);
  else if (p == '.' && brancoDepois) SpeechPause(pausaPonto_);
}

void FrontEnd::FalarTexto(std::string_view text) {
  // Earlier speech must end before new text goes to the back-end; a key pressed meanwhile drops
  // the text.
  if (backendAtivo_) {
    EsperarFala();
    if (console_.KeyWaiting()) return;
  }
  // The wait may have found the back-end given up.
  if (backendAtivo_) {
    // The text is kept so the own voice can say it if the back-end gives up. esperaPendente_ makes
    // the next recording wait for it.
    textoDoBackend_ = text;
    despachante_.BackendSpeak(text);
    esperaPendente_ = true;
    return;
  }
  // The appended space gives a final hyphen or period a blank after it, so a closing "." still
  // pauses.
  FalarPeloPipeline(std::string(text) + ' ');
}

void FrontEnd::FalarPeloPipeline(std::string texto) {
  char ultimo = ' ';
  int repeticoes = 0;
  cancelado_ = false;
  while (!cancelado_ && !texto.empty()) {
    if (console_.KeyWaiting()) {
      SpeechStop();
      return;
    }
    // Leading zeros are spoken one by one with the recorded zero.
    while (!texto.empty() && texto[0] == '0') {
      PlayNamedSound("_zero");
      texto.erase(0, 1);
    }
    if (texto.empty()) break;
    if (texto[0] >= '1' && texto[0] <= '9') {
      size_t n = 0;
      while (n < texto.size() && (Digito(texto[n]) || texto[n] == '-')) ++n;
      std::string numero = texto.substr(0, n);
      texto.erase(0, n);
      // Numeric runs with a hyphen, or of 7 or more characters, are spelled. Shorter runs start
      // with 1..9 and fit in uint32_t, so "123456" is read as words while "1234567" and "12-34"
      // are spelled.
      if (numero.find('-') != std::string::npos || numero.size() >= 7)
        SpellText(numero);
      else
        numeros_.NumSpeakWords(diphone::Numeros::NumToWords(uint32_t(std::stoul(numero))), false);
    } else if (DoConjuntoDePalavras(uint8_t(texto[0]))) {
      // The run takes in spaces, so several words reach the letter-to-sound rules at once, cut to
      // 999 characters.
      size_t n = 0;
      while (n < texto.size() && DoConjuntoDePalavras(uint8_t(texto[n]))) ++n;
      std::string corrida = texto.substr(0, n);
      texto.erase(0, n);
      if (plataforma::Maiusculas(corrida) == "WWW") {
        SpellText(corrida);
      } else {
        fonetica_ = lts_.LtsTranslate(std::string_view(corrida).substr(0, 999));
        difone_.DifSpeak(fonetica_, false);
      }
      // A hyphenated word: the hyphen is not spoken.
      if (texto.size() >= 2 && texto[0] == '-' && Letra(uint8_t(texto[1]))) texto.erase(0, 1);
    } else {
      char c = texto[0];
      // From the fifth equal symbol on, each one sounds as a tick.
      if (c == ultimo) {
        // The first symbol sets ultimo, and each equal one after it counts. In "*****" the second
        // to fourth are spoken and the fifth ticks; c becomes a space so it is not spoken too.
        if (++repeticoes > 3) {
          PlayTick();
          c = ' ';
        }
      } else {
        repeticoes = 0;
        ultimo = c;
      }
      if (texto[0] == '-') {
        // With fewer than 3 characters left, the next character is treated as a blank. So a final
        // "-" before the added space is spoken as punctuation, and "-5" plays "_MENOS".
        char proximo = texto.size() < 3 ? ' ' : texto[1];
        if (proximo == ' ' || proximo == '-') SpeakPunctuation(texto);
        else if (Digito(proximo)) PlayNamedSound("_MENOS");
        else SpeakChar('-');
      } else if (texto.compare(0, 3, "://") == 0) {
        // Only the colon of "://" is spoken; the slashes are said one at a time on the following
        // turns.
        SpeakChar(':');
      } else if (Pontuacao(c)) {
        SpeakPunctuation(texto);
      } else if (c != ' ' && c != '\t' && !console_.KeyWaiting()) {
        SpeakChar(uint8_t(c));
      }
      texto.erase(0, 1);
    }
  }
}

}  // namespace frontend
