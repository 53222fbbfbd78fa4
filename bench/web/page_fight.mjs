// Frames a second of the page in headless Chromium (SwiftShader) during the match scene's fight
// of N test units, staged as bench/render's BM_MatchFrame stages it (kw_stage_fight), and with no
// units. Not a test: a figure for docs/rendering.md. Needs the page built (scripts/web) and
// playwright-core (scripts/web-test installs it):
//   KW_WEB_TOOLS=<node_modules with playwright-core> node bench/web/page_fight.mjs [UNITS] [--trace]
// With --trace the first window is also recorded as the browser's performance trace (through the
// DevTools protocol), and the busy time of each of the browser's threads in it is printed: the
// page's main thread (the module's simulation and drawing calls), the GPU process (where
// SwiftShader rasterises) and the compositor.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const tools = process.env.KW_WEB_TOOLS || join(process.env.HOME, ".cache/kingsward/web-tools/node_modules");
const pageDir = process.env.KW_WEB_PAGE || join(here, "../../build/web/app/web");
const { chromium } = createRequire(join(resolve(tools), "noop.js"))("playwright-core");
const units = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) || 300);
const tracing = process.argv.includes("--trace");

// Busy milliseconds a second of each thread in a trace: the union of its top-level tasks, with
// the longest events inside them.
function summarise(trace, seconds) {
  const names = new Map();
  const threads = new Map();
  for (const e of trace.traceEvents) {
    const key = `${e.pid}:${e.tid}`;
    if (e.ph === "M" && e.name === "thread_name") names.set(key, e.args.name);
    if (e.ph === "M" && e.name === "process_name") names.set(`${e.pid}`, e.args.name);
    if (e.ph !== "X" || !e.dur) continue;
    if (!threads.has(key)) threads.set(key, { top: [], events: new Map() });
    const t = threads.get(key);
    if (e.cat.includes("toplevel")) t.top.push([e.ts, e.ts + e.dur]);
    t.events.set(e.name, (t.events.get(e.name) || 0) + e.dur);
  }
  const rows = [];
  for (const [key, t] of threads) {
    t.top.sort((x, y) => x[0] - y[0]);
    let busy = 0, end = -Infinity;
    for (const [a, b] of t.top) {
      if (b <= end) continue;
      busy += b - Math.max(a, end);
      end = b;
    }
    if (busy < 10000 * seconds) continue;  // under 1 % of the window
    const top = [...t.events].sort((x, y) => y[1] - x[1]).slice(0, 5)
      .map(([n, d]) => `${n} ${(d / 1000 / seconds).toFixed(0)}`).join(", ");
    rows.push([busy, `${names.get(key.split(":")[0]) || "?"} / ${names.get(key) || key}: ` +
               `${(busy / 1000 / seconds).toFixed(0)} ms a second busy (${top})`]);
  }
  for (const [, line] of rows.sort((x, y) => y[0] - x[0])) console.log(`  ${line}`);
}

const server = spawn(process.execPath, [join(here, "../../app/web/serve.mjs"), "--root", pageDir, "--port", "0"],
                     { stdio: ["ignore", "pipe", "inherit"] });
const address = await new Promise((done) => server.stdout.on("data", (d) => {
  const m = /serving (\S+)/.exec(String(d));
  if (m) done(m[1]);
}));
const browser = await chromium.launch({
  executablePath: process.env.KW_CHROMIUM || "/usr/bin/chromium",
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
});
try {
  // KW_WEB_VIEW=WxH draws at another size (1280x720 by default, the desktop benchmark's).
  const [width, height] = (process.env.KW_WEB_VIEW || "1280x720").split("x").map(Number);
  const page = await browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
  // The WebGL calls the module makes, counted: draw calls, and the bytes it hands to buffers and
  // textures.
  await page.addInitScript(() => {
    const calls = (window.__gl = { draws: 0, uploads: 0, uploadBytes: 0, programs: 0 });
    const proto = WebGL2RenderingContext.prototype;
    const count = (name, f) => {
      const original = proto[name];
      proto[name] = function (...args) { f(args); return original.apply(this, args); };
    };
    for (const name of ["drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced",
                        "drawRangeElements"])
      count(name, () => ++calls.draws);
    // The module passes its whole memory and, for a buffer, the length to take from it last.
    for (const name of ["bufferData", "bufferSubData"])
      count(name, (args) => {
        ++calls.uploads;
        calls.uploadBytes += args.length === 5 ? args[4] : (args.find((a) => a && a.byteLength) || {}).byteLength || 0;
      });
    // A texture's pixels: its width and height by four bytes.
    count("texImage2D", (args) => { ++calls.uploads; if (args.length >= 9) calls.uploadBytes += args[3] * args[4] * 4; });
    count("texSubImage2D", (args) => { ++calls.uploads; if (args.length >= 9) calls.uploadBytes += args[4] * args[5] * 4; });
    count("useProgram", () => ++calls.programs);
  });
  await page.goto(address);
  await page.waitForFunction(() => document.body.dataset.game === "started", null, { timeout: 90000 });
  const hook = (name, ...args) => page.evaluate(([n, a]) => JSON.parse(window.Module.ccall(
      n, "string", a.map((v) => (typeof v === "number" ? "number" : "string")), a)), [name, args]);
  // The fight's test units are not shipped with the page: their templates go in with the call.
  const templates = readFileSync(join(here, "../../tests/content/templates/test_units.json"), "utf8");
  const staged = await hook("kw_stage_fight", units, templates);
  if (staged.error) throw new Error(staged.error);
  await page.waitForTimeout(1000);  // the camera settles, the two sides close in
  // Three windows of four seconds; the fight thins out as units fall, so the first is the figure.
  for (let round = 1; round <= 3; ++round) {
    const traced = tracing && round === 1;
    if (traced)
      await browser.startTracing(page, { categories: ["toplevel", "blink", "gpu", "cc", "viz",
                                                      "v8.execute", "disabled-by-default-devtools.timeline"] });
    const a = await hook("kw_counters");
    const glBefore = await page.evaluate(() => ({ ...window.__gl }));
    const start = Date.now();
    await page.waitForTimeout(4000);
    const b = await hook("kw_counters");
    const glAfter = await page.evaluate(() => ({ ...window.__gl }));
    const seconds = (Date.now() - start) / 1000;
    const drawn = b.drawn - a.drawn;
    console.log(`${units} units, window ${round}: ${(drawn / seconds).toFixed(1)} frames drawn a second, ` +
                `${((b.stepped - a.stepped) / seconds).toFixed(1)} game frames a second; a drawn frame: ` +
                `${((b.stepMilliseconds - a.stepMilliseconds) / drawn).toFixed(2)} ms of game frames, ` +
                `${((b.drawMilliseconds - a.drawMilliseconds) / drawn).toFixed(2)} ms of drawing calls`);
    const gl = (key) => ((glAfter[key] - glBefore[key]) / drawn).toFixed(0);
    console.log(`  a drawn frame: ${gl("draws")} draw calls, ${gl("programs")} program switches, ` +
                `${gl("uploads")} uploads of ${(gl("uploadBytes") / 1024).toFixed(0)} KB`);
    if (traced) summarise(JSON.parse(String(await browser.stopTracing())), seconds);
  }
} finally {
  await browser.close();
  server.kill();
}
