// The page around the game: it loads the game, starts it at the player's
// first key or click (a browser plays sound only after one), applies the
// link's settings to the game's TALVEN.INI, and offers another game when it
// ends. window.mirtalan has the test hooks: tela() and diario().
'use strict';
(function () {
  const jogo = document.getElementById('jogo');
  const estado = document.getElementById('estado');
  const aviso = document.getElementById('aviso');
  const jogar = document.getElementById('jogar');
  const COLUNAS = 80, LINHAS = 25;
  const DIARIO = '/diario.txt';

  function dizer(texto) {
    estado.textContent = texto;
  }

  if (location.protocol === 'file:') {
    dizer('Esta página não abre direto do disco: sirva a pasta com um servidor web ' +
          '(./ferramentas/web --servir) e abra http://localhost:8080/.');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    dizer('Este navegador não roda WebAssembly: abra o jogo num navegador atual, ' +
          'como Chrome, Edge, Firefox ou Safari.');
    return;
  }

  // The link's keys and where each goes in TALVEN.INI; a player's choices
  // are kept in the browser for the next visit.
  const CHAVES = {
    velocidade: ['TRADUTOR', 'VELOCIDADE'],
    sapi: ['TRADUTOR', 'SAPI'],
    tiposapi: ['SERVFALA', 'TIPOSAPI'],
    voz: ['SERVFALA', 'VOZ'],
    braille: ['BRAILLE', 'MODO'],
    corfundo: ['VIDEO', 'CORFUNDO'],
    corletra: ['VIDEO', 'CORLETRA'],
    amplif: ['VIDEO', 'AMPLIF'],
    acentos: ['MIRTALAN', 'ACENTOS'],
  };
  const GUARDADAS = 'mirtalan.preferencias';

  function preferencias(busca) {
    let guardadas = {};
    try {
      guardadas = JSON.parse(localStorage.getItem(GUARDADAS) || '{}') || {};
    } catch (e) {
      guardadas = {};
    }
    const escolhidas = {};
    for (const [nome, valor] of busca) {
      const chave = nome.toLowerCase();
      if (CHAVES[chave]) escolhidas[chave] = valor.replace(/[\r\n]/g, '').slice(0, 80);
    }
    // A voice kind asks for a system voice.
    if (escolhidas.tiposapi !== undefined && escolhidas.sapi === undefined) escolhidas.sapi = 'S';
    const todas = Object.assign({}, guardadas, escolhidas);
    try {
      localStorage.setItem(GUARDADAS, JSON.stringify(todas));
    } catch (e) { /* private browsing: nothing is kept */ }
    return todas;
  }

  // Sets section/key in INI text (Windows-1252 as one character a byte),
  // in the first section of that name, as the game reads it.
  function definir(ini, secao, chave, valor) {
    const linhas = ini.split('\n');
    const cabecalho = function (l) {
      const m = /^\s*\[([^\]]*)\]/.exec(l);
      return m ? m[1].trim().toUpperCase() : null;
    };
    const inicio = linhas.findIndex(function (l) { return cabecalho(l) === secao; });
    const nova = chave + '=' + valor + '\r';
    if (inicio < 0) return ini + '\r\n[' + secao + ']\r\n' + nova + '\n';
    let i = inicio + 1;
    for (; i < linhas.length && cabecalho(linhas[i]) === null; ++i) {
      const igual = linhas[i].indexOf('=');
      if (igual > 0 && linhas[i].slice(0, igual).trim().toUpperCase() === chave) {
        linhas[i] = nova;
        return linhas.join('\n');
      }
    }
    linhas.splice(inicio + 1, 0, nova);
    return linhas.join('\n');
  }

  function bytes(texto) {
    return Uint8Array.from(texto, function (c) { return c.charCodeAt(0) & 255; });
  }

  // The game's configuration for this start: the site's TALVEN.INI with the
  // link's keys, and the link's words as the word list.
  function configurar(modulo) {
    const busca = new URLSearchParams(location.search);
    const FS = modulo.FS;
    let ini = String.fromCharCode.apply(null, FS.readFile('/dados/TALVEN.INI'));
    const escolhas = preferencias(busca);
    for (const nome of Object.keys(escolhas))
      ini = definir(ini, CHAVES[nome][0], CHAVES[nome][1], escolhas[nome].replace(/[^\x20-\xff]/g, ''));
    if (busca.has('palavras')) {
      // Spaces around a comma are the link's, not the word's.
      const palavras = busca.get('palavras').split(',').map(function (p) { return p.trim(); }).join('\n');
      FS.writeFile('/dados/palavras.pal', new TextEncoder().encode(palavras));
      ini = definir(ini, 'MIRTALAN', 'ARQPALAVRAS', '@/palavras.pal');
    }
    FS.writeFile('/dados/TALVEN.INI', bytes(ini));
  }

  const pagina = {
    texto: document.getElementById('texto'),
    figura: document.getElementById('figura'),
    lupa: document.getElementById('lupa'),
    cursor: document.getElementById('cursor'),
    audio: null,
    linhas: [],
    elementos: [],
    linhaDeTexto: function (i, texto) {
      if (i < 0 || i >= LINHAS) return;
      pagina.linhas[i] = texto.padEnd(COLUNAS).slice(0, COLUNAS);
      pagina.elementos[i].textContent = texto.trimEnd() || '\u00a0';
    },
    caret: function (x, y, largura, altura) {
      const c = pagina.cursor, w = pagina.texto.width, h = pagina.texto.height;
      c.hidden = largura <= 0;
      c.style.left = (100 * x / w) + '%';
      c.style.top = (100 * y / h) + '%';
      c.style.width = (100 * largura / w) + '%';
      c.style.height = (100 * altura / h) + '%';
    },
    aviso: function (texto) {
      aviso.textContent = texto;
      aviso.hidden = false;
    },
  };
  const linhas = document.getElementById('linhas');
  for (let i = 0; i < LINHAS; ++i) {
    const div = document.createElement('div');
    linhas.appendChild(div);
    pagina.elementos.push(div);
    pagina.linhaDeTexto(i, '');
  }
  pagina.caret(0, 0, 0, 0);

  // The invitation, on the canvas and in the page text.
  function convidar(texto) {
    dizer(texto);
    const ctx = pagina.texto.getContext('2d');
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, pagina.texto.width, pagina.texto.height);
    ctx.fillStyle = '#fff';
    ctx.font = '24px "DejaVu Sans Mono", Consolas, monospace';
    ctx.textBaseline = 'top';
    ctx.fillText(texto, 16, 16);
    for (let i = 0; i < LINHAS; ++i) pagina.linhaDeTexto(i, i === 0 ? texto : '');
  }

  let modulo = null;    // the game being played, or the last one
  let proximo = null;   // the next game, loading or loaded
  let rodando = false;
  let inicio = null;    // the moment of the key or click that started it

  // The data and the compiled program are fetched once; every game is a
  // fresh instance made from them.
  // mirtalan.tamanho holds the data's size, which a compressed answer hides.
  async function baixarDados() {
    const tamanho = await fetch('mirtalan.tamanho').then(function (r) { return r.ok ? r.text() : '0'; },
                                                          function () { return '0'; });
    return new Promise(function (feito, falhou) {
      const pedido = new XMLHttpRequest();
      let quarto = 0;
      pedido.open('GET', 'mirtalan.data');
      pedido.responseType = 'arraybuffer';
      // In quarters, so a screen reader is not flooded.
      pedido.onprogress = function (e) {
        const total = e.lengthComputable ? e.total : Number(tamanho);
        const q = total > 0 ? Math.floor(4 * e.loaded / total) : 0;
        if (q > quarto && q < 4) dizer('Carregando o jogo... ' + 25 * q + '%');
        quarto = Math.max(quarto, q);
      };
      pedido.onload = function () {
        if (pedido.status === 200) feito(pedido.response);
        else falhou(new Error('mirtalan.data: ' + pedido.status));
      };
      pedido.onerror = function () { falhou(new Error('mirtalan.data')); };
      pedido.send();
    });
  }
  const dados = baixarDados();
  const programa = fetch('mirtalan.wasm').then(function (r) {
    if (!r.ok) throw new Error('mirtalan.wasm: ' + r.status);
    return r.arrayBuffer();
  }).then(function (b) { return WebAssembly.compile(b); });

  function carregar() {
    proximo = Promise.all([dados, programa]).then(function ([pacote, compilado]) {
      return CriarMirtalan({
        pagina: pagina,
        getPreloadedPackage: function () { return pacote; },
        instantiateWasm: function (importacoes, receber) {
          WebAssembly.instantiate(compilado, importacoes).then(function (i) { receber(i); });
          return {};
        },
        // The environment is read as the runtime starts, before main.
        preRun: [function (m) {
          m.ENV.TALVEN_DIR = '/dados';
          m.ENV.TALVEN_DIARIO = DIARIO;
        }],
        print: function (t) { console.log(t); },
        printErr: function (t) { console.warn(t); },
      });
    });
    proximo.catch(function (erro) {
      dizer('O jogo não carregou (' + erro.message + '): recarregue a página.');
    });
  }

  async function comecar(evento) {
    if (rodando || !proximo) return;
    evento.preventDefault();
    rodando = true;
    inicio = performance.now();
    try {
      if (!pagina.audio) pagina.audio = new (window.AudioContext || window.webkitAudioContext)();
      pagina.audio.resume();
    } catch (e) {
      pagina.audio = null;  // the game plays on without sound and says so
    }
    dizer('Carregando o jogo...');
    const m = await proximo;
    proximo = null;
    modulo = m;
    jogar.hidden = true;
    aviso.hidden = true;
    dizer('');
    configurar(m);
    jogo.focus();
    // main runs until its first wait, then on the browser's turns.
    m.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true}).then(terminou, function (erro) {
      console.error(erro);
      terminou();
    });
  }

  function terminou() {
    rodando = false;
    carregar();
    jogar.hidden = false;
    dizer('O jogo terminou. Tecle Enter ou clique em "Jogar de novo" para jogar outra vez.');
  }

  function diario() {
    if (!modulo) return [];
    try {
      return new TextDecoder().decode(modulo.FS.readFile(DIARIO)).split('\n').filter(function (l) {
        return l.length > 0;
      });
    } catch (e) {
      return [];
    }
  }

  window.mirtalan = {
    tela: function () { return pagina.linhas.slice(); },
    diario: diario,
    // For the benchmark: the start's moment and the first sound's on the
    // page's clock (ms); the last key and the last stop on Web Audio's (s).
    medidas: function () {
      return Object.assign({inicio: inicio}, modulo && modulo.medidas ? modulo.medidas : {});
    },
  };

  // A key the game took is not the next game's start: Ctrl+Break ends the
  // game while its keydown is still being dispatched.
  jogo.addEventListener('keydown', function (e) {
    if (!rodando && !e.defaultPrevented) comecar(e);
  });
  jogo.addEventListener('click', function (e) {
    if (!rodando) comecar(e);
  });
  jogo.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  jogar.addEventListener('click', comecar);

  const script = document.createElement('script');
  script.src = 'mirtalan.js';
  script.onload = function () {
    carregar();
    proximo.then(function () { convidar('Tecle Enter para começar'); });
    jogo.focus();
  };
  script.onerror = function () {
    dizer('O jogo não carregou. Recarregue a página.');
  };
  document.body.appendChild(script);
})();
