// A whole game in the browser, played with real keys and read through the
// screen rows and the event log: a miss, hits, the win, "n" to the replay
// question, and another game from the page's button.
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const {usarNavegador, Jogo} = require('./comum');

usarNavegador();

// The cells right of the text window, where the figure is drawn.
function figura(tela) { return tela.map((linha) => linha.slice(49)); }

// The cells of `depois` that differ from `antes`, as "row:column:before:after".
function mudancas(antes, depois) {
  const r = [];
  for (let l = 0; l < antes.length; ++l)
    for (let c = 0; c < antes[l].length; ++c)
      if (antes[l][c] !== depois[l][c]) r.push(l + ':' + c + ':' + antes[l][c] + ':' + depois[l][c]);
  return r;
}

// The width and height of a PNG, from its header.
function tamanhoPng(arquivo) {
  const b = fs.readFileSync(arquivo);
  assert.strictEqual(b.subarray(1, 4).toString(), 'PNG');
  return {width: b.readUInt32BE(16), height: b.readUInt32BE(20)};
}

test('a miss, hits and the win; "n" ends the game and the page starts another', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=SOL');
  await jogo.comecarSemAbertura();

  await jogo.pergunta();
  assert.strictEqual(await jogo.texto(3), '...  -> Que letra ?');
  const antes = figura(await jogo.tela());
  await jogo.teclar('x');
  await jogo.esperar(/ PlayNamedSound JGCABECA$/);
  const depois = figura(await jogo.tela());
  assert.strictEqual(await jogo.texto(3), '...  -> Que letra ? X');
  assert.strictEqual(await jogo.texto(4), 'Desenhei a cabecinha...');
  // A part is added to the figure, the head, and nothing of it is erased.
  const novas = mudancas(antes, depois);
  assert.ok(novas.length > 0, 'a figura não mudou');
  for (const m of novas) assert.match(m, /^\d+:\d+: :/, 'uma célula da figura foi apagada: ' + m);
  assert.ok(depois.some((l) => l.includes('*****')) && !antes.some((l) => l.includes('*****')), 'sem a cabeça');
  // Mid-round, for the eye: the page as a player sees it.
  const foto = path.join(jogo.pasta(), 'meio-da-rodada.png');
  await jogo.pagina.screenshot({path: foto});
  assert.deepStrictEqual(tamanhoPng(foto), jogo.pagina.viewportSize());
  fs.copyFileSync(foto, '/tmp/mirtalan-navegador.png');
  await jogo.adiantar();

  // A hit shows its letter in the word's place.
  await jogo.pergunta();
  await jogo.teclar('s');
  await jogo.esperar(/ SpeakChar 83$/);
  await jogo.adiantar();
  await jogo.pergunta();
  assert.strictEqual(await jogo.texto(5), '...  -> Que letra ? S');
  assert.strictEqual(await jogo.texto(6), 'S..  -> Que letra ?');
  await jogo.teclar('o');
  await jogo.esperar(/ SpeakChar 79$/);
  await jogo.adiantar();
  await jogo.pergunta();
  assert.strictEqual(await jogo.texto(7), 'SO.  -> Que letra ?');

  // The last letter wins: the word is spelled, praised and said, and the
  // replay question is asked.
  await jogo.teclar('l');
  const l = jogo.lido;
  await jogo.esperar(/ SpeakChar 76$/);
  await jogo.adiantar();
  await jogo.esperar(/ PlayNamedSound JGDENOVO$/);
  await jogo.esperar(/ tecla 13$/);
  assert.deepStrictEqual(await jogo.pedidos(l), [
    'tecla 108', 'SpeakChar 76', 'SpeakChar 83', 'SpeakChar 79', 'SpeakChar 76', 'PlayNamedSound JGPARABE',
    'PlayNamedSound JGERA', 'SpeakText SOL', 'PlayNamedSound JGDENOVO', 'tecla 13']);
  const final = [];
  for (let r = 7; r <= 12; ++r) final.push(await jogo.texto(r));
  assert.deepStrictEqual(final, ['SO.  -> Que letra ? L', 'SOL', 'Parabens !  Era essa palavra mesmo.',
                                 'A palavra era: SOL', '', 'Quer jogar de novo (s/n) ?']);
  assert.strictEqual(await jogo.visivel('#jogar'), false);

  await jogo.responder('n', / SpeakChar 78$/);
  await jogo.esperar(/ PlayNamedSound JGTCHAU$/);
  await jogo.esperar(/ saida 0$/);
  await jogo.pagina.waitForFunction(() => !document.getElementById('jogar').hidden);
  assert.strictEqual(await jogo.estado(),
                     'O jogo terminou. Tecle Enter ou clique em "Jogar de novo" para jogar outra vez.');
  // The game cleared its screen before it ended.
  assert.deepStrictEqual(await jogo.tela(), new Array(25).fill(' '.repeat(80)));

  // Another game, on a fresh instance: a log of its own from the start.
  await jogo.pagina.click('#jogar');
  await jogo.aguardarNovoJogo();
  assert.strictEqual(await jogo.visivel('#jogar'), false);
  assert.strictEqual(await jogo.estado(), '');
  await jogo.esperar(/ som arquivo JGINIC\.wav$/);
  await jogo.adiantar();
  await jogo.esperar(/ palavra 0 SOL$/);
  await jogo.pergunta();
  assert.strictEqual(await jogo.texto(1), 'JOGO DA MIRTALAN');
  assert.strictEqual(await jogo.texto(3), '...  -> Que letra ?');
  assert.ok(!(await jogo.eventos()).includes('saida 0'), 'o diário é o do jogo anterior');
});
