// The endings of a round other than the win, in the browser: a give-up
// with Esc spells the word, the eighth miss hangs the figure, and Ctrl+Break
// ends the game at once.
'use strict';
const assert = require('node:assert');
const {test} = require('node:test');
const {usarNavegador, Jogo} = require('./comum');

usarNavegador();

test('Esc gives up: the word is spelled letter by letter, then said', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=SOL');
  await jogo.comecarSemAbertura();
  await jogo.pergunta();
  await jogo.teclar('Escape');
  const esc = jogo.lido;
  await jogo.esperar(/ SpeakChar 27$/);
  await jogo.adiantar();
  await jogo.esperar(/ tecla 13$/);
  assert.deepStrictEqual(await jogo.pedidos(esc), [
    'tecla 27', 'SpeakChar 27', 'PlayNamedSound JGDESIS', 'PlayNamedSound JGERA', 'SpeakChar 83', 'SpeakChar 79',
    'SpeakChar 76', 'SpeakText SOL', 'PlayNamedSound JGDENOVO', 'tecla 13']);
  assert.strictEqual(await jogo.texto(3), '...  -> Que letra ?');
  assert.strictEqual(await jogo.texto(5), 'Desistiu, ein, pamonha !');
  assert.strictEqual(await jogo.texto(6), 'A palavra era: SOL');
});

test('the eighth miss hangs the figure and the word is told once more', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=A');
  await jogo.comecarSemAbertura();
  let oitava = 0;
  for (const letra of 'BCDEFGHI') {
    await jogo.pergunta();
    oitava = jogo.lido;
    await jogo.teclar(letra.toLowerCase());
    await jogo.esperar(new RegExp(' SpeakChar ' + letra.charCodeAt(0) + '$'));
    await jogo.adiantar();
  }
  await jogo.esperar(/ PlayNamedSound JGDENOVO$/);
  const estagios = (await jogo.pedidos()).filter((e) => /^PlayNamedSound /.test(e) &&
    !/ (JGINIC|JGUMAPAL|JGPLIM|JGQUELET|JGTCHEN)$/.test(e)).map((e) => e.slice(15));
  assert.deepStrictEqual(estagios, ['JGCABECA', 'JGPESCOC', 'JGTRONCO', 'JGBRADIR', 'JGBRAESQ', 'JGPERDIR',
                                    'JGPERESQ', 'JGREQIEN', 'JGENFORC', 'JGERA', 'JGDENOVO']);
  // After the last miss the word is spelled and said, but not shown as a question again.
  const fim = await jogo.pedidos(oitava);
  assert.ok(!fim.includes('PlayNamedSound JGPLIM'), fim.join('\n'));
  assert.ok(fim.indexOf('SpeakChar 65') > fim.indexOf('PlayNamedSound JGERA'), fim.join('\n'));
  assert.ok(fim.includes('SpeakText A'), fim.join('\n'));
  const tela = await jogo.tela();
  const enforcado = tela.findIndex((l) => l.startsWith('Foi enforcado, boboca.'));
  assert.ok(enforcado > 0, tela.join('\n'));
  assert.strictEqual(await jogo.texto(enforcado + 2), 'A palavra era: A');
  // The hanged figure: eyes shut, feet off the ground.
  assert.ok(tela.some((l) => l.slice(49).includes('{ \\ / }')), tela.join('\n'));
  assert.ok(tela[24].slice(49).includes('@@@@@ @@@@@'), tela.join('\n'));
});

test('Ctrl+Break ends the game at the question, and the page offers another without starting it', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=SOL');
  await jogo.comecarSemAbertura();
  await jogo.pergunta();
  await jogo.teclar('Control+Pause');
  await jogo.esperar(/ saida 255$/);
  assert.deepStrictEqual((await jogo.pedidos()).slice(-2), ['PlayNamedSound JGQUELET', 'saida 255']);
  await jogo.pagina.waitForFunction(() => !document.getElementById('jogar').hidden);
  assert.match(await jogo.estado(), /^O jogo terminou\./);
  assert.strictEqual(await jogo.pagina.title(), 'Programa terminado');
  // The break's own keydown, still on its way through the page, is no key for the next game.
  assert.strictEqual((await jogo.eventos()).at(-1), 'saida 255');
  assert.strictEqual(await jogo.visivel('#jogar'), true);
});
