// The player's keys and mouse in the browser: a key cuts a recorded
// message, a Brazilian keyboard's ç is a guess, six-key Braille chords are
// guesses, and the right button holds the magnifier over the screen.
'use strict';
const assert = require('node:assert');
const {test} = require('node:test');
const {usarNavegador, Jogo} = require('./comum');

usarNavegador();

test('a key stops a recorded message: the title\'s key is dropped, the question\'s is the answer', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=SOL');
  await jogo.comecar();
  await jogo.esperar(/ som arquivo JGINIC\.wav$/);
  const titulo = jogo.lido;
  await jogo.teclar('x');
  await jogo.pergunta();
  const ate = await jogo.eventos();
  // The wave player stops the title at once; no message plays while the
  // key waits, and it is dropped right before the question.
  assert.strictEqual(ate[titulo], 'som-parado', ate.join('\n'));
  assert.ok(!ate.includes('som arquivo JGUMAPAL.wav'), ate.join('\n'));
  assert.deepStrictEqual(ate.slice(-3), ['tecla 120', 'PlayNamedSound JGQUELET', 'som arquivo JGQUELET.wav']);

  const pergunta = jogo.lido;
  await jogo.teclar('s');
  await jogo.esperar(/ SpeakChar 83$/);
  assert.deepStrictEqual((await jogo.eventos()).slice(pergunta, pergunta + 3),
                         ['som-parado', 'tecla 115', 'SpeakChar 83']);
  assert.strictEqual(await jogo.texto(3), '...  -> Que letra ? S');
});

// The ç key of a Brazilian keyboard, as the browser reports it; the
// automation's own key names are the US keyboard's, which has none.
const CEDILHA = {key: '\u00e7', code: 'Semicolon', windowsVirtualKeyCode: 186, nativeVirtualKeyCode: 186};

test('the ç key types Windows-1252\'s ç, whose base letter C reveals the word\'s Ç', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=ma%C3%A7%C3%A3');
  const cdp = await jogo.contexto.newCDPSession(jogo.pagina);
  await jogo.comecarSemAbertura();
  await jogo.pergunta();
  const de = jogo.lido;
  await cdp.send('Input.dispatchKeyEvent',
                 {type: 'keyDown', text: CEDILHA.key, unmodifiedText: CEDILHA.key, ...CEDILHA});
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...CEDILHA});
  await jogo.esperar(/ SpeakChar 67$/);
  await jogo.adiantar();
  await jogo.pergunta();
  assert.deepStrictEqual((await jogo.pedidos(de)).slice(0, 2), ['tecla 231', 'SpeakChar 67']);
  assert.strictEqual(await jogo.texto(3), '....  -> Que letra ? C');
  assert.strictEqual(await jogo.texto(4), '..\u00c7.  -> Que letra ?');
});

// Dots 1 to 6 are the keys F, D, S, J, K and L.
test('six-key Braille: a chord is the letter of its dots, taken when all its keys are up', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=SOL&braille=1');
  const teclado = jogo.pagina.keyboard;
  await jogo.comecarSemAbertura();
  await jogo.pergunta();
  // O is dots 1, 3 and 5, rolled: F is up before K is down, and the chord
  // goes on while S is held.
  let de = jogo.lido;
  await teclado.down('f');
  await teclado.down('s');
  await teclado.up('f');
  await teclado.down('k');
  await teclado.up('s');
  await teclado.up('k');
  await jogo.esperar(/ SpeakChar 79$/);
  assert.deepStrictEqual((await jogo.pedidos(de)).slice(0, 2), ['tecla 111', 'SpeakChar 79']);
  assert.strictEqual(await jogo.texto(3), '...  -> Que letra ? O');
  await jogo.adiantar();

  // S is dots 2, 3 and 4, pressed together; typed letters are not guesses
  // in this mode, only chords are.
  await jogo.pergunta();
  de = jogo.lido;
  for (const k of 'dsj') await teclado.down(k);
  for (const k of 'jsd') await teclado.up(k);
  await jogo.esperar(/ SpeakChar 83$/);
  assert.deepStrictEqual((await jogo.pedidos(de)).slice(0, 2), ['tecla 115', 'SpeakChar 83']);
  assert.strictEqual(await jogo.texto(4), '.O.  -> Que letra ? S');
});

// The canvases' pixels: how many are not black, and a digest of them.
async function pixels(pagina, id) {
  return pagina.$eval(id, (c) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let acesos = 0, resumo = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] || d[i + 1] || d[i + 2]) ++acesos;
      resumo = (Math.imul(resumo, 31) + d[i] + 7 * d[i + 1] + 13 * d[i + 2]) >>> 0;
    }
    return {acesos, resumo};
  });
}

// The magnified rectangle the game logs for a pointer at (x, y) CSS pixels
// on the game's element: 1/k of the screen, starting at p - p/k in the
// canvas's own pixels.
function lupa(area, x, y, k) {
  const px = Math.trunc(x * area.largura / area.css.width), py = Math.trunc(y * area.altura / area.css.height);
  return ['lupa', Math.max(0, px - Math.trunc(px / k)), Math.max(0, py - Math.trunc(py / k)),
          Math.trunc(area.largura / k), Math.trunc(area.altura / k)].join(' ');
}

test('the right button holds the magnifier under the pointer, at the link\'s factor, on a shrunk page too',
     async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=SOL&amplif=4');
  const {pagina} = jogo;
  await jogo.comecarSemAbertura();
  await jogo.pergunta();
  const tela = await jogo.tela();
  // The canvas in the page it was made for, then in a window half as wide.
  const escalas = [];
  for (const janela of [null, {width: 640, height: 400}]) {
    if (janela) await pagina.setViewportSize(janela);
    const area = await pagina.$eval('#texto', (c) => ({
      largura: c.width, altura: c.height, css: c.parentElement.getBoundingClientRect().toJSON()}));
    escalas.push(area.largura / area.css.width);
    const texto = await pixels(pagina, '#texto');

    const [x1, y1] = [Math.round(area.css.width * 0.7), Math.round(area.css.height * 0.3)];
    await pagina.mouse.move(area.css.x + x1, area.css.y + y1);
    await pagina.mouse.down({button: 'right'});
    assert.strictEqual(await jogo.esperar(/ lupa /), lupa(area, x1, y1, 4));
    assert.strictEqual(await jogo.visivel('#lupa'), true);
    const primeira = await pixels(pagina, '#lupa');
    assert.ok(primeira.acesos > 0, 'a lupa está preta');
    assert.notStrictEqual(primeira.resumo, texto.resumo);

    // It follows the pointer while the button is down.
    const [x2, y2] = [Math.round(area.css.width * 0.1), Math.round(area.css.height * 0.05)];
    await pagina.mouse.move(area.css.x + x2, area.css.y + y2);
    assert.strictEqual(await jogo.esperar(/ lupa /), lupa(area, x2, y2, 4));
    assert.notStrictEqual((await pixels(pagina, '#lupa')).resumo, primeira.resumo);

    await pagina.mouse.up({button: 'right'});
    await jogo.esperar(/ lupa-fim$/);
    assert.strictEqual(await jogo.visivel('#lupa'), false);
    assert.deepStrictEqual(await jogo.tela(), tela);
  }
  assert.ok(escalas[1] > 1.5 * escalas[0], 'a janela menor não encolheu o jogo: ' + escalas);
});
