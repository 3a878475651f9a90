// What the browser's screen and sound ask of the page: drawing the cells on
// the canvas and keeping them as page text, the picture, the magnifier, and
// Web Audio. The page (web/pagina.js) supplies Module.pagina: the canvases,
// the rows of page text and the AudioContext it opened at the player's first
// key.
mergeInto(LibraryManager.library, {
  $Navegador: {
    texto1252: null,
    cor: function (c) {
      return '#' + (c >>> 0).toString(16).padStart(6, '0');
    },
    decodificar: function (ptr, n) {
      if (!Navegador.texto1252) Navegador.texto1252 = new TextDecoder('windows-1252');
      return Navegador.texto1252.decode(HEAPU8.slice(ptr, ptr + n));
    },
    // Sound: one queue of sources per voice (0, the blocks; 1, the stream).
    vozes: [[], []],
    laco: null,
    // The moments the benchmark reads, by Web Audio's clock and the page's.
    // ultimaTecla and ultimaParada by Web Audio's clock (s), the others by
    // the page's (ms).
    medidas: {primeiroSom: null, ultimaTecla: null, ultimaParada: null, ultimaTeclaMs: null, ultimaParadaMs: null},
    // An AudioBuffer of PCM bytes (8-bit unsigned, 16 or 32-bit signed,
    // interleaved), or null when they hold no whole frame.
    pcm: function (ctx, ptr, n, taxa, bits, canais) {
      const bytes = bits / 8;
      const quadros = Math.floor(n / (bytes * canais));
      if (quadros === 0) return null;
      const dados = new DataView(HEAPU8.buffer, ptr, n);
      const buffer = ctx.createBuffer(canais, quadros, taxa);
      for (let c = 0; c < canais; ++c) {
        const canal = buffer.getChannelData(c);
        for (let i = 0; i < quadros; ++i) {
          const o = (i * canais + c) * bytes;
          canal[i] = bits === 8 ? (dados.getUint8(o) - 128) / 128
                   : bits === 16 ? dados.getInt16(o, true) / 32768
                   : dados.getInt32(o, true) / 2147483648;
        }
      }
      return buffer;
    },
    terminar: function (voz, item) {
      const fila = Navegador.vozes[voz];
      const i = fila.indexOf(item);
      if (i < 0) return;
      fila.splice(i, 1);
      Module['_mirtalan_som_feito'](voz, item.id);
    },
  },
  $Navegador__postset: 'Module.medidas = Navegador.medidas;',

  mirtalan_tela_criar__deps: ['$Navegador'],
  mirtalan_tela_criar: function (largura, altura, celula, linha) {
    const p = Module.pagina;
    for (const c of [p.texto, p.figura, p.lupa]) {
      c.width = largura;
      c.height = altura;
    }
    const ctx = p.texto.getContext('2d');
    // The largest monospace face whose cell fits the console's cell.
    let tamanho = linha;
    for (; tamanho > 4; --tamanho) {
      ctx.font = tamanho + 'px "DejaVu Sans Mono", Consolas, "Courier New", monospace';
      const m = ctx.measureText('M');
      if (m.width <= celula && tamanho <= linha * 0.9) break;
    }
    p.fonte = ctx.font;
    ctx.textBaseline = 'top';
    ctx.fillStyle = '#000000';
    ctx.fillRect(0, 0, largura, altura);
    p.celula = celula;
    p.linha = linha;
    return Math.round(tamanho * 0.8);
  },

  mirtalan_tela_area: function (largura, altura) {
    HEAP32[largura >> 2] = Math.max(640, window.innerWidth || 0);
    HEAP32[altura >> 2] = Math.max(400, window.innerHeight || 0);
  },

  mirtalan_tela_titulo: function (ptr) {
    document.title = UTF8ToString(ptr);
  },

  mirtalan_tela_aviso: function (ptr) {
    Module.pagina.aviso(UTF8ToString(ptr));
  },

  mirtalan_tela_caixa: function (ptr) {
    window.alert(UTF8ToString(ptr));
  },

  // A run of cells at pixel (x, y); `linha` (the whole row as it now reads)
  // goes to the page text.
  mirtalan_tela_texto__deps: ['$Navegador'],
  mirtalan_tela_texto: function (x, y, ptr, n, frente, fundo, indice, linha, colunas) {
    const p = Module.pagina;
    const ctx = p.texto.getContext('2d');
    ctx.fillStyle = Navegador.cor(fundo);
    ctx.fillRect(x, y, n * p.celula, p.linha);
    ctx.fillStyle = Navegador.cor(frente);
    ctx.font = p.fonte;
    ctx.textBaseline = 'top';
    const texto = Navegador.decodificar(ptr, n);
    for (let i = 0; i < n; ++i)
      if (texto[i] !== ' ') ctx.fillText(texto[i], x + i * p.celula, y + Math.round(p.linha * 0.1));
    p.linhaDeTexto(indice, Navegador.decodificar(linha, colunas));
  },

  mirtalan_tela_rolar: function (x, y, largura, altura, dy, fundo) {
    const ctx = Module.pagina.texto.getContext('2d');
    if (dy < altura) ctx.drawImage(Module.pagina.texto, x, y + dy, largura, altura - dy, x, y, largura, altura - dy);
    ctx.fillStyle = Navegador.cor(fundo);
    ctx.fillRect(x, y + Math.max(0, altura - dy), largura, Math.min(dy, altura));
  },

  mirtalan_tela_linha__deps: ['$Navegador'],
  mirtalan_tela_linha: function (indice, linha, colunas) {
    Module.pagina.linhaDeTexto(indice, Navegador.decodificar(linha, colunas));
  },

  mirtalan_tela_caret: function (x, y, largura, altura) {
    Module.pagina.caret(x, y, largura, altura);
  },

  // The picture, pixels 0xRRGGBB top row first, over the text.
  mirtalan_tela_figura: function (ptr, largura, altura, x, y) {
    const ctx = Module.pagina.figura.getContext('2d');
    ctx.clearRect(0, 0, Module.pagina.figura.width, Module.pagina.figura.height);
    if (!ptr) return;
    const imagem = ctx.createImageData(largura, altura);
    const pixels = HEAPU32.subarray(ptr >> 2, (ptr >> 2) + largura * altura);
    for (let i = 0; i < pixels.length; ++i) {
      imagem.data[4 * i] = (pixels[i] >> 16) & 255;
      imagem.data[4 * i + 1] = (pixels[i] >> 8) & 255;
      imagem.data[4 * i + 2] = pixels[i] & 255;
      imagem.data[4 * i + 3] = 255;
    }
    ctx.putImageData(imagem, x, y);
  },

  // The magnifier: the first call after mirtalan_tela_desampliar takes a
  // snapshot of text and picture; each call shows a rectangle of it
  // stretched over the whole screen.
  mirtalan_tela_ampliar: function (x, y, largura, altura) {
    const p = Module.pagina;
    if (!p.instantaneo) {
      p.instantaneo = document.createElement('canvas');
      p.instantaneo.width = p.texto.width;
      p.instantaneo.height = p.texto.height;
      const c = p.instantaneo.getContext('2d');
      c.drawImage(p.texto, 0, 0);
      c.drawImage(p.figura, 0, 0);
    }
    const ctx = p.lupa.getContext('2d');
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(p.instantaneo, x, y, largura, altura, 0, 0, p.lupa.width, p.lupa.height);
    p.lupa.hidden = false;
  },

  mirtalan_tela_desampliar: function () {
    Module.pagina.instantaneo = null;
    Module.pagina.lupa.hidden = true;
  },

  // The canvas's pixels per CSS pixel, for the mouse.
  mirtalan_tela_escala: function () {
    const c = Module.pagina.texto;
    const r = c.getBoundingClientRect();
    return r.width > 0 ? c.width / r.width : 1;
  },

  mirtalan_som_abrir: function () {
    const ctx = Module.pagina.audio;
    return ctx && ctx.state !== 'closed' ? 0 : 6;
  },

  // Queues PCM bytes on a voice; when the piece has been heard,
  // _mirtalan_som_feito(voz, id) is called.
  mirtalan_som_escrever__deps: ['$Navegador'],
  mirtalan_som_escrever: function (voz, ptr, n, taxa, bits, canais, id) {
    const ctx = Module.pagina.audio;
    const fila = Navegador.vozes[voz];
    const fim = fila.length ? fila[fila.length - 1].fim : 0;
    const buffer = Navegador.pcm(ctx, ptr, n, taxa, bits, canais);
    if (!buffer) {
      // Nothing to hear: handed back once what is before it has played.
      const vazio = {fonte: null, fim: Math.max(fim, ctx.currentTime), id: id};
      fila.push(vazio);
      vazio.espera = setTimeout(function () { Navegador.terminar(voz, vazio); },
                                Math.max(0, (vazio.fim - ctx.currentTime) * 1000));
      return;
    }
    const fonte = ctx.createBufferSource();
    fonte.buffer = buffer;
    fonte.connect(ctx.destination);
    const inicio = Math.max(fim, ctx.currentTime);
    const item = {fonte: fonte, fim: inicio + buffer.duration, id: id};
    fonte.onended = function () { Navegador.terminar(voz, item); };
    fila.push(item);
    fonte.start(inicio);
    if (Navegador.medidas.primeiroSom === null)
      Navegador.medidas.primeiroSom = performance.now() + (inicio - ctx.currentTime) * 1000;
  },

  // Silences a voice at once; its pieces are handed back by the caller.
  mirtalan_som_reiniciar__deps: ['$Navegador'],
  mirtalan_som_reiniciar: function (voz) {
    const fila = Navegador.vozes[voz];
    Navegador.vozes[voz] = [];
    const ctx = Module.pagina.audio;
    for (const item of fila) {
      if (item.espera) clearTimeout(item.espera);
      if (!item.fonte) continue;
      item.fonte.onended = null;
      item.fonte.stop();
    }
    if (fila.length && ctx) {
      Navegador.medidas.ultimaParada = ctx.currentTime;
      Navegador.medidas.ultimaParadaMs = performance.now();
    }
  },

  mirtalan_som_tocando__deps: ['$Navegador'],
  mirtalan_som_tocando: function (voz) {
    return Navegador.vozes[voz].length > 0;
  },

  mirtalan_som_laco__deps: ['$Navegador'],
  mirtalan_som_laco: function (ptr, n, taxa, bits, canais) {
    const ctx = Module.pagina.audio;
    if (!ctx) return;
    if (Navegador.laco) Navegador.laco.stop();
    const buffer = Navegador.pcm(ctx, ptr, n, taxa, bits, canais);
    if (!buffer) return;
    const fonte = ctx.createBufferSource();
    fonte.buffer = buffer;
    fonte.loop = true;
    fonte.connect(ctx.destination);
    fonte.start();
    Navegador.laco = fonte;
  },

  mirtalan_som_parar_laco__deps: ['$Navegador'],
  mirtalan_som_parar_laco: function () {
    if (Navegador.laco) Navegador.laco.stop();
    Navegador.laco = null;
  },

  mirtalan_som_bipe: function () {
    const ctx = Module.pagina.audio;
    if (!ctx) return;
    const o = ctx.createOscillator();
    const g = ctx.createGain();
    o.frequency.value = 880;
    g.gain.value = 0.2;
    o.connect(g).connect(ctx.destination);
    o.start();
    o.stop(ctx.currentTime + 0.12);
  },

  // A key went down: the moment by Web Audio's clock, for the benchmark.
  mirtalan_som_marcar_tecla__deps: ['$Navegador'],
  mirtalan_som_marcar_tecla: function () {
    const ctx = Module.pagina.audio;
    if (ctx) Navegador.medidas.ultimaTecla = ctx.currentTime;
    Navegador.medidas.ultimaTeclaMs = performance.now();
  },
});
