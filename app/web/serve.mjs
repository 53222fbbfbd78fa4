// Serves the built page (and nothing else) over HTTP, each file gzip-compressed when the build
// made a .gz copy and the browser takes it. No packages: Node's own http module.
//   node app/web/serve.mjs --root build/web/app/web [--host 127.0.0.1] [--port 8080]
// Prints "serving http://HOST:PORT/" once it listens (port 0 picks a free one).
import { createServer } from "node:http";
import { stat, readFile } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = resolve(option("--root", "."));
const host = option("--host", "127.0.0.1");
const port = Number(option("--port", "8080"));

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

async function exists(file) {
  try {
    return (await stat(file)).isFile();
  } catch {
    return false;
  }
}

const server = createServer(async (request, response) => {
  try {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405).end();
      return;
    }
    const url = new URL(request.url, "http://page");
    let path = decodeURIComponent(url.pathname);
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    if (!(await exists(file))) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    const gzip = /\bgzip\b/.test(request.headers["accept-encoding"] || "") && (await exists(file + ".gz"));
    const body = await readFile(gzip ? file + ".gz" : file);
    const headers = {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      "Content-Length": body.length,
      // A rebuilt page must not be mixed with an old module from the browser's cache.
      "Cache-Control": "no-cache",
    };
    if (gzip) headers["Content-Encoding"] = "gzip";
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : body);
  } catch (e) {
    response.writeHead(500, { "Content-Type": "text/plain" }).end(String(e) + "\n");
  }
});

server.listen(port, host, () => {
  const address = server.address();
  const shown = address.family === "IPv6" ? `[${address.address}]` : address.address;
  console.log(`serving http://${shown}:${address.port}/`);
});
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => server.close(() => process.exit(0)));
