// The link's word list (palavras=, one word a comma): the words the game
// plays, and the lists it refuses with the message the native game gives for
// the same lines of a file, line number included.
'use strict';
const assert = require('node:assert');
const {test} = require('node:test');
const {usarNavegador, Jogo} = require('./comum');

usarNavegador();

function lista(palavra, n) { return new Array(n).fill(palavra).join(','); }

// Starts a game on `consulta` and skips its recordings.
async function jogar(t, consulta) {
  const jogo = await Jogo.abrir(t, consulta);
  await jogo.comecarSemAbertura();
  return jogo;
}

// Lists the game stops on: the message, the line number spoken digit by
// digit where there is one, the program cancelled, and the page's offer of
// another game.
const RECUSADAS = [
  {caso: 'a digit on line 12', consulta: 'palavras=' + lista('CASA', 11) + ',CASA1', mensagem: 'JGERRPAL',
   digitos: ['SpeakChar 49', 'SpeakChar 50'], linha: 'Em MIRTALAN.PAL, um erro na linha 12'},
  {caso: 'a hyphen', consulta: 'palavras=guarda-chuva', mensagem: 'JGERRPAL', digitos: ['SpeakChar 49'],
   linha: 'Em MIRTALAN.PAL, um erro na linha 1'},
  // Spaces around a comma are the link's; inside a word they are the word's.
  {caso: 'a space inside a word', consulta: 'palavras=SOL ,  LUA,GUARDA CHUVA', mensagem: 'JGERRPAL',
   digitos: ['SpeakChar 51'], linha: 'Em MIRTALAN.PAL, um erro na linha 3'},
  {caso: 'accents turned off by the link', consulta: 'acentos=N&palavras=LUA,ma%C3%A7%C3%A3', mensagem: 'JGERRPAL',
   digitos: ['SpeakChar 50'], linha: 'Em MIRTALAN.PAL, um erro na linha 2'},
  {caso: 'no words', consulta: 'palavras=', mensagem: 'JGSEMPAL', digitos: [],
   linha: 'Nao ha palavras em MIRTALAN.PAL'},
  {caso: 'more than 500 words', consulta: 'palavras=' + lista('SOL', 501), mensagem: 'JGMAXPAL', digitos: [],
   linha: 'Nao posso processar tantas palavras.'},
];

for (const c of RECUSADAS) {
  test('a list the game refuses: ' + c.caso, async (t) => {
    const jogo = await jogar(t, c.consulta);
    await jogo.esperar(/ saida 0$/);
    const pedidos = await jogo.pedidos();
    const mensagem = pedidos.indexOf('PlayNamedSound ' + c.mensagem);
    assert.ok(mensagem > 0, pedidos.join('\n'));
    assert.deepStrictEqual(pedidos.slice(mensagem + 1),
                           [...c.digitos, 'PlayNamedSound JGPRGCAN', 'saida 0']);
    assert.ok(!pedidos.some((e) => /^palavra /.test(e)), 'uma rodada começou');
    assert.strictEqual(await jogo.texto(3), c.linha);
    assert.strictEqual(await jogo.texto(4), 'O programa foi cancelado.');
    await jogo.pagina.waitForFunction(() => !document.getElementById('jogar').hidden);
    assert.match(await jogo.estado(), /^O jogo terminou\./);
  });
}

// Lists the game plays: how many lines it read, and the word of the round
// as the log gives it (UTF-8).
const ACEITAS = [
  {caso: '500 words', consulta: 'palavras=' + lista('SOL', 500), palavras: 500, palavra: /^palavra \d+ SOL$/},
  {caso: 'spaces around the commas', consulta: 'palavras=%20LUA%20,%20LUA%20', palavras: 2,
   palavra: /^palavra [01] LUA$/},
  {caso: 'a word of 45 letters, cut to 40', consulta: 'palavras=' + 'a'.repeat(45), palavras: 1,
   palavra: new RegExp('^palavra 0 ' + 'A'.repeat(40) + '$')},
  {caso: 'an accented word, upper-cased', consulta: 'palavras=ma%C3%A7%C3%A3', palavras: 1,
   palavra: /^palavra 0 MAÇÃ$/},
];

for (const c of ACEITAS) {
  test('a list the game plays: ' + c.caso, async (t) => {
    const jogo = await jogar(t, c.consulta);
    assert.strictEqual(await jogo.esperar(/ palavras \d+$/), 'palavras ' + c.palavras);
    assert.match(await jogo.esperar(/ palavra /), c.palavra);
    assert.ok(!(await jogo.eventos()).some((e) => /^PlayNamedSound JG(ERR|SEM|MAX)PAL$/.test(e)));
  });
}
