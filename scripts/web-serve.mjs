#!/usr/bin/env node
// Serves a folder (build-web/web/, the page, by default) on localhost for a browser: the right types for
// .wasm and .data, cross-origin isolation headers (a build with threads needs them; one
// without is not hurt), and no caching, so that a rebuilt game is the one loaded.
// Localhost is a secure context: the camera and the sensors work there as on HTTPS.
//
//   node scripts/web-serve.mjs [FOLDER] [--port N] [--host H]
//
// Imported, it gives serve(folder, {port, host}), resolving to the server (port 0: any).
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.y4m': 'application/octet-stream',
};

export function serve(folder, { port = 8080, host = '127.0.0.1', quiet = true } = {}) {
  const root = path.resolve(folder);
  const server = createServer(async (req, res) => {
    const headers = {
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    };
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400, headers).end('bad request\n');
      return;
    }
    // Only files under the folder: a path that climbs out of it is not found.
    let file = path.resolve(root, '.' + pathname);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(404, headers).end('not found\n');
      return;
    }
    try {
      let stat = await fs.stat(file);
      if (stat.isDirectory()) {
        file = path.join(file, 'index.html');
        stat = await fs.stat(file);
      }
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, headers).end();
        return;
      }
      headers['Content-Type'] = kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
      headers['Content-Length'] = stat.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else createReadStream(file).pipe(res);
      if (!quiet) console.log(`${req.method} ${pathname} 200`);
    } catch {
      res.writeHead(404, headers).end('not found\n');
      if (!quiet) console.log(`${req.method} ${pathname} 404`);
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let folder = "build-web/web", port = 8080, host = '127.0.0.1';
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--host') host = args[++i];
    else folder = args[i];
  }
  const server = await serve(folder, { port, host, quiet: false });
  const { port: bound } = server.address();
  console.log(`Serving ${path.resolve(folder)} at http://${host === '0.0.0.0' ? 'localhost' : host}:${bound}/ (Ctrl+C stops)`);
}
