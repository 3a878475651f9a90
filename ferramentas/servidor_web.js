#!/usr/bin/env node
// A static web server for the browser build: node servidor_web.js PASTA
// [PORTA] serves PASTA at http://localhost:PORTA/ (8080 by default; 0 picks
// a free port), compressed with gzip for browsers that accept it, as a
// web server would send the site. Prints "servindo http://localhost:N/"
// once it listens.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const TIPOS = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

function servir(raiz, porta, pronto) {
  raiz = path.resolve(raiz);
  const comprimidos = new Map();  // a file's gzip, made once
  const servidor = http.createServer(function (pedido, resposta) {
    let nome;
    try {
      nome = decodeURIComponent(new URL(pedido.url, 'http://localhost').pathname);
    } catch (e) {
      resposta.writeHead(400).end();
      return;
    }
    if (nome.endsWith('/')) nome += 'index.html';
    const arquivo = path.join(raiz, path.normalize(nome));
    if (!arquivo.startsWith(raiz + path.sep) || !fs.existsSync(arquivo) || !fs.statSync(arquivo).isFile()) {
      resposta.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'}).end('não encontrado\n');
      return;
    }
    const cabecalhos = {'Content-Type': TIPOS[path.extname(arquivo)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache'};
    let corpo = fs.readFileSync(arquivo);
    if (/\bgzip\b/.test(pedido.headers['accept-encoding'] || '')) {
      const chave = arquivo + ':' + fs.statSync(arquivo).mtimeMs;
      if (!comprimidos.has(chave)) comprimidos.set(chave, zlib.gzipSync(corpo, {level: 9}));
      corpo = comprimidos.get(chave);
      cabecalhos['Content-Encoding'] = 'gzip';
    }
    cabecalhos['Content-Length'] = corpo.length;
    resposta.writeHead(200, cabecalhos);
    resposta.end(pedido.method === 'HEAD' ? undefined : corpo);
  });
  servidor.listen(porta, '127.0.0.1', function () {
    pronto(servidor, 'http://localhost:' + servidor.address().port + '/');
  });
  return servidor;
}

module.exports = {servir};

if (require.main === module) {
  const [pasta, porta] = process.argv.slice(2);
  if (!pasta) {
    console.error('uso: servidor_web.js PASTA [PORTA]');
    process.exit(2);
  }
  servir(pasta, porta === undefined ? 8080 : Number(porta), function (s, endereco) {
    console.log('servindo ' + endereco);
  });
}
