// What the tests of the browser's speech synthesis as the game's voice
// (kind 5) share: a speech synthesis of the test's own, installed before
// the page's scripts, and a round that ends with the word said.
'use strict';
const {Jogo} = require('./comum');

// Runs in the page before its scripts. Each utterance starts at once and
// ends `duracao` ms later, unless cancelled, which ends every pending one
// with an error; with `comeca` false none ever starts. What the game asked
// is kept in window.falaFalsa.
function falaFalsa({vozes, duracao, comeca}) {
  const registro = window.falaFalsa = {faladas: [], vozes: [], canceladas: 0};
  let pendentes = [];
  window.SpeechSynthesisUtterance = class { constructor(texto) { this.text = texto; } };
  const sintese = {
    getVoices: () => vozes,
    speak(u) {
      registro.faladas.push(u.text);
      registro.vozes.push(u.voice ? u.voice.name : null);
      if (!comeca) return;
      const item = {u};
      pendentes.push(item);
      item.espera = setTimeout(() => {
        if (u.onstart) u.onstart({utterance: u});
        item.espera = setTimeout(() => {
          pendentes = pendentes.filter((p) => p !== item);
          if (u.onend) u.onend({utterance: u});
        }, duracao);
      }, 5);
    },
    cancel() {
      registro.canceladas++;
      const canceladas = pendentes;
      pendentes = [];
      for (const p of canceladas) {
        clearTimeout(p.espera);
        if (p.u.onerror) p.u.onerror({error: 'canceled', utterance: p.u});
      }
    },
  };
  Object.defineProperty(window, 'speechSynthesis', {value: sintese, configurable: true});
}

function semFala() {
  Object.defineProperty(window, 'speechSynthesis', {value: undefined, configurable: true});
}

const VOZES = [{name: 'Inglesa', lang: 'en-US'}, {name: 'Lusitana', lang: 'pt-PT'},
               {name: 'Brasileira', lang: 'pt_BR'}];

// Opens the game with kind 5 (and the link's `mais`) and gives the first
// round up, which ends with the word said by the voice; returns when it is
// asked to. The word is short, for a short round, and accented, which the
// voice gets as UTF-8.
async function desistir(t, opcoes, mais = '') {
  const jogo = await Jogo.abrir(t, 'palavras=p%C3%A9&tiposapi=5' + mais, opcoes);
  await jogo.comecarSemAbertura();
  await jogo.pergunta();
  await jogo.teclar('Escape');
  await jogo.esperar(/ SpeakText PÉ$/);
  return jogo;
}

module.exports = {falaFalsa, semFala, VOZES, desistir};
