// The page around the game: opened from the disk it asks for a web server;
// a link's settings reach the game and are kept for the next visit in the
// same browser only, and none can write a setting the page does not take.
'use strict';
const assert = require('node:assert');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {test} = require('node:test');
const {usarNavegador, Jogo, SITE} = require('./comum');

usarNavegador();

test('opened from the disk, the page says it needs a web server', async (t) => {
  const jogo = await Jogo.criar(t);
  await jogo.pagina.goto(pathToFileURL(path.join(SITE, 'index.html')).href);
  await jogo.pagina.waitForFunction(() => /servidor web/.test(document.getElementById('estado').textContent));
  assert.match(await jogo.estado(), /^Esta página não abre direto do disco: sirva a pasta com um servidor web/);
  assert.strictEqual(await jogo.pagina.evaluate(() => typeof window.CriarMirtalan), 'undefined');
});

// The colour of an empty cell of the text window (row 20, column 10) once
// the game has cleared its screen, as [r, g, b].
async function fundo(jogo) {
  await jogo.comecar();
  await jogo.esperar(/ ShowPicture /);
  return jogo.pagina.$eval('#texto', (c) => {
    const x = Math.floor(c.width / 80 * 9.5), y = Math.floor(c.height / 25 * 19.5);
    return Array.from(c.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3));
  });
}

const AZUL = [0, 0, 255], PRETO = [0, 0, 0];

test('a link\'s setting is kept for the next visit in the same browser, and only there', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=SOL&corfundo=1');
  assert.deepStrictEqual(await fundo(jogo), AZUL);
  await jogo.visitar('palavras=SOL');
  assert.deepStrictEqual(await fundo(jogo), AZUL);
  const outro = await Jogo.abrir(t, 'palavras=SOL');
  assert.deepStrictEqual(await fundo(outro), PRETO);
});

// A value's line breaks are dropped, so the rest of it cannot become a
// line of TALVEN.INI: here, a magnifier of 4 in place of the game's 2.
test('a link\'s value cannot add lines to the game\'s settings', async (t) => {
  const jogo = await Jogo.abrir(t, 'palavras=SOL&corfundo=1%0D%0AAMPLIF%3D4');
  assert.deepStrictEqual(await fundo(jogo), AZUL);
  const area = await jogo.pagina.$eval('#texto', (c) => ({largura: c.width, css: c.getBoundingClientRect().toJSON()}));
  await jogo.pagina.mouse.move(area.css.x + 10, area.css.y + 10);
  await jogo.pagina.mouse.down({button: 'right'});
  assert.match(await jogo.esperar(/ lupa /), new RegExp('^lupa \\d+ \\d+ ' + Math.trunc(area.largura / 2) + ' '));
  await jogo.pagina.mouse.up({button: 'right'});
});
