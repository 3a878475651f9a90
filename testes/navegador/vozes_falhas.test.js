// When the browser's speech synthesis cannot be the game's voice (kind 5),
// the reason is logged and the diphone voice says the word instead.
'use strict';
const assert = require('node:assert');
const {test} = require('node:test');
const {usarNavegador} = require('./comum');
const {falaFalsa, semFala, VOZES, desistir} = require('./fala_falsa');

usarNavegador();

const FALHAS = [
  {caso: 'no Portuguese voice', inicio: falaFalsa, argumento: {vozes: VOZES.slice(0, 1), duracao: 100, comeca: true},
   motivo: 'nenhuma voz instalada'},
  {caso: 'no speech synthesis', inicio: semFala, motivo: 'o navegador nao tem sintese de fala'},
  {caso: 'a text that never starts', inicio: falaFalsa, argumento: {vozes: VOZES, duracao: 100, comeca: false},
   motivo: 'o texto nao comecou em 2 s'},
];

for (const f of FALHAS) {
  test('the diphone voice says the word when the browser\'s fails: ' + f.caso, async (t) => {
    const jogo = await desistir(t, f);
    await jogo.esperar(/ som imagem \d+ 11025\/8\/1$/);
    const e = await jogo.eventos();
    assert.ok(e.includes('voz-falha 5 ' + f.motivo), e.join('\n'));
    assert.strictEqual(e.filter((l) => /^voz-falha/.test(l)).length, 1, e.join('\n'));
  });
}
