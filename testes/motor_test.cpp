// The phonetic engine's text stages on small fixtures: preprocessing,
// exceptions and stress, the rule matcher, prosody, the registry file and
// the glue's file lookup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "apoio.h"
#include "plataforma/arquivos.h"
#include "tradutor/engine/arquivo.h"
#include "tradutor/engine/minireg.h"
#include "tradutor/engine/tts.h"
#include "tradutor/engine/uttsTonica.h"
#include "tradutor/voices/motor/cola_motor.h"

namespace {

using engine::Lista;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Writes the content under dir and returns the full path, so each loader gets a real file;
// ProsodiaTest rewrites p.pro through it before every load and expects each load to see only the
// newest text.
std::string Escrever(const apoio::DiretorioTemporario& dir, const std::string& nome, const std::string& conteudo) {
  apoio::EscreverArquivo(dir / nome, conteudo);
  return (dir / nome).string();
}

// ------------------------------------------------------------ shared reading

TEST(LeituraTest, LinesEndAtLfOrCrLfAndAreCutToTheirLimit) {
  apoio::DiretorioTemporario dir;
  // Covers each line ending: "um\r\n" loses its CR LF, the lone CR in "dois\rtres" stays inside
  // the line, "\n\n" gives an empty line, and the 100 x's are cut to the limit of 10 passed below.
  std::string conteudo = "um\r\ndois\rtres\n\n" + std::string(100, 'x') + "\nfim";
  // Appended with the length constructor, since a plain literal would stop at the NUL; the last
  // line has no LF and must still arrive whole, NUL included, as "fim\0z".
  conteudo += std::string("\0z", 2);
  std::vector<std::string> lidas;
  // The callback returns true to keep reading, and LerLinhas answers true once the file was read
  // through.
  ASSERT_TRUE(engine::LerLinhas(Escrever(dir, "f", conteudo), 10, [&](std::string_view l) {
    lidas.emplace_back(l);
    return true;
  }));
  EXPECT_THAT(lidas, ElementsAre("um", "dois\rtres", "", std::string(10, 'x'), std::string("fim\0z", 5)));
  // A missing file is reported by a false result.
  EXPECT_FALSE(engine::LerLinhas((dir / "nada").string(), 10, [](std::string_view) { return true; }));
}

TEST(LeituraTest, CaseOfWindows1252LettersWithAccents) {
  // Upper-casing reaches past ASCII: accented lower-case bytes map to their upper-case partners,
  // some of them to bytes below 0xA0, while 0xF7, 0xB5 and 0xDF, left alone in the expected text,
  // show that bytes without a partner stay.
  EXPECT_EQ(engine::Maiusculas("a\xE7\xE3o \xF7\xFF\x9A\xB5\xDF"), "A\xC7\xC3O \xF7\x9F\x8A\xB5\xDF");
  // 0xC9 goes to 0xE9, 0x20 higher as in ASCII, but 0xD7 in the same range stays, so the mapping
  // is not a blind offset.
  EXPECT_EQ(engine::Minuscula(0xC9), 0xE9);
  EXPECT_EQ(engine::Minuscula(0xD7), 0xD7);
  int v = 7;
  // A leading minus is accepted and the parsed value is written to v.
  EXPECT_TRUE(engine::LerInteiro("-12", v));
  EXPECT_EQ(v, -12);
  // Each of these is refused: empty text, trailing letters, a doubled sign, a value beyond int
  // range and a leading blank.
  for (const char* ruim : {"", "1x", "+-1", "99999999999", " 1"}) EXPECT_FALSE(engine::LerInteiro(ruim, v)) << ruim;
}

// ------------------------------------------------------------ preprocessing

class PreprocTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every fixture starts from a table with a comment line, a key and expansion padded with
    // blanks and ended by CR LF, and a dotted key with an empty expansion; "Dr. Silva" below needs
    // the padding trimmed to give "doutor Silva".
    ASSERT_TRUE(p.LoadAbbreviations(Escrever(dir, "portug.abr", "; comentario\n  dr = doutor  \r\nsr.=\n")));
  }
  apoio::DiretorioTemporario dir;
  engine::UttsPreproc p;
};

// Outputs are compared byte for byte, so trailing and doubled blanks in the expected text are part
// of each case.
TEST_F(PreprocTest, WritesNumbersSignsAndAbbreviationsAsWords) {
  const struct {
    const char* texto;
    const char* esperado;
  } casos[] = {
      {"123", "cento e vinte e tr\xEAs "},
      {"1021", "mil e vinte e um "},
      {"1120", "mil e cento e vinte "},
      {"100", "cem "},
      {"1.000", "mil  "},
      {"2.500.000", "dois milh\xF5" "es e quinhentos mil  "},
      {"1000000", "um milh\xE3o  "},
      {"1.5", "um ponto cinco "},
      {"3,14", "tr\xEAs v\xEDrgula quatorze "},
      {"007", "zero zero sete "},
      {"0", "z\xE9ro"},
      {"10\xBA", "d\xE9" "cimo "},
      {"21\xAA", "vig\xE9sima primeira "},
      {"70\xAA", "septuag\xE9sima "},
      {"1999\xBA", "mil\xE9simo nongent\xE9simo nonag\xE9simo nono "},
      {"2o. lugar", "segundo  lugar"},
      {"3as. vezes", "terceiras  vezes"},
      {"2O. lugar", "dois O. lugar"},
      {"2000\xBA", "dois mil  "},
      {"123-456", " um dois tr\xEAs tra\xE7o quatro cinco seis "},
      {"-5", "menos cinco "},
      {"a - b", "a , b\xEA"},
      {"Dr. Silva", "doutor Silva"},
      {"Sr. Silva", "\xE9sse\xE9rre. Silva"},
      {"SP", "\xE9ssep\xEA"},
      {"BR-116", "b\xEA\xE9rretra\xE7o" "cento e dezesseis "},
      {"50%", "cinq\xFC" "enta  porcento "},
      {"12/05", "doze  barra zero cinco "},
      {"x.y", "xis ponto \xEDpsilon"},
      {"fim...", "fim... "},
      {"\xE0", "A grave"},
      {"b", "b\xEA"},
      {"\xE9", "\xC9 agudo"},
      {"x\ny", "xis\xEDpsilon"},
      {"a\tb\rc", "ab\xEA s\xEA"},
      {"", ""},
      {"\x01", ""},
      {"oi\x01!", "oi  !"},
  };
  // Worked cases: "1.000" reads the dot as a thousands separator and gives "mil", while "1.5" is
  // read as two numbers joined by "ponto"; "007" keeps its leading zeros as words, and the control
  // byte 0x01 is dropped, turning "oi\x01!" into "oi  !".
  for (const auto& c : casos) EXPECT_EQ(p.PreprocessText(c.texto), c.esperado) << c.texto;
}

// The sixteen digits split as fifteen plus one: the first fifteen reach the trillions and the last
// digit comes out alone as "seis".
TEST_F(PreprocTest, LongDigitRunsStopAtFifteenDigits) {
  // The sixteenth digit starts a number of its own rather than push the
  // first one out of the fifteen the words cover.
  EXPECT_EQ(p.PreprocessText("1234567890123456"),
            "cento e vinte e tr\xEAs trilh\xF5" "es quatrocentos e cinq\xFC" "enta e seis bilh\xF5"
            "es setecentos e oitenta e nove milh\xF5" "es doze mil e trezentos e quarenta e cinco seis ");
}

TEST_F(PreprocTest, AbbreviationTableRules) {
  // Lookup ignores case: "dR" finds the "dr" entry loaded in SetUp, its blanks gone.
  EXPECT_EQ(p.FindAbbreviation("dR"), "doutor");
  // The first entry decides, even with an empty expansion; a line without
  // "=" has an empty key, which nothing matches.
  ASSERT_TRUE(p.LoadAbbreviations(Escrever(dir, "b.abr", "SR=\nSR=senhor\nsem igual\n=vazio\n")));
  // The first of the two SR lines wins, so the answer is its empty expansion rather than the
  // second line's text.
  EXPECT_EQ(p.FindAbbreviation("Sr"), "");
  EXPECT_EQ(p.FindAbbreviation(""), "");
  // All four lines count, the duplicate and both lines with empty keys included, and the dr entry
  // from SetUp is no longer counted: loading replaces the table.
  EXPECT_EQ(p.Quantas(), 4u);
  EXPECT_FALSE(p.LoadAbbreviations((dir / "falta.abr").string()));
  // A failed load leaves an empty table, not the four entries that were there before it.
  EXPECT_EQ(p.Quantas(), 0u);
}

TEST_F(PreprocTest, AbbreviationLoaderIsBounded) {
  std::string muitas;
  // 2100 distinct keys, K0 to K2099, then one key whose expansion is 5000 characters long.
  for (int i = 0; i < 2100; ++i) muitas += "K" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
  muitas += "A=" + std::string(5000, 'e') + "\n";
  ASSERT_TRUE(p.LoadAbbreviations(Escrever(dir, "m.abr", muitas)));
  // Only the first 2000 entries are kept, K0 to K1999, so K1999 is found and K2000 is not; the
  // long line after them is dropped too.
  EXPECT_EQ(p.Quantas(), 2000u);
  EXPECT_EQ(p.FindAbbreviation("K1999"), "v1999");
  EXPECT_EQ(p.FindAbbreviation("K2000"), "");
  ASSERT_TRUE(p.LoadAbbreviations(Escrever(dir, "l.abr", "A=" + std::string(5000, 'e'))));
  // Loaded on its own the long line is kept, but its expansion is cut to 999 characters.
  EXPECT_EQ(p.FindAbbreviation("a"), std::string(999, 'e'));
}

// ------------------------------------------------------------ stress and exceptions

TEST(TonicaTest, StressFromAccentsAndEndings) {
  const struct {
    const char* palavra;
    int posicao;
  } casos[] = {{"casa", 2},  {"papel", 4}, {"caf\xE9", 4}, {"quase", 3}, {"jovens", 4}, {"falam", 2},
               {"ruim", 3},  {"pai", 2},   {"saiu", 3},    {"agua", 1},  {"CASA", 2},   {"P\xC3O", 2},
               {"l\xE2mpada", 2}, {"guerra", 3}, {"queijo", 3}, {"b", 0}, {"", 0}, {"tatu", 4},
               {"frio", 3},  {"seguem", 2}, {"lingui\xE7" "a", 6}};
  // Positions count letters from 1 and 0 means no stressed vowel: in "casa" the first a is letter
  // 2, in "papel" the e is letter 4, and "b" and "" give 0.
  for (const auto& c : casos) EXPECT_EQ(engine::FindStressedVowel(c.palavra), c.posicao) << c.palavra;
}

TEST(ExcessoesTest, LookupStripsFinalSAndM) {
  apoio::DiretorioTemporario dir;
  engine::UttsExcessoes e;
  // The file has a "|" comment after a value, blanks around "=", a line with no "=", an empty line
  // and the key zz twice.
  ASSERT_TRUE(e.LoadExceptions(Escrever(dir, "x.exc", "casa=c\xE1sa|comentario\r\nabc = xyz\nsemigual\n\nzz=1\nzz=2\n")));
  // Five entries: every line but the empty one, both zz lines included.
  EXPECT_EQ(e.Quantas(), 5u);
  const struct {
    const char* palavra;
    const char* resultado;
  } casos[] = {{"CASAS", "C\xC1SAS"}, {"CASASM", "C\xC1SASM"}, {"SM", "SM"}, {"CASA", "C\xC1SA"},
               {"ABC", "ABC"},        {"ABC ", " XYZ"},          {"SEMIGUAL", "SEMIGUAL"}, {"SEMIGUAL|", ""},
               {"", ""}};
  for (const auto& c : casos) {
    std::string w = c.palavra;
    // The word is changed in place and upper-case; a final S and a final M are set aside before
    // the lookup and put back after, so "CASASM" gets CASA's replacement plus "SM", while a word
    // that is only "SM" stays.
    e.LookupException(w);
    // Blanks belong to the key: "ABC" finds nothing while "ABC " gives " XYZ", and the line
    // without "=" answers only "SEMIGUAL|", with empty text.
    EXPECT_EQ(w, c.resultado) << c.palavra;
  }
  std::string zz = "ZZ";
  e.LookupException(zz);
  // Both zz entries are kept, and the test accepts whichever of the two the lookup answers.
  EXPECT_TRUE(zz == "1" || zz == "2");
  EXPECT_FALSE(e.LoadExceptions((dir / "falta.exc").string()));
}

TEST(ExcessoesTest, LoaderKeepsItsBounds) {
  apoio::DiretorioTemporario dir;
  engine::UttsExcessoes e;
  std::string muitas;
  // The 15100 entries are written from P15099 down to P0, so P100 is the 15000th line, the last
  // one the table keeps.
  for (int i = 15100; i-- > 0;) muitas += "P" + std::to_string(i) + "=R" + std::to_string(i) + "\n";
  ASSERT_TRUE(e.LoadExceptions(Escrever(dir, "m.exc", muitas)));
  // The capacity is 15000; the 100 lines after it, P99 to P0, are dropped.
  EXPECT_EQ(e.Quantas(), 15000u);
  std::string w = "P100";
  e.LookupException(w);
  EXPECT_EQ(w, "R100");
  // Only the first 255 characters of a line count.
  ASSERT_TRUE(e.LoadExceptions(Escrever(dir, "l.exc", "LONGA=" + std::string(300, 'B') + "\n")));
  w = "LONGA";
  e.LookupException(w);
  // The 255 characters include the six of "LONGA=", which leaves 249 B's of the value.
  EXPECT_EQ(w, std::string(255 - 6, 'B'));
}

// ------------------------------------------------------------ rules and transcription

TEST(RegrasTest, RuleLinesSplitIntoTheirFields) {
  const struct {
    const char* linha;
    const char* left;
    const char* match;
    const char* right;
    const char* output;
  } casos[] = {
      {"#(CH)A=x|comentario", "#", "CH", "A", "x"},
      {"ABCDEFG(HIJKLMN)OPQRSTU=" "abcdefghijklmnopqrstuvwxyz", "ABCDE", "HIJKL", "OPQRS", "abcdefghijklmnopqrst"},
      {"sem parenteses", "sem p", "", "", ""},
      {"(A", "", "A", "", ""},
      {"(A)B C", "", "A", "B C", ""},
      {" ( A )=a b", " ", " A ", "", "a b"},
  };
  for (const auto& c : casos) {
    // ParseRuleLine splits "left(match)right=output", cutting contexts and match to five
    // characters and the output to twenty, as the long case shows; "|" starts a comment and blanks
    // stay as written.
    engine::TRegra r = engine::UttsInic::ParseRuleLine(c.linha);
    EXPECT_EQ(r.left.Ver(), c.left) << c.linha;
    EXPECT_EQ(r.match.Ver(), c.match) << c.linha;
    // Without parentheses the first five characters land in left; a "(" with no ")" gives the rest
    // of the line to match.
    EXPECT_EQ(r.right.Ver(), c.right) << c.linha;
    EXPECT_EQ(r.output.Ver(), c.output) << c.linha;
  }
}

// A tiny rule set in which each context symbol has a key letter of its
// own: the letter reads as "<letter>-<symbol>" when the context fits and as
// the plain letter otherwise.
constexpr const char* kRegras =
    "; left contexts\n"
    "%(K)=k-borda\n"
    "#(V)=v-vogal\n"
    "](F)=f-post\n"
    "|(N)=n-nrs\n"
    "B_(D)=d-bv\n"
    "+(G)=g-lit\n"
    "; right contexts\n"
    "(I)%=i-fim\n"
    "(T)+=t-ant\n"
    "(M)&=m-lmnrz\n"
    "(Z)*B=z-consb\n"
    "(Z)*=z-cons\n"
    "(Q)[=q-colch\n"
    "(X)\\A=x-sa\n"
    "(L)]=l-lit\n"
    "; plain letters\n"
    "(CH)=x\n"
    "(C)=k\n"
    "(A)=a\n"
    "(E)=e\n"
    "(\xCA)=\xA8" "e\n"
    "(I)=i\n"
    "(O)=o\n"
    "(U)=u\n"
    "(B)=b\n"
    "(D)=d\n"
    "(F)=f\n"
    "(G)=g\n"
    "(H)=\n"
    "s(J)=j-min\n"
    "(J)s=j-min\n"
    "T(J)=j-t\n"
    "(J)=j\n"
    "(K)=k\n"
    "(L)=l\n"
    "(M)=m\n"
    "(N)=n\n"
    "(P)=p\n"
    "(Q)=q\n"
    "(R)%=r2\n"
    "(R)=r\n"
    "(S)%=s2\n"
    "(S)=s\n"
    "(T)=t\n"
    "(V)=v\n"
    "(X)=x\n"
    "(Z)=z\n"
    "(W)=t&x\n"
    "(Y)=abcdefghijklmn\n"
    "(+)=\n"
    "(])=\n"
    "(-)=hifen\n"
    "\n"
    "(\x01)=nunca\n";

class TranscricaoTest : public testing::Test {
 protected:
  void SetUp() override {
    // The exception file maps AXA to itself, so transcription runs with a nonempty exception table
    // whose entry changes no word.
    ASSERT_TRUE(portug.LoadDictionaries(Escrever(dir, "r.nrl", kRegras), Escrever(dir, "r.exc", "AXA=AXA\n")));
  }
  // The phonemes written for one word, stress marks included.
  std::vector<std::string> Palavra(const std::string& w, int tonica = 0) {
    Lista l;
    // tonica is the stressed letter's position counted from 1, and 0 leaves the word without a
    // stress mark.
    portug.TranscribeWord(w, tonica, l);
    return l;
  }
  apoio::DiretorioTemporario dir;
  engine::UttsInic regras;
  engine::UttsExcessoes excecoes;
  // Built over regras and excecoes, which are declared above it and so are constructed before it.
  engine::UttsPortug portug{regras, excecoes};
};

TEST_F(TranscricaoTest, EveryContextSymbolTestsWhatItShould) {
  const struct {
    const char* palavra;
    const char* leitura;  // what the key letter became
  } casos[] = {
      {"KA", "k-borda"},  {"AK", "k"},         // % : the edge before the word
      {"AV", "v-vogal"},  {"BV", "v"},         // # : a vowel
      {"OF", "f-post"},   {"EF", "f"},         // ] : a back vowel
      {"SN", "n-nrs"},    {"AN", "n"},         // | : N R S
      {"BAD", "d-bv"},    {"BD", "d"},         // _ : a vowel is passed over ...
      {"D", "d"},                              // ... the edge is not, and B is still needed
      {"+G", "g-lit"},    {"EG", "g"},         // + on the left is a letter
      {"AI", "i-fim"},    {"IA", "i"},         // % : the edge after the word
      {"TE", "t-ant"},    {"TA", "t"},         // + : a front vowel
      {"ML", "m-lmnrz"},  {"MB", "m"},         // & : L M N R Z
      {"ZB", "z-consb"},                       // * keeps the cursor: B is tested at the same place
      {"ZP", "z-cons"},   {"ZH", "z-cons"},    {"ZL", "z"},   {"Z", "z"},  // * : a consonant but L and R
      {"Q", "q-colch"},   {"QB", "q-colch"},   {"QH", "q"},   {"QA", "q"},  // [ : the end or a consonant but H
      {"XSA", "x-sa"},    {"XA", "x-sa"},      {"XBA", "x"},  // \ : passes over one S
      {"L]", "l-lit"},    {"LO", "l"},         // ] on the right is a letter
      // A literal is compared with the word's letter upper-cased, as written:
      // a lower-case one never matches.
      {"SJ", "j"},        {"JS", "j"},         {"TJ", "j-t"}, {"tJ", "j-t"},
  };
  // Contains only checks that the key letter's reading appears somewhere in the word's list, so
  // the other letters' phonemes and the end marker do not matter.
  for (const auto& c : casos) EXPECT_THAT(Palavra(c.palavra), testing::Contains(c.leitura)) << c.palavra;
}

TEST_F(TranscricaoTest, OutputsStressAndSilentLetters) {
  // "&" splits an output into phonemes; only 11 characters of an output count.
  EXPECT_THAT(Palavra("WA"), ElementsAre("t", "x", "a", ""));
  // Y's output has fourteen characters; only its first eleven, "abcdefghijk", are written.
  EXPECT_THAT(Palavra("Y"), ElementsAre("abcdefghijk", ""));
  // The stressed letter at 3: the mark goes before the first phoneme written
  // for it; a silent letter passes the mark on.
  EXPECT_THAT(Palavra("CHA", 3), ElementsAre("x", ">a", ""));
  // Letter 3 of "CHHA" is the second H, which writes nothing, so the mark moves on to the A.
  EXPECT_THAT(Palavra("CHHA", 3), ElementsAre("x", ">a", ""));
  // With the stress on letter 1 the mark goes on "t", the first phoneme W writes, and not on "x".
  EXPECT_THAT(Palavra("WAW", 1), ElementsAre(">t", "x", "a", "t", "x", ""));
  EXPECT_THAT(Palavra("BA", 0), ElementsAre("b", "a", ""));
  // Letters with no rule (and the code below 32) are skipped.
  EXPECT_THAT(Palavra(std::string("B\x01" "B")), ElementsAre("b", "b", ""));
}

TEST_F(TranscricaoTest, PhrasesGetHeadersPausesAndLiaison) {
  // Each entry is "pattern|word"; the three digits go into the ";pattern|word" header written
  // before the word's phonemes, and an empty word stands for a phrase boundary.
  const Lista padroes = {"000|", "565|Bus", "555|amar", "000|,", "565|Pos", "542|-", "111|car", "222|Hoje", "333|por",
                         "444|..."};
  // After the last token the phrase gets a closing "__", as the end of this list shows.
  EXPECT_THAT(portug.TranscribePhrase(padroes),
              ElementsAre(";000|", "__", "",                     // the empty token of a boundary
                          ";565|Bus", "b", ">u", "z", "",         // s2 before a vowel becomes z
                          ";555|amar", "a", "m", ">a", "r2", "",  //
                          ";000|,", "_,",                         // a pause, with no word end after it
                          ";565|Pos", "p", ">o", "s2", "",        // "hifen" does not begin with a vowel
                          ";542|-", "hifen", "",                  // "-" is read by its rule
                          ";111|car", "k", ">a", "r2", "",        // the next word's first line is ">o"
                          ";222|Hoje", ">o", "j", "e", "",        //
                          ";333|por", "p", "o", "r2", "",         // an unstressed word: no mark
                          ";444|...", "_.", "__"));
}

TEST_F(TranscricaoTest, LiaisonLooksPastTheDiaeresisMarkButNotTheStress) {
  // The next word begins with a stressed ">a", and the stress mark blocks the liaison: s2 stays.
  EXPECT_THAT(portug.TranscribePhrase({"555|bus", "555|aba"}),
              ElementsAre(";555|bus", "b", ">u", "s2", "", ";555|aba", ">a", "b", "a", "", "__"));
  // "ah" is unstressed here, so its first phoneme is a plain "a" and s2 turns into z.
  EXPECT_THAT(portug.TranscribePhrase({"555|bus", "555|ah"}),
              ElementsAre(";555|bus", "b", ">u", "z", "", ";555|ah", "a", "", "__"));
  // The next word's first phoneme begins with the 0xA8 mark; liaison looks past it to the vowel,
  // so r2 turns into r.
  EXPECT_THAT(portug.TranscribePhrase({"555|mar", "555|\xEAh"}),
              ElementsAre(";555|mar", "m", ">a", "r", "", ";555|\xEAh", "\xA8" "e", "", "__"));
}

TEST_F(TranscricaoTest, UnstressedWordsAndExceptions) {
  // These short words count as unstressed, checked in upper case.
  for (const char* w : {"A", "PO", "POR", "DAS", "DOS", "COM", "N\xC3O", "SIM"})
    EXPECT_TRUE(engine::UttsPortug::IsUnstressedWord(w)) << w;
  EXPECT_FALSE(engine::UttsPortug::IsUnstressedWord("PORTA"));
  // Either dictionary missing makes LoadDictionaries fail: first the rules file, then the
  // exceptions file.
  EXPECT_FALSE(portug.LoadDictionaries((dir / "falta.nrl").string(), (dir / "r.exc").string()));
  EXPECT_FALSE(portug.LoadDictionaries((dir / "r.nrl").string(), (dir / "falta.exc").string()));
}

// ------------------------------------------------------------ prosody

// The sections out of order, one header with blanks around it, and a line
// beginning with "[" that ends the section before it.
constexpr const char* kProsodia =
    "fora das secoes\n"
    "[PROS\xD3" "DIA]\n"
    "hertz=120\n"
    "TABHERTZ=60,70,80,90,100,110,120,130,140,150\n"
    "xx||=?73\n"
    "|..|=000\n"
    "||=494\n"
    "[DURA\xC7\xC3O]  \n"
    "a=80\n"
    "* comentario\n"
    "   \n"
    "lh = 70\n"
    "_,=200\n"
    "__=40\n"
    "[outra]\n"
    "ignorada\n"
    "  [CHAVES]\n"
    "; palavras\n"
    "  n\xE3o = ng\n"
    "de=PREP\n"
    "zebra=\n";

class ProsodiaTest : public testing::Test {
 protected:
  bool Carregar(const std::string& conteudo) {
    // Clears the warnings first, so each case sees only what its own load reported.
    avisos.clear();
    return p.LoadProsody(Escrever(dir, "p.pro", conteudo));
  }
  void SetUp() override {
    // Collects every warning the loader reports, for the tests to compare.
    p.aviso = [this](std::string_view t) { avisos.emplace_back(t); };
    ASSERT_TRUE(Carregar(kProsodia));
    // The list mixes a blank and a hyphen as separators and both cases of names; the "!x y" line
    // is not taken, as TemDifone("x","y") shows.
    ASSERT_TRUE(p.LoadDiphoneList(Escrever(dir, "p.dfn", "; comentario\n_ a\na _\na a\na-lh\nLH A\n_-_\n!x y\n")));
  }
  apoio::DiretorioTemporario dir;
  engine::UttsProsodia p;
  std::vector<std::string> avisos;
};

TEST_F(ProsodiaTest, ReadsTheThreeSectionsInAnyOrder) {
  EXPECT_TRUE(avisos.empty());
  // The line before the first section and the [outra] section with its line are passed over
  // without any warning.
  EXPECT_EQ(p.Hertz(), 120);
  EXPECT_EQ(p.TabHertz()[9], 150);
  EXPECT_EQ(p.PhonemeDuration("a"), 80);
  EXPECT_EQ(p.PhonemeDuration("lh"), 70);
  // Names are case-sensitive, so "A" is not "a", and an unknown phoneme gets the default 100.
  EXPECT_EQ(p.PhonemeDuration("A"), 100);
  EXPECT_EQ(p.PhonemeDuration("x"), 100);
  // Keys are looked up by the upper-case word, blanks around the entry are trimmed, and the class
  // is upper-cased and cut to two letters, as "PREP" giving "PR" shows.
  EXPECT_EQ(p.LookupKey("N\xC3O"), "NG");
  EXPECT_EQ(p.LookupKey("DE"), "PR");
  EXPECT_EQ(p.LookupKey("CASA"), "");
  EXPECT_TRUE(p.TemDifone("lh", "a"));
  // Pairs match case-insensitively, whichever separator the line used: "A","LH" comes from "a-lh"
  // and "lh","a" from "LH A".
  EXPECT_TRUE(p.TemDifone("A", "LH"));
  EXPECT_FALSE(p.TemDifone("x", "y"));
}

TEST_F(ProsodiaTest, EveryProblemOfTheFileIsShown) {
  const std::string pros = "[PROS\xD3" "DIA]\n||=555\n";
  const std::string chaves = "[CHAVES]\nx=XX\n";
  const std::string dur = "[DURA\xC7\xC3O]\na=80\n";
  const std::string pre = "Configura\xE7\xE3o da pros\xF3" "dia: ";
  const struct {
    std::string arquivo;
    bool resultado;
    std::vector<std::string> avisos;
  } casos[] = {
      {chaves + pros, false, {"Dura\xE7\xE3o dos difones errada ou ausente"}},
      {dur + pros, false, {"Pros\xF3" "dia: palavras chaves ausentes"}},
      {dur + chaves, false, {"Pros\xF3" "dia: especifica\xE7\xF5" "es ausentes"}},
      {"[DURA\xC7\xC3O]\nsem igual\n" + chaves + pros, false, {pre + "fonema errado: sem igual"}},
      {"[DURA\xC7\xC3O]\n e = 8x \na=80\n" + chaves + pros, true, {pre + "fonema errado:  e = 8x "}},
      {dur + "[CHAVES]\n sem igual\n" + pros, false, {pre + "chave errada:  sem igual"}},
      {dur + chaves + "[PROS\xD3" "DIA]\nxx|yy\n", false, {pre + "chave errada: xx|yy"}},
      {dur + chaves + "[PROS\xD3" "DIA]\nHERTZ=150\nHERTZ=alto\nTABHERTZ=1,2\n||=555\n", true,
       {pre + "chave errada: HERTZ=alto", pre + "chave errada: TABHERTZ=1,2"}},
  };
  for (const auto& c : casos) {
    // A missing section fails the load with a single warning; a bad line is warned about with its
    // text as read, blanks kept, and some bad lines still let the load succeed.
    EXPECT_EQ(Carregar(c.arquivo), c.resultado) << c.arquivo;
    EXPECT_EQ(avisos, c.avisos) << c.arquivo;
  }
  // A bad number keeps the value already in force.
  EXPECT_EQ(p.Hertz(), 150);
  // The two-value TABHERTZ was refused, so the table is still the one SetUp loaded, starting at
  // 60.
  EXPECT_EQ(p.TabHertz()[0], 60);
  EXPECT_FALSE(p.LoadProsody((dir / "falta.pro").string()));
  // A missing prosody file is also reported through the warning callback, not only by the false
  // result.
  EXPECT_EQ(avisos.back(), "Configura\xE7\xE3o da pros\xF3" "dia n\xE3o foi achada");
  EXPECT_FALSE(p.LoadDiphoneList((dir / "falta.dfn").string()));
}

TEST_F(ProsodiaTest, TablesKeepTheirCapacities) {
  std::string dur = "[DURA\xC7\xC3O]\n", chaves = "[CHAVES]\n", pros = "[PROS\xD3" "DIA]\n";
  // Two-letter names from an index: 0 is "AA" and 99 is "DV", 3 and 21 past A.
  const auto nome = [](int i) { return std::string{char('A' + i / 26), char('A' + i % 26)}; };
  for (int i = 0; i < 150; ++i) dur += nome(i) + "=" + std::to_string(1000 + i) + "\n";
  for (int i = 0; i < 1200; ++i) chaves += "w" + std::to_string(i) + "=C" + std::to_string(i % 10) + "\n";
  for (int i = 0; i < 300; ++i) pros += "ZZ||=111\n";
  pros += "||=222\n";
  ASSERT_TRUE(Carregar(dur + chaves + pros));
  // Durations hold 100 entries: index 99 keeps its 1099, index 100 falls back to the default 100.
  EXPECT_EQ(p.PhonemeDuration(nome(99)), 1099);
  EXPECT_EQ(p.PhonemeDuration(nome(100)), 100);
  // Keys hold 1000 entries: "w999" is the last kept, with class C9 since 999 % 10 is 9.
  EXPECT_EQ(p.LookupKey("W999"), "C9");
  EXPECT_EQ(p.LookupKey("W1000"), "");
  // The 301st rule is not kept, so nothing fits.
  EXPECT_THAT(p.AssignPatterns({"[--]", "[XX]a"}, true), ElementsAre("555|", "555|a"));
}

TEST_F(ProsodiaTest, TokensAndTheirClasses) {
  // Each token is a class in brackets followed by its text; "[--]" marks boundaries, "[..]" the
  // full stop, and a word without a key gets XX.
  EXPECT_THAT(p.TokenizePhrase("Sim. N\xE3o"), ElementsAre("[--]", "[XX]Sim", "[..].", "[--]", "[NG]N\xE3o"));
  EXPECT_THAT(p.TokenizePhrase("  de  zebra... ?-"),
              ElementsAre("[--]", "[PR]de", "[XX]zebra", "[.-].", "[--]", "[??]?", "[--]", "[--]-"));
  // Even empty text yields the opening boundary.
  EXPECT_THAT(p.TokenizePhrase(""), ElementsAre("[--]"));
}

TEST_F(ProsodiaTest, PatternsFromTheNeighboursClasses) {
  // The empty entry yields no pattern: six tokens in, five patterns out.
  const Lista fichas = {"[--]", "[XX]casa", "", "[XX]azul", "[..].", "[--]"};
  // After a word of class XX whose own pattern ends in 4, "?73" gives 473;
  // the full stop follows a word of class XX too.
  EXPECT_THAT(p.AssignPatterns(fichas, true), ElementsAre("494|", "494|casa", "473|azul", "373|.", "494|"));
  // With the flag false every token gets 555, whatever the rules say.
  EXPECT_THAT(p.AssignPatterns(fichas, false), ElementsAre("555|", "555|casa", "555|azul", "555|.", "555|"));
}

TEST_F(ProsodiaTest, PatternsOfAnyLengthAreTakenByTheirThreePositions) {
  // Only a rule without "=" is refused; a short pattern's missing digits
  // select no level, a long one is cut.
  ASSERT_TRUE(Carregar("[DURA\xC7\xC3O]\na=80\n[CHAVES]\n[PROS\xD3" "DIA]\nHERTZ=100\n"
                       "TABHERTZ=10,20,30,40,50,60,70,80,90,100\n|CC|=9\n|DD|=\n|EE|=?8765\n"));
  // The "?" rule and the short and empty patterns raise no warning.
  EXPECT_TRUE(avisos.empty());
  // Trace: "9" fills only the first position, giving "9  "; "|DD|=" gives three blanks; "?8765" is
  // cut to three positions and its "?" takes the previous pattern's last position, here a blank,
  // giving " 87".
  const Lista padroes = p.AssignPatterns({"[--]", "[CC]abab", "[DD]abab", "[CC]abab", "[EE]abab"}, true);
  EXPECT_THAT(padroes, ElementsAre("555|", "9  |abab", "   |abab", "9  |abab", " 87|abab"));
  engine::UttsInic regras;
  engine::UttsExcessoes excecoes;
  engine::UttsPortug portug{regras, excecoes};
  // Both rules write "a", so "abab" becomes four a's and only durations and targets show the
  // stress.
  ASSERT_TRUE(portug.LoadDictionaries(Escrever(dir, "r.nrl", "(A)=a\n(B)=a\n"), Escrever(dir, "r.exc", "")));
  // A target is Hertz times TabHertz of the digit over 100: with HERTZ=100 and the table 10 to
  // 100, digit 9 gives 100, 8 gives 90, 7 gives 80, and a blank position gives none; 80 times 1.45
  // gives the 116 from the stress on.
  EXPECT_THAT(p.BuildPhonemeLines(portug.TranscribePhrase(padroes), 1.0, 1.0),
              ElementsAre(";", "_ 100 50 60", "",                                  // 555
                          ";abab", "a 80 50 100", "a 80", "a 116", "a 116", "",    // 9, blank, blank
                          ";abab", "a 80", "a 80", "a 116", "a 116", "",           // no level at all
                          ";abab", "a 80 50 100", "a 80", "a 116", "a 116", "",
                          ";abab", "a 80", "a 80", "a 116 80 90", "a 116 50 80", "",  // "?" took the blank
                          "_ 100 50 80"));
}

TEST_F(ProsodiaTest, DurationsAndPitchTargets) {
  // "palavra" has eight letters, and the stress mark sits on ">lh".
  const Lista fonemas = {";494|", "__", "", ";494|palavra", "p", "a", ">lh", "a", "", ";494|,", "_,", ";494|x", "_ 30", "_",
                         "__"};
  // Worked numbers: pattern 494 with HERTZ=120 gives 100×1.2=120 for a digit 4 and 150×1.2=180 for
  // the 9 on the stressed phoneme; lh's 70 becomes 101 from the stress on, and p, absent from the
  // diphone list, gets a 50 pause on each side.
  EXPECT_THAT(p.BuildPhonemeLines(fonemas, 1.0, 1.0),
              ElementsAre(";", "_ 40 50 120", "",                                  // the boundary pause
                          ";palavra", "_ 50", "p 100 50 120", "_ 50", "a 80",     // 8 letters: no hurry
                          "lh 101 80 180", "a 116 50 120", "",                    // 145% from the stress on
                          ";,", "_ 200 50 120", ";x", "_ 30 50 120", "_ 100", "_ 40"));
  // The pitch factor scales the targets, the duration factor the lengths.
  EXPECT_THAT(p.BuildPhonemeLines({";494|a", ">a", ""}, 0.5, 1.5), ElementsAre(";a", "a 58 80 270", ""));
}

TEST_F(ProsodiaTest, PitchTargetsStayWithinTheSynthesizersRange) {
  // Levels 4 and 9 are 120 and 180 Hz; the synthesizer takes 40 to 1000 Hz.
  const struct {
    double fatorTom;
    const char *primeiro, *tonico, *ultimo;
  } casos[] = {{10.0, "1000", "1000", "1000"}, {5.0, "600", "900", "600"}, {0.3, "40", "54", "40"},
               {0.0, "40", "40", "40"},        {-2.0, "40", "40", "40"}};
  for (const auto& c : casos) {
    // At 5.0 the levels become 600 and 900; at 0.3 the 36 of level 4 rises to the floor of 40
    // while 54 passes; zero and negative factors land on the floor too.
    EXPECT_THAT(p.BuildPhonemeLines({";494|ab", "a", ">a", "a", ""}, 1.0, c.fatorTom),
                ElementsAre(";ab", std::string("a 80 50 ") + c.primeiro, std::string("a 116 80 ") + c.tonico,
                            std::string("a 116 50 ") + c.ultimo, ""))
        << c.fatorTom;
  }
}

TEST_F(ProsodiaTest, LongWordsHurryBeforeTheStress) {
  const auto linhas = [&](const std::string& palavra) {
    // Pattern 000 with HERTZ=120 gives level 0, 60×1.2=72, on every phoneme, so only durations
    // vary between the cases.
    return p.BuildPhonemeLines({";000|" + palavra, "a", ">a", "a", ""}, 1.0, 1.0);
  };
  // Thirteen letters shorten the a before the stress to 80×0.8=64; nine give 72, eight leave 80,
  // and the stressed and later a's keep 116.
  EXPECT_THAT(linhas("abcdefghijklm"), ElementsAre(";abcdefghijklm", "a 64 50 72", "a 116 80 72", "a 116 50 72", ""));
  EXPECT_THAT(linhas("abcdefghi"), ElementsAre(";abcdefghi", "a 72 50 72", "a 116 80 72", "a 116 50 72", ""));
  EXPECT_THAT(linhas("abcdefgh"), ElementsAre(";abcdefgh", "a 80 50 72", "a 116 80 72", "a 116 50 72", ""));
  // "¨" ends the lengthening; a bare mark sends nothing.
  EXPECT_THAT(p.BuildPhonemeLines({";000|ab", ">\xA8" "a", "\xA8lh", ">", "a", ""}, 1.0, 1.0),
              ElementsAre(";ab", "a 116 80 72", "lh 70", "a 116 80 72", ""));
}

TEST_F(ProsodiaTest, MissingDiphonesGetAPauseOrAGlide) {
  // This list replaces the one from SetUp, so a-lh and a-_ are now missing and "a y" offers the
  // glide.
  ASSERT_TRUE(p.LoadDiphoneList(Escrever(dir, "d.dfn", "_ a\na y\nr2 _\n_ _\n")));
  EXPECT_THAT(p.BuildPhonemeLines({";000|x", "a", "lh", "", ";000|y", "r2", "a", "", ";000|,", "_,", ";000|z", "_", "__"},
                                  1.0, 1.0),
              ElementsAre(";x", "a 80 50 72", "y 50", "lh 70", "",         // a glide when the voice has a-y
                          ";y", "_ 50", "r2 100 50 72", "_ 50", "a 80", "",  // a pause, and r2-_ after r2
                          ";,", "y 50", "_ 200 50 72",                       // a-_ is missing too
                          ";z", "_ 100 50 72", "_ 40"));                     // _-_ is there: the header adds nothing
}

// ------------------------------------------------------------ registry and glue

class RegistroTest : public testing::Test {
 protected:
  // Writes the registry export into the fixture's folder, the one the environment variable below
  // names.
  void Registro(const std::string& conteudo) { apoio::EscreverArquivo(dir / "TALVEN.REG", conteudo); }
  apoio::DiretorioTemporario dir;
  // Points the registry reader at dir, so each test reads only the export it wrote.
  apoio::Variavel sistema{"TALVEN_DIR", dir.caminho().string()};
};

TEST_F(RegistroTest, ReadsStringsAndDwordsFromTheExport) {
  // The export holds escaped backslashes and quotes, a default value "@", a dword, and the same
  // path under two different roots.
  Registro(
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\br4]\r\n"
      "@=\"c:\\\\quorim\\\\korumtts\\\\br4\"\r\n\"Nome\"=\"diz \\\"oi\\\"\"\r\n\"N\"=dword:0000000a\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vazio]\r\n@=\"\"\r\n\"Nome\"=\"depois\"\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Vazio]\r\n\"Nome\"=\"outra raiz\"\r\n");
  using engine::ChaveRaiz;
  std::string t = "antes";
  // A path ending in a backslash asks for the key's default value.
  EXPECT_TRUE(engine::RegReadString(ChaveRaiz::HKEY_LOCAL_MACHINE, "SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\", t));
  EXPECT_EQ(t, "c:\\quorim\\korumtts\\br4");
  // Key and value names match case-insensitively.
  EXPECT_TRUE(engine::RegReadString(ChaveRaiz::HKEY_LOCAL_MACHINE, "software\\tcts\\mbrola\\databases\\BR4\\nome", t));
  EXPECT_EQ(t, "diz \"oi\"");
  // The empty default value is found and read as an empty string, not as absent.
  EXPECT_TRUE(engine::RegReadString(ChaveRaiz::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vazio\\", t));
  EXPECT_EQ(t, "");
  // The answer comes from the LOCAL_MACHINE key; the CURRENT_USER key with the same path is not
  // mixed in.
  EXPECT_TRUE(engine::RegReadString(ChaveRaiz::HKEY_LOCAL_MACHINE, "SOFTWARE\\Vazio\\Nome", t));
  EXPECT_EQ(t, "depois");
  t = "fica";
  // Each fails: a dword read as a string, a missing key, a path without a backslash, a missing
  // value, and a parent key the export never declares.
  for (const char* falha : {"SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\N", "SOFTWARE\\Falta\\", "sem barra",
                            "SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\Outro", "SOFTWARE\\TCTS\\Mbrola\\databases\\"})
    EXPECT_FALSE(engine::RegReadString(ChaveRaiz::HKEY_LOCAL_MACHINE, falha, t)) << falha;
  // Failed reads leave t as it was.
  EXPECT_EQ(t, "fica");
  size_t tamanho = 0;
  std::vector<uint8_t> dados;
  ASSERT_TRUE(engine::RegReadValue(ChaveRaiz::HKEY_LOCAL_MACHINE, "SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\N",
                                   engine::REG_DWORD, tamanho, dados));
  // The dword 0x0a comes back as four bytes, low byte first.
  EXPECT_THAT(dados, ElementsAre(10, 0, 0, 0));
  // LastCharPos counts from 1, so the final backslash of the four-character text is at 4, and 0
  // means not found.
  EXPECT_EQ(engine::LastCharPos('\\', "a\\b\\"), 4u);
  EXPECT_EQ(engine::LastCharPos('\\', "ab"), 0u);
}

// A registered file named relatively lies beside TALVEN.REG, so that a
// copied data folder registers its own voice; what that folder lacks comes
// from the program's data.
TEST_F(RegistroTest, RelativePathsAreTakenFromTheFolderOfTheExport) {
  const std::string pasta = dir.caminho().string();
  struct {
    const char* registrado;
    bool existe;
    std::string esperado;
  } casos[] = {
      {"motor/mirvoz", true, pasta + "/motor/mirvoz"},
      {"motor\\mirvoz", true, pasta + "/motor/mirvoz"},
      {"motor/portug.exc", false, plataforma::DiretorioDeDados() + "/motor/portug.exc"},
      {"motor/nenhuma", false, pasta + "/motor/nenhuma"},
      {"/opt/vozes/br4", false, "/opt/vozes/br4"},
      {"d:\\\\vozes\\\\br4", false, "d:/vozes/br4"},
      {"", false, ""},
  };
  for (const auto& c : casos) {
    // The folder is cleared each round, so whether mirvoz exists is decided by the current case
    // alone.
    std::filesystem::remove_all(dir / "motor");
    if (c.existe) apoio::EscreverArquivo(dir / "motor" / "mirvoz", "voz");
    Registro("REGEDIT4\n[HKEY_LOCAL_MACHINE\\V]\n@=\"" + std::string(c.registrado) + "\"\n");
    std::string t;
    EXPECT_TRUE(engine::RegReadPath(engine::ChaveRaiz::HKEY_LOCAL_MACHINE, "V\\", t)) << c.registrado;
    // Backslashes become slashes and an escaped doubled backslash one slash; portug.exc, missing
    // beside the export, is taken from the program's data folder, while nenhuma, found in neither,
    // stays beside the export.
    EXPECT_EQ(t, c.esperado) << c.registrado;
  }
}

TEST_F(RegistroTest, MalformedExportsHoldNothingUnreadable) {
  // Flaws: an unclosed key header, an unterminated string, a dword under the broken header, text
  // after a closed string, a hex value, and a NUL and 0xFF byte at the end.
  Registro("[HKEY_LOCAL_MACHINE\\A\n@=\"sem fim\n\"X\"=dword:12\n[HKEY_LOCAL_MACHINE\\B]\n@=\"ok\" lixo\n\"Y\"=hex:01\n" +
           std::string("\0\xff", 2));
  std::string t;
  // None of the four paths may be read, whether its flaw lies in the key header or in the value
  // line.
  for (const char* caminho : {"A\\", "A\\X", "B\\", "B\\Y"})
    EXPECT_FALSE(engine::RegReadString(engine::ChaveRaiz::HKEY_LOCAL_MACHINE, caminho, t)) << caminho;
}

TEST_F(RegistroTest, GlueFindsTheEngineFiles) {
  std::map<std::string, std::string> ini;
  // Answers ini lookups from the map, keyed by section and key joined with "/", and empty when the
  // entry is absent.
  const auto ler = [&](std::string_view s, std::string_view k) {
    auto i = ini.find(std::string(s) + "/" + std::string(k));
    return i == ini.end() ? std::string() : i->second;
  };
  {
    // With an empty ini and no export the defaults hold: database br4 and the rules file under the
    // program's data folder.
    const voices::ConfigMotor cola = voices::LerConfigMotor(ler);
    EXPECT_EQ(cola.banco, "br4");
    EXPECT_EQ(cola.arquivos.regras, plataforma::DiretorioDeDados() + "/motor/portug.nrl");
  }
  Registro("[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"d:\\\\vozes\\\\br4\"\n");
  // The registered database path gives the folder: separators turned to slashes and the last
  // component dropped, trailing slash kept.
  EXPECT_EQ(voices::LerConfigMotor(ler).diretorio, "d:/vozes/");
  ini = {{"KORUMTTS/DIR", "d:\\voz"}, {"KORUMTTS/BASE", "outra"}, {"KORUMTTS/MBROLA_DB", "minha"}};
  // With the ini filled, its folder and base name decide all five engine files, backslash turned
  // to slash, and its database name replaces the default.
  const voices::ConfigMotor cola = voices::LerConfigMotor(ler);
  EXPECT_EQ(cola.banco, "minha");
  const engine::ArquivosDoMotor& a = cola.arquivos;
  EXPECT_THAT((std::vector<std::string>{a.regras, a.excecoes, a.abreviaturas, a.prosodia, a.difones}),
              ElementsAre("d:/voz/outra.nrl", "d:/voz/outra.exc", "d:/voz/outra.abr", "d:/voz/outra.pro",
                          "d:/voz/outra.dfn"));
  // Speed settings map to duration factors, 0 to 0.8, 3 to 0.6 and -3 to 1.0; pitch 11 gives 2.0
  // and 0 gives 1.0.
  EXPECT_DOUBLE_EQ(voices::ColaMotor::FatorDuracao(0), 0.8);
  EXPECT_DOUBLE_EQ(voices::ColaMotor::FatorDuracao(3), 0.6);
  EXPECT_DOUBLE_EQ(voices::ColaMotor::FatorDuracao(-3), 1.0);
  EXPECT_DOUBLE_EQ(voices::ColaMotor::FatorTom(11), 2.0);
  EXPECT_DOUBLE_EQ(voices::ColaMotor::FatorTom(0), 1.0);
}

// ------------------------------------------------------------ the whole pipeline

TEST(MotorTest, LoadsInOrderAndNamesWhatFailed) {
  apoio::DiretorioTemporario dir;
  // Rules and prosody come from the shared fixtures; exceptions, abbreviations and diphones are
  // empty files, which still load.
  engine::ArquivosDoMotor a{Escrever(dir, "p.nrl", kRegras), Escrever(dir, "p.exc", ""), Escrever(dir, "p.abr", ""),
                            Escrever(dir, "p.pro", kProsodia), Escrever(dir, "p.dfn", "")};
  std::vector<std::string> avisos;
  engine::Tts motor(nullptr, [&](std::string_view t) { avisos.emplace_back(t); });
  ASSERT_TRUE(motor.CarregarLinguagem(a));
  // Each stage's output is kept, so text, tokens, patterns, phonemes and final lines can be
  // checked one by one.
  engine::Etapas e = motor.PrepararFala("Cab 2", 1.0, 1.0);
  EXPECT_EQ(e.texto, "Cab dois ");
  EXPECT_THAT(e.fichas, ElementsAre("[--]", "[XX]Cab", "[XX]dois"));
  EXPECT_THAT(e.padroes, ElementsAre("494|", "494|Cab", "473|dois"));
  EXPECT_EQ(e.fonemas.front(), ";494|");
  // The closing "__" lasts 40 from the prosody file, and its target 108 is digit 3 of pattern 473:
  // 90×1.2.
  EXPECT_EQ(e.linhas.back(), "_ 40 50 108");
  const struct {
    // A pointer to member, so one loop can spoil each file of the set in turn.
    std::string engine::ArquivosDoMotor::*arquivo;
    const char* erro;
  } casos[] = {{&engine::ArquivosDoMotor::regras, "Erro na base de dados de portugu\xEAs"},
               {&engine::ArquivosDoMotor::excecoes, "Erro na base de dados de portugu\xEAs"},
               {&engine::ArquivosDoMotor::abreviaturas, "Erro no arquivo de abreviaturas"},
               {&engine::ArquivosDoMotor::prosodia, "Erro no arquivo de pros\xF3" "dia"},
               {&engine::ArquivosDoMotor::difones, "Erro no arquivo de pros\xF3" "dia"}};
  // A file that opens but cannot be read (reading /proc/self/mem from its
  // start fails) fails its step like a missing one.
  std::filesystem::create_symlink("/proc/self/mem", dir / "ilegivel");
  for (const auto& c : casos) {
    for (const char* nome : {"falta", "ilegivel"}) {
      engine::ArquivosDoMotor estragado = a;
      // Only the chosen file is replaced and the rest stay good, so the failure and its message
      // belong to that step.
      estragado.*c.arquivo = (dir / nome).string();
      EXPECT_FALSE(motor.CarregarLinguagem(estragado)) << c.erro << " " << nome;
      // The diphone list shares the prosody file's message.
      EXPECT_EQ(motor.TtsErrorText(), c.erro) << nome;
    }
  }
}

}  // namespace
