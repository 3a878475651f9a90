// Game start-up, the replay loop and the choice of words.
#include "game/jogo.h"

#include "plataforma/diario.h"
#include "plataforma/texto1252.h"

namespace jogo {

Jogo::Jogo(console::Console& console, const frontend::Configuracao& configuracao, frontend::Fala& fala)
    : console_(console), configuracao_(configuracao), fala_(fala) {}

void Jogo::GameStartup() {
  MessageDirectory = configuracao_.Caminho("MIRTALAN", "DIRMIRTALAN");
  if (!MessageDirectory.empty() && MessageDirectory.back() != '\\' && MessageDirectory.back() != '/')
    MessageDirectory += '/';
  WordListPath = configuracao_.Caminho("MIRTALAN", "ARQPALAVRAS");
  if (WordListPath.empty()) WordListPath = MessageDirectory + "mirtalan.pal";
  acentos_ = frontend::FlagLigada(configuracao_.GetConfigValue("MIRTALAN", "ACENTOS"));
  fala_.SpeechStart(0, MessageDirectory);
  console_.ClearWindow();
  console_.SetConsoleTitle("Mirtalan");
  // The splash picture, centred on the window while the title is said; a
  // missing one is no error.
  console_.LoadPicture(MessageDirectory + "mirtalan.bmp");
  console_.ShowPicture(console_.LarguraJanela() / 2 - console_.LarguraFigura() / 2,
                       console_.AlturaJanela() / 2 - console_.AlturaFigura() / 2);
  SayMessage("JGINIC");
  console_.PauseMs(2000);
  console_.HidePicture();
  console_.WriteLine();
  UsedFlags.fill(false);
  gerador_.seed(uint32_t(console_.plataforma().relogio().HoraDoDiaMs()));
  LoadWordList();
}

void Jogo::GameMain() {
  GameStartup();
  RoundCounter = 0;
  uint8_t k;
  do {
    console_.SetTextWindow(1, 1, 49, 25);
    console_.ClearWindow();
    console_.WriteLine("JOGO DA MIRTALAN");
    if (++RoundCounter == WordCount) {
      RoundCounter = 1;
      UsedFlags.fill(false);
    }
    PlayRound(WordList[ChooseWord()]);
    console_.WriteLine();
    SayMessage("JGDENOVO");
    DescartarTeclas();
    k = console_.NextKey();
    fala_.SpeakChar(plataforma::MaiusculaAscii(k));
    if (k > 20) {
      console_.WriteChar(k);
      console_.WriteLine();
    }
  } while (plataforma::MaiusculaAscii(k) != 'N');
  SayMessage("JGTCHAU");
  fala_.SpeechFinish();
  console_.SetTextWindow(1, 1, 80, 25);
  console_.ClearWindow();
  console_.CloseConsole();
}

int Jogo::RandomIndex(int n) { return int(gerador_() & 1023) % n; }

// An empty entry (a blank line of the list) is never a round's word: a
// round with it would be won before the first question.
int Jogo::ChooseWord() {
  // A list of one word has every word flagged from its second round on:
  // start the cycle again instead of searching for ever.
  bool algumLivre = false;
  for (int i = 0; i < WordCount; ++i) algumLivre |= !UsedFlags[i] && !WordList[i].empty();
  if (!algumLivre) UsedFlags.fill(false);
  int i;
  do i = RandomIndex(WordCount);
  while (UsedFlags[i] || WordList[i].empty());
  UsedFlags[i] = true;
  plataforma::diario::Registrar("palavra",
                                std::to_string(i) + " " + plataforma::Texto1252ParaUtf8(WordList[i]));
  return i;
}

void Jogo::DescartarTeclas() {
  while (console_.KeyWaiting()) console_.NextKey();
}

// Sleeping between tests: every sound that ends or key that arrives posts a message.
void Jogo::EsperarFala() {
  while (fala_.IsSpeaking()) console_.WaitMessage();
}

}  // namespace jogo
