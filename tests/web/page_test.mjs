// The game's page in Debian's Chromium, driven through the DevTools protocol with touch
// emulation: the page loads, the splash gives way to the main menu, and taps alone start a
// single-player match. Screenshots of each step go to the folder KW_WEB_SHOTS names.
//   KW_WEB_PAGE=<the built page's folder> KW_WEB_TOOLS=<node_modules with playwright-core>
//   node --test tests/web/page_test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = process.env.KW_WEB_PAGE;
const tools = process.env.KW_WEB_TOOLS;
const browserPath = process.env.KW_CHROMIUM || "/usr/bin/chromium";
const shots = process.env.KW_WEB_SHOTS || "";
if (!pageDir || !tools) throw new Error("KW_WEB_PAGE and KW_WEB_TOOLS must be set");
const { chromium } = createRequire(join(resolve(tools), "noop.js"))("playwright-core");

let server;
let address;
let browser;
let page;
const problems = [];

function startServer() {
  server = spawn(process.execPath, [join(here, "../../app/web/serve.mjs"), "--root", pageDir,
                                    "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((done, fail) => {
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const m = /serving (http:\S+)/.exec(text);
      if (m) done(m[1]);
    });
    server.on("exit", (code) => fail(new Error(`the page server stopped (${code})`)));
  });
}

// Calls one of the module's exported functions (app/web/page_hooks.cpp); its JSON answer.
async function hook(name, ...args) {
  const text = await page.evaluate(([n, a]) => {
    const types = a.map((v) => (typeof v === "number" ? "number" : "string"));
    return window.Module.ccall(n, "string", types, a);
  }, [name, args]);
  return JSON.parse(text);
}
const consoleLine = (line) => hook("kw_console", line);
const pointOf = (path) => hook("kw_page_point", path);

// Polls `probe` until it gives something other than null or false.
async function until(what, probe, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value !== null && value !== false && value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function shot(name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
}

// A finger's tap on the object at PATH, where the game draws it.
async function tap(path) {
  const at = await until(`${path} on the screen`, () => pointOf(path), 10);
  await page.touchscreen.tap(at[0], at[1]);
  // Two animation frames at least, so the game has seen the touch begin and end.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

const shown = async (path) => {
  const a = await consoleLine(`get ${path}.GameObject.activeInHierarchy`);
  return a.value === true;
};

before(async () => {
  address = await startServer();
  browser = await chromium.launch({
    executablePath: browserPath,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
  });
  const context = await browser.newContext({
    viewport: { width: 960, height: 540 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
  });
  page = await context.newPage();
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  // No server runs here: the page's tries to reach one fail, as they would for a player offline.
  page.on("console", (m) => {
    if (m.type() === "error" && !/^WebSocket connection to .* failed/.test(m.text()))
      problems.push(`console: ${m.text()}`);
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

test("the page loads, shows the splash and the main menu, and taps start a single-player match",
     { timeout: 180000 }, async () => {
  await page.goto(address);
  const state = await until("the game to start", () => page.evaluate(() => document.body.dataset.game || null), 90);
  assert.equal(state, "started", "the module started");
  const splash = await consoleLine("get /Main UI/Title.Text.text");
  assert.ok(splash.value, `the splash scene shows its title: ${JSON.stringify(splash)}`);
  await shot("01-splash");

  const offline = "/Main UI/StartGameMenu/MenuWindows/LoginMenu/OfflineButton";
  await until("the main menu", () => shown(offline), 30);
  await shot("02-main-menu");

  await tap(offline);
  await until("the play button", () => shown("/Main UI/StartGameMenu/Buttons/PlayButton"), 10);
  await tap("/Main UI/StartGameMenu/Buttons/PlayButton");
  await tap("/Main UI/StartGameMenu/MenuWindows/PlayGameMenu/SinglePlayerButton");
  await until("the match scene", async () => !(await consoleLine("get GameFlow.Transform.position")).error, 60);
  await until("the difficulty chooser", () => shown("/Main UI/StartGameMenu/DifficultyChooser"), 20);
  await shot("03-match-setup");

  await tap("/Main UI/StartGameMenu/DifficultyChooser/Hard");
  await until("the team chooser", () => shown("/Main UI/StartGameMenu/TeamChooser"), 10);
  await tap("/Main UI/StartGameMenu/TeamChooser/Humans");
  const team = await until("the team to be chosen", async () => {
    const a = await consoleLine("get GameFlow.GameFlowScript.currentTeam");
    return a.value && a.value !== "Not yet chosen" ? a.value : null;
  }, 20);
  assert.equal(team, "Human");
  assert.ok(Math.abs((await consoleLine("get GameFlow.GameFlowScript.difficulty")).value - 1.2) < 1e-6);
  await new Promise((r) => setTimeout(r, 1500));
  await shot("04-match");
  assert.deepEqual(problems, [], "no errors on the page");
});
