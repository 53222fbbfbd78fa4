// Frames a second of the page in headless Chromium (SwiftShader) during the match scene's fight
// of N test units, staged as bench/render's BM_MatchFrame stages it (kw_stage_fight), and with no
// units. Not a test: a figure for docs/rendering.md. Needs the page built (scripts/web) and
// playwright-core (scripts/web-test installs it):
//   KW_WEB_TOOLS=<node_modules with playwright-core> node bench/web/page_fight.mjs [UNITS]
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const tools = process.env.KW_WEB_TOOLS || join(process.env.HOME, ".cache/kingsward/web-tools/node_modules");
const pageDir = process.env.KW_WEB_PAGE || join(here, "../../build/web/app/web");
const { chromium } = createRequire(join(resolve(tools), "noop.js"))("playwright-core");
const units = Number(process.argv[2] || 300);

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
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  await page.goto(address);
  await page.waitForFunction(() => document.body.dataset.game === "started", null, { timeout: 90000 });
  const hook = (name, ...args) => page.evaluate(([n, a]) => JSON.parse(window.Module.ccall(
      n, "string", a.map((v) => (typeof v === "number" ? "number" : "string")), a)), [name, args]);
  const staged = await hook("kw_stage_fight", units);
  if (staged.error) throw new Error(staged.error);
  await page.waitForTimeout(1000);  // the camera settles, the two sides close in
  // Three windows of four seconds; the fight thins out as units fall, so the first is the figure.
  for (let round = 1; round <= 3; ++round) {
    const a = await hook("kw_counters");
    const start = Date.now();
    await page.waitForTimeout(4000);
    const b = await hook("kw_counters");
    const seconds = (Date.now() - start) / 1000;
    const drawn = b.drawn - a.drawn;
    console.log(`${units} units, window ${round}: ${(drawn / seconds).toFixed(1)} frames drawn a second, ` +
                `${((b.stepped - a.stepped) / seconds).toFixed(1)} game frames a second, ` +
                `${((b.drawMilliseconds - a.drawMilliseconds) / drawn).toFixed(2)} ms of drawing calls a frame`);
  }
} finally {
  await browser.close();
  server.kill();
}
