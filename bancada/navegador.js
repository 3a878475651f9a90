#!/usr/bin/env node
// The browser build on localhost, in Debian's chromium: the site's size as a
// server sends it (gzip), the time to load it, the time from the first key
// to the first sound, and from a key during a recorded message to the
// sound's stop, by Web Audio's own clock (which moves in steps of its
// rendering quantum, some milliseconds) and by the page's. Each load is in a
// fresh browser profile, so nothing comes from a cache.
// Usage: node bancada/navegador.js [SITE] [RUNS]   (after ./ferramentas/web;
// playwright-core from testes/navegador, installed by its preparar script)
'use strict';
const path = require('path');
const http = require('http');
const raiz = path.resolve(__dirname, '..');
const {chromium} = require(path.join(raiz, 'testes/navegador/node_modules/playwright-core'));
const {servir} = require(path.join(raiz, 'ferramentas/servidor_web.js'));

const site = path.resolve(process.argv[2] || path.join(raiz, 'build-web/site'));
const rodadas = Number(process.argv[3] || 10);
const ARQUIVOS = ['index.html', 'pagina.js', 'estilo.css', 'mirtalan.js', 'mirtalan.wasm', 'mirtalan.data',
                  'mirtalan.tamanho'];

function tamanhoEnviado(endereco, arquivo) {
  return new Promise(function (feito, falhou) {
    http.get(endereco + arquivo, {headers: {'Accept-Encoding': 'gzip'}}, function (r) {
      let n = 0;
      r.on('data', function (d) { n += d.length; });
      r.on('end', function () { feito(n); });
    }).on('error', falhou);
  });
}

function resumo(valores) {
  const v = valores.slice().sort(function (a, b) { return a - b; });
  const mediana = v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  return 'mediana ' + mediana.toFixed(1) + ', min ' + v[0].toFixed(1) + ', max ' + v[v.length - 1].toFixed(1);
}

async function medir(navegador, endereco) {
  const contexto = await navegador.newContext();
  const pagina = await contexto.newPage();
  const t0 = Date.now();
  await pagina.goto(endereco + '?palavras=CASA');
  await pagina.waitForFunction(function () {
    return document.getElementById('estado').textContent.includes('Tecle');
  }, null, {timeout: 60000});
  const carga = Date.now() - t0;
  await pagina.focus('#jogo');
  await pagina.keyboard.press('Enter');
  await pagina.waitForFunction(function () { return window.mirtalan.medidas().primeiroSom != null; },
                               null, {timeout: 10000});
  // Into the message that announces the word (the opening one is heard whole).
  await pagina.waitForFunction(function () {
    return window.mirtalan.diario().some(function (l) { return l.endsWith('som arquivo JGUMAPAL.wav'); });
  }, null, {timeout: 10000});
  await pagina.waitForTimeout(300);
  await pagina.keyboard.press('x');
  await pagina.waitForFunction(function () {
    const m = window.mirtalan.medidas();
    return m.ultimaParada != null && m.ultimaParada >= m.ultimaTecla;
  }, null, {timeout: 10000});
  const m = await pagina.evaluate(function () { return window.mirtalan.medidas(); });
  await contexto.close();
  return {carga: carga, primeiroSom: m.primeiroSom - m.inicio, parada: (m.ultimaParada - m.ultimaTecla) * 1000,
          paradaMs: m.ultimaParadaMs - m.ultimaTeclaMs};
}

servir(site, 0, async function (servidor, endereco) {
  let total = 0;
  for (const arquivo of ARQUIVOS) {
    const n = await tamanhoEnviado(endereco, arquivo);
    total += n;
    console.log(arquivo.padEnd(17) + (n / 1e6).toFixed(2).padStart(7) + ' MB com gzip');
  }
  console.log('site'.padEnd(17) + (total / 1e6).toFixed(2).padStart(7) + ' MB com gzip (limite 12 MB)');

  const navegador = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
  const medidas = [];
  for (let i = 0; i < rodadas; ++i) medidas.push(await medir(navegador, endereco));
  await navegador.close();
  servidor.close();
  const campo = function (nome) { return medidas.map(function (m) { return m[nome]; }); };
  console.log(rodadas + ' rodadas:');
  console.log('  carga da página até "Tecle Enter" (ms): ' + resumo(campo('carga')));
  console.log('  primeira tecla até o primeiro som (ms, limite 1000): ' + resumo(campo('primeiroSom')));
  console.log('  tecla até o som parar, relógio do Web Audio (ms, limite 20): ' + resumo(campo('parada')));
  console.log('  o mesmo pelo relógio da página (ms): ' + resumo(campo('paradaMs')));
});
