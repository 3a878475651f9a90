// The game's fixed messages, one row each: the code that also names the
// recording, the text printed in the console (plain ASCII), whether a line
// ends after it, and what the recording says (UTF-8, with the accents and
// punctuation the screen leaves out, and file names read aloud the way a
// player would say them). The recordings' generator and the tests read the
// same rows, so a message cannot be shown without being recorded.
#pragma once

#include <string_view>

namespace jogo {

struct Mensagem {
  std::string_view codigo;
  std::string_view tela;
  bool fimDeLinha;
  std::string_view falado;
};

inline constexpr Mensagem kMensagens[] = {
    {"JGINIC", "JOGO DA MIRTALAN", true, "Jogo da Mirtalan."},
    {"JGSEMTRD", "Erro no arquivo do tradutor de portugues", true, "Erro no arquivo do tradutor de português."},
    {"JGARNENC", "Nao achei o arquivo MIRTALAN.PAL", true, "Não achei o arquivo mirtalan ponto pal."},
    {"JGMAXPAL", "Nao posso processar tantas palavras.", true, "Não posso processar tantas palavras."},
    // The line number is spoken next; the comma keeps the voice up.
    {"JGERRPAL", "Em MIRTALAN.PAL, um erro na linha ", false, "Em mirtalan ponto pal, um erro na linha,"},
    {"JGPRGCAN", "O programa foi cancelado.", true, "O programa foi cancelado."},
    {"JGCABECA", "Desenhei a cabecinha...", true, "Desenhei a cabecinha."},
    {"JGPESCOC", "Desenhei o pescocinho...", true, "Desenhei o pescocinho."},
    {"JGTRONCO", "Desenhei o tronquinho...", true, "Desenhei o tronquinho."},
    {"JGBRADIR", "Desenhei o bracinho direito...", true, "Desenhei o bracinho direito."},
    {"JGBRAESQ", "Desenhei o bracinho esquerdo...", true, "Desenhei o bracinho esquerdo."},
    {"JGPERDIR", "Desenhei a perninha direita...", true, "Desenhei a perninha direita."},
    {"JGPERESQ", "Desenhei a perninha esquerda...", true, "Desenhei a perninha esquerda."},
    {"JGPARABE", "Parabens !  Era essa palavra mesmo.", true, "Parabéns! Era essa palavra mesmo."},
    {"JGERA", "A palavra era: ", false, "A palavra era:"},
    {"JGQUELET", "  -> Que letra ? ", false, "Que letra?"},
    {"JGREPETE", "Vou repetir o que voce falou:", true, "Vou repetir o que você falou:"},
    // Spoken "hem" so that it is one nasal syllable; "hein" comes out "e-in".
    {"JGDESIS", "Desistiu, ein, pamonha !", true, "Desistiu, hem, pamonha!"},
    {"JGSOALFA", "So' tecle letras, por favor.", true, "Só tecle letras, por favor."},
    {"JGLETREP", "Letra repetida, bestinha ?", true, "Letra repetida, bestinha?"},
    {"JGENFORC", "Foi enforcado, boboca.", true, "Foi enforcado, boboca."},
    {"JGDENOVO", "Quer jogar de novo (s/n) ? ", false, "Quer jogar de novo? Sim ou não?"},
    {"JGTCHAU", "Tchau nenem...", true, "Tchau, neném!"},
    // Word lists too short to play with.
    {"JGSEMPAL", "Nao ha palavras em MIRTALAN.PAL", true, "Não há palavras em mirtalan ponto pal."},
    {"JGUMAPAL", "So' ha uma palavra em MIRTALAN.PAL", true, "Só há uma palavra em mirtalan ponto pal."},
};

}  // namespace jogo
