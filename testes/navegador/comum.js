// What the browser tests share: the built site on a local server, one
// Chromium for each test file, a fresh browser context for each game (the
// page keeps a link's settings in localStorage), and waits on the game's
// event log and screen rows through the page's hooks (window.mirtalan).
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {before, after} = require('node:test');
const {chromium} = require('playwright-core');
const {servir} = require('../../ferramentas/servidor_web.js');

const SITE = process.env.MIRTALAN_SITE || path.join(__dirname, '..', '..', 'build-web', 'site');
const ARGUMENTOS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync',
                    '--autoplay-policy=no-user-gesture-required'];
// A wait this long means the game hung: the longest stretch of a game
// without the awaited event is a few messages and pauses.
const PRAZO_MS = 30000;
const INTERVALO_MS = 20;
// How long a key's answer is looked for in the log before the key is
// pressed again, when the game may have dropped it.
const REPETICAO_MS = 250;

// This test file's server and browser.
const sessao = {servidor: null, endereco: null, navegador: null};

// Registers the file's set-up and tear-down: the site served on a free port
// and one Chromium.
function usarNavegador() {
  before(async function () {
    if (!fs.existsSync(path.join(SITE, 'mirtalan.js')))
      throw new Error('Não há site construído em ' + SITE + ' (./ferramentas/web o constrói)');
    await new Promise(function (pronto) {
      sessao.servidor = servir(SITE, 0, function (s, endereco) {
        sessao.endereco = endereco;
        pronto();
      });
    });
    sessao.navegador = await chromium.launch({executablePath: '/usr/bin/chromium', args: ARGUMENTOS, headless: true});
  });
  after(async function () {
    if (sessao.navegador) await sessao.navegador.close();
    if (sessao.servidor) await new Promise(function (fim) { sessao.servidor.close(fim); });
  });
}

function esperarUm(ms) { return new Promise(function (fim) { setTimeout(fim, ms); }); }

// A log line without its time.
function semTempo(linha) { return linha.slice(linha.indexOf(' ') + 1); }

// One page of the game in a context of its own, closed when the test ends;
// the test fails if the page threw or logged an error.
class Jogo {
  constructor(contexto, pagina) {
    this.contexto = contexto;
    this.pagina = pagina;
    this.erros = [];
    this.lido = 0;  // how many log lines the waits have gone past
    pagina.on('pageerror', (e) => this.erros.push('pageerror: ' + e.message));
    pagina.on('console', (m) => {
      // The browser asks every site for an icon; the game has none.
      if (m.type() === 'error' && !/\/favicon\.ico$/.test(m.location().url)) this.erros.push('console: ' + m.text());
    });
  }

  // A blank page in a fresh context. `opcoes.inicio` is an init script (a
  // function) with `opcoes.argumento`, run before the page's own scripts.
  static async criar(t, opcoes = {}) {
    const contexto = await sessao.navegador.newContext();
    if (opcoes.inicio) await contexto.addInitScript(opcoes.inicio, opcoes.argumento);
    const jogo = new Jogo(contexto, await contexto.newPage());
    t.after(async () => {
      await contexto.close();
      if (jogo.pastaTemporaria) fs.rmSync(jogo.pastaTemporaria, {recursive: true, force: true});
      assert.deepStrictEqual(jogo.erros, [], 'a página teve erros');
    });
    return jogo;
  }

  // The game's page with `consulta` (the link's query string, without "?")
  // in a fresh context, loaded.
  static async abrir(t, consulta = '', opcoes = {}) {
    const jogo = await Jogo.criar(t, opcoes);
    await jogo.visitar(consulta);
    return jogo;
  }

  // Loads the page again in the same context (its kept settings with it)
  // and waits for the invitation.
  async visitar(consulta) {
    await this.pagina.goto(sessao.endereco + (consulta ? '?' + consulta : ''));
    await this.pagina.waitForFunction(() => /Tecle Enter/.test(document.getElementById('estado').textContent),
                                      null, {timeout: PRAZO_MS});
  }

  // Starts a game with Enter on the game's element, as a player does.
  async comecar() {
    await this.pagina.focus('#jogo');
    await this.pagina.keyboard.press('Enter');
    await this.aguardarNovoJogo();
  }

  // The log of a new game is read from its start. Until the new game runs
  // the page keeps the last one's, which ends with its exit.
  async aguardarNovoJogo() {
    await this.pagina.waitForFunction(() => {
      const linhas = window.mirtalan.diario();
      return linhas.length > 0 && !linhas.some((l) => / saida /.test(l));
    }, null, {timeout: PRAZO_MS, polling: INTERVALO_MS});
    this.lido = 0;
    await this.esperar(/ SpeechStart /);
  }

  // Starts the game and cuts the title with a key, skipping the recordings
  // up to the first question.
  async comecarSemAbertura() {
    await this.comecar();
    await this.esperar(/ som arquivo JGINIC\.wav$/);
    await this.adiantar();
  }

  // A key that the game drops before its next question, which skips the
  // recordings and speech until then (their requests are still logged):
  // for a stretch that the test need not hear. Pressed right after an event
  // that comes well before the next question.
  async adiantar() { await this.teclar('Enter'); }

  async diario() { return this.pagina.evaluate(() => window.mirtalan.diario()); }
  async eventos() { return (await this.diario()).map(semTempo); }

  // The events from `de` on, without the lines about sound: the game's
  // requests and keys, as the native tests read them.
  async pedidos(de = 0) {
    return (await this.eventos()).slice(de).filter((e) => !/^som[ -]/.test(e));
  }

  // Waits for the next log line after the ones already waited for that
  // matches `padrao`; returns the event (without its time) and moves past it.
  async esperar(padrao) {
    const evento = await this.procurar(padrao, PRAZO_MS);
    if (evento !== null) return evento;
    throw new Error('O jogo não chegou a ' + padrao + ' em ' + PRAZO_MS + ' ms. Diário desde a última espera:\n' +
                    (await this.diario()).slice(this.lido).join('\n') + '\nTela:\n' + (await this.tela()).join('\n'));
  }

  // As esperar, for at most `ms`; null if the line has not come.
  async procurar(padrao, ms) {
    const limite = Date.now() + ms;
    for (;;) {
      const linhas = await this.diario();
      const i = linhas.findIndex((l, j) => j >= this.lido && padrao.test(l));
      if (i >= 0) {
        this.lido = i + 1;
        return semTempo(linhas[i]);
      }
      if (Date.now() > limite) return null;
      await esperarUm(INTERVALO_MS);
    }
  }

  // The next question for a letter: its recording has started, after the
  // game dropped the keys typed before it, so a key now is the answer.
  async pergunta() { await this.esperar(/ som arquivo JGQUELET\.wav$/); }

  // Presses `tecla` until `padrao` shows in the log: for a question whose
  // recording drops the keys typed while it plays.
  async responder(tecla, padrao) {
    const limite = Date.now() + PRAZO_MS;
    while (Date.now() < limite) {
      await this.teclar(tecla);
      if (await this.procurar(padrao, REPETICAO_MS) !== null) return;
    }
    throw new Error('A tecla ' + tecla + ' não levou a ' + padrao + ' em ' + PRAZO_MS + ' ms');
  }

  async teclar(...teclas) {
    for (const t of teclas) await this.pagina.keyboard.press(t);
  }

  // The 25 rows of 80 characters.
  async tela() { return this.pagina.evaluate(() => window.mirtalan.tela()); }

  // Row r (from 1) of the game's text window, columns 1 to 49, as the
  // native tests read it.
  async texto(r) { return (await this.tela())[r - 1].slice(0, 49).trimEnd(); }

  async estado() { return this.pagina.textContent('#estado'); }
  async visivel(seletor) { return this.pagina.$eval(seletor, (e) => !e.hidden); }

  // A folder of this test's own, removed when it ends.
  pasta() {
    if (!this.pastaTemporaria) this.pastaTemporaria = fs.mkdtempSync(path.join(os.tmpdir(), 'mirtalan-navegador-'));
    return this.pastaTemporaria;
  }
}

module.exports = {usarNavegador, Jogo, SITE};
