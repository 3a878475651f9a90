// The browser's speech synthesis as the game's voice (kind 5), against a
// speech synthesis of the test's own: what it is asked to say and with
// which voice, the end it reports, and the cancel a key makes.
'use strict';
const assert = require('node:assert');
const {test} = require('node:test');
const {usarNavegador} = require('./comum');
const {falaFalsa, VOZES, desistir} = require('./fala_falsa');

usarNavegador();

async function falsa(jogo) { return jogo.pagina.evaluate(() => window.falaFalsa); }

// Milliseconds of the first log line that is `evento`.
async function quando(jogo, evento) {
  const linha = (await jogo.diario()).find((l) => l.slice(l.indexOf(' ') + 1) === evento);
  assert.ok(linha, 'sem ' + evento);
  return Number(linha.split(' ')[0]);
}

// The Portuguese voices are numbered Brazilian first; the link's voz
// chooses among them.
const ESCOLHAS = [{voz: '', nome: 'Brasileira'}, {voz: '&voz=2', nome: 'Lusitana'}];

for (const escolha of ESCOLHAS) {
  test('the word is said by the ' + escolha.nome + ' voice, and the game waits for the end it reports',
         async (t) => {
    const jogo = await desistir(t, {inicio: falaFalsa, argumento: {vozes: VOZES, duracao: 600, comeca: true}},
                                escolha.voz);
    await jogo.esperar(/ voz-fim$/);
    await jogo.esperar(/ som arquivo JGDENOVO\.wav$/);
    const e = await jogo.eventos();
    assert.ok(e.some((l) => /^voz-inicio 5 /.test(l)), e.join('\n'));
    const fala = e.indexOf('SpeakText PÉ');
    assert.strictEqual(e[fala + 1], 'voz-texto PÉ');
    // The diphone voice says nothing of it, and the next recording waits for its end.
    const fim = e.indexOf('voz-fim');
    assert.ok(!e.slice(fala, fim).some((l) => /^som /.test(l)), e.join('\n'));
    assert.strictEqual(e.indexOf('som arquivo JGDENOVO.wav', fala), e.findIndex((l, i) => i > fim && /^som /.test(l)));
    assert.ok(await quando(jogo, 'voz-fim') >= await quando(jogo, 'voz-texto PÉ') + 600);
    assert.ok(!e.some((l) => /^voz-(falha|parada)/.test(l)), e.join('\n'));
    assert.deepStrictEqual(await falsa(jogo), {faladas: ['PÉ'], vozes: [escolha.nome], canceladas: 0});
  });
}

test('a key cancels the word being said, and the game goes on to its question', async (t) => {
  const jogo = await desistir(t, {inicio: falaFalsa, argumento: {vozes: VOZES, duracao: 20000, comeca: true}});
  await jogo.esperar(/ voz-texto PÉ$/);
  await jogo.teclar('n');
  await jogo.esperar(/ voz-parada$/);
  await jogo.esperar(/ tecla 110$/);
  const fala = await falsa(jogo);
  assert.strictEqual(fala.faladas[0], 'PÉ');
  assert.ok(fala.canceladas >= 1, JSON.stringify(fala));
  assert.ok(!(await jogo.eventos()).includes('voz-fim'));
  // The game goes on to its question, and ends.
  await jogo.responder('n', / SpeakChar 78$/);
  await jogo.esperar(/ saida 0$/);
});
