// The game's page in Debian's Chromium, driven through the DevTools protocol with touch
// emulation: the page loads, the splash gives way to the main menu, and taps alone start a
// single-player match, where a finger drags a card onto a slot, swipes to the wave button and
// to the King, and buys a King upgrade. Screenshots of each step go to the folder KW_WEB_SHOTS
// names.
//   KW_WEB_PAGE=<the built page's folder> KW_WEB_TOOLS=<node_modules with playwright-core>
//   node --test tests/web/page_test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = process.env.KW_WEB_PAGE;
const tools = process.env.KW_WEB_TOOLS;
const browserPath = process.env.KW_CHROMIUM || "/usr/bin/chromium";
const shots = process.env.KW_WEB_SHOTS || "";
const desktopConsole = process.env.KW_DESKTOP_CONSOLE || "";
const serverBinary = process.env.KW_SERVER || "";
if (!pageDir || !tools) throw new Error("KW_WEB_PAGE and KW_WEB_TOOLS must be set");
const { chromium } = createRequire(join(resolve(tools), "noop.js"))("playwright-core");

let server;
let address;
let browser;
let page;
let cdp;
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
  return hookOn(page, name, ...args);
}
async function hookOn(page, name, ...args) {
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

// Waits for `count` of the page's animation frames, each of which runs the game's due frames.
const frames = (count) => page.evaluate((n) => new Promise((done) => {
  const next = () => (n-- > 0 ? requestAnimationFrame(next) : done());
  next();
}), count);

// One finger from `from` to `to` (CSS pixels) in `steps` moves, a frame apart.
async function stroke(from, to, steps) {
  const touch = (type, at) => cdp.send("Input.dispatchTouchEvent",
                                       { type, touchPoints: at ? [{ x: at[0], y: at[1] }] : [] });
  await touch("touchStart", from);
  await frames(1);
  for (let i = 1; i <= steps; ++i) {
    await touch("touchMove", [from[0] + ((to[0] - from[0]) * i) / steps,
                              from[1] + ((to[1] - from[1]) * i) / steps]);
    await frames(1);
  }
  await touch("touchEnd", null);
  await frames(2);
}

const read = async (target) => {
  const a = await consoleLine(`get ${target}`);
  if (a.error) throw new Error(`get ${target}: ${a.error}`);
  return a.value;
};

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
  cdp = await context.newCDPSession(page);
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

test("the page loads to the main menu, and a finger starts a single-player match and plays it",
     { timeout: 280000 }, async () => {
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

  // A card dragged onto a slot buys its unit at the card's price.
  const bank = "/Main UI/ResourcePanel.ResourceHandler";
  const gold = await read(`${bank}.gold`);
  const card = await until("the first card", () => pointOf("/Main UI/Build Overlay/Cards/Fronts/0/Card"), 10);
  const slot = await until("the slot", () => pointOf("/BuildGrid/Slot3"), 10);
  await stroke(card, slot, 8);
  await frames(5);
  const slotTree = (await consoleLine("dump /BuildGrid/Slot3")).value;
  assert.equal(slotTree.children.length, 1, "the unit stands on the slot");
  assert.ok(await read(`${bank}.gold`) < gold, "the unit was paid for");
  await shot("05-card-on-slot");

  // A swipe down offers the start-the-wave-now button, whose tap starts wave 1.
  const flow = "GameFlow.GameFlowScript";
  assert.equal(await read(`${flow}.waveActive`), false);
  await stroke([480, 133], [480, 267], 4);
  await frames(80);
  await tap("/Main UI/NextWaveBtn");
  await frames(5);
  assert.equal(await read(`${flow}.waveActive`), true, "the wave started");
  assert.equal(await read(`${flow}.waveNumber`), 1);
  await shot("06-wave-1");

  // Up to the King: a hit-point upgrade costs 50 ore.
  await stroke([480, 267], [480, 133], 4);
  await frames(80);
  const ore = await read(`${bank}.wood`);
  await tap("/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons/HitpointsBtn");
  await frames(3);
  assert.equal(await read(`${bank}.wood`), ore - 50, "the upgrade was paid for in ore");
  await shot("07-king-upgrade");

  // The King and the footguard hold the first wave; it ends when its last minion is gone. The
  // frames drawn meanwhile are logged, a figure for docs/web.md rather than a check.
  const before = await hook("kw_counters");
  const gameTime = await read(`${flow}.gameTime`);
  const started = Date.now();
  await until("the first wave to end", async () => !(await read(`${flow}.waveActive`)), 200);
  const after = await hook("kw_counters");
  const seconds = (Date.now() - started) / 1000;
  const drawn = after.drawn - before.drawn;
  console.log(`wave 1 took ${seconds.toFixed(1)} s (${((await read(`${flow}.gameTime`)) - gameTime).toFixed(1)} s ` +
              `of game time): ${(drawn / seconds).toFixed(1)} frames drawn and ` +
              `${((after.stepped - before.stepped) / seconds).toFixed(1)} game frames a second, ` +
              `${((after.drawMilliseconds - before.drawMilliseconds) / drawn).toFixed(2)} ms ` +
              "of drawing calls a frame");
  assert.equal(await read(`${flow}.waveNumber`), 1);
  assert.ok(await read("/King.BaseBehaviour.hitpoint") > 0, "the King stands");
  await shot("08-wave-1-over");
  assert.deepEqual(problems, [], "no errors on the page");
});

test("a console script prints the same lines in the page as in the desktop's headless console",
     { timeout: 120000, skip: !existsSync(desktopConsole) && "no desktop kingsward-console built" },
     async () => {
  if (!(await page.evaluate(() => document.body.dataset.game === "started"))) {
    await page.goto(address);
    await until("the game to start", () => page.evaluate(() => document.body.dataset.game === "started"), 90);
  }
  const script = join(here, "same_match.console");
  const desktop = await new Promise((done, fail) => {
    const run = spawn(desktopConsole, [script, "--settings", join(process.env.TMPDIR || "/tmp",
                                       `kw-web-same-${process.pid}.json`)]);
    let out = "";
    run.stdout.on("data", (chunk) => (out += chunk));
    run.on("error", fail);
    run.on("exit", (code) => (code === 0 ? done(out) : fail(new Error(`exit ${code}`))));
  });
  const text = readFileSync(script, "utf8");
  const inPage = await page.evaluate((t) => window.Module.ccall("kw_run_script", "string", ["string"], [t]), text);
  const a = desktop.trim().split("\n");
  const b = inPage.trim().split("\n");
  assert.ok(a.length > 20, "the desktop console answered every line");
  for (let i = 0; i < Math.max(a.length, b.length); ++i)
    assert.equal(b[i], a[i], `line ${i + 1} of the answers differs`);
});

test("the page makes an account on kingsward-server and logs into it, typed on the page's keyboard",
     { timeout: 120000, skip: !existsSync(serverBinary) && "no kingsward-server built" }, async () => {
  const data = mkdtempSync(join(tmpdir(), "kw-web-server-"));
  const server = spawn(serverBinary, ["--port", "0", "--relay-port", "0", "--database",
                                      join(data, "server.sqlite")], { stdio: ["ignore", "pipe", "inherit"] });
  const context = await browser.newContext({
    viewport: { width: 960, height: 540 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
  });
  try {
    const port = await new Promise((done, fail) => {
      let text = "";
      server.stdout.on("data", (chunk) => {
        text += chunk;
        const m = / port=(\d+)/.exec(text);
        if (m) done(m[1]);
      });
      server.on("exit", (code) => fail(new Error(`kingsward-server stopped (${code})`)));
    });
    const online = await context.newPage();
    const errors = [];
    online.on("pageerror", (e) => errors.push(e.message));
    await online.goto(`${address}?server=127.0.0.1:${port}`);
    await until("the game to start", () => online.evaluate(() => document.body.dataset.game === "started"), 90);
    const run = (line) => hookOn(online, "kw_console", line);
    const isShown = async (path) => (await run(`get ${path}.GameObject.activeInHierarchy`)).value === true;
    const tapOn = async (path) => {
      const at = await until(`${path} on the screen`, () => hookOn(online, "kw_page_point", path), 10);
      await online.touchscreen.tap(at[0], at[1]);
      await online.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    };
    // A tap on a text field raises the page's keyboard; what is typed there goes to the field.
    const typeInto = async (path, text) => {
      await tapOn(path);
      await online.keyboard.type(text);
    };
    const windows = "/Main UI/StartGameMenu/MenuWindows";
    await until("the main menu", () => isShown(`${windows}/LoginMenu/CreateAccountButton`), 40);
    await tapOn(`${windows}/LoginMenu/CreateAccountButton`);
    await until("the new account window", () => isShown(`${windows}/CreateAccount/UsernameInput`), 10);
    await typeInto(`${windows}/CreateAccount/UsernameInput`, "webplayer");
    await typeInto(`${windows}/CreateAccount/PasswordInput`, "secret12");
    await tapOn(`${windows}/CreateAccount/RegisterButton`);
    await until("the login window after registering", () => isShown(`${windows}/LoginMenu/LoginButton`), 20);
    await typeInto(`${windows}/LoginMenu/UsernameInput`, "webplayer");
    await typeInto(`${windows}/LoginMenu/PasswordInput`, "secret12");
    await tapOn(`${windows}/LoginMenu/LoginButton`);
    const account = await until("the login", async () => {
      const t = (await run("get AccountName.Text.text")).value;
      return t && t.startsWith("Logged in") ? t : null;
    }, 20);
    assert.equal(account, "Logged in as webplayer");
    if (shots) await online.screenshot({ path: join(shots, "09-online-logged-in.png") });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    server.kill();
    rmSync(data, { recursive: true, force: true });
  }
});

test("two pages find each other through a local kingsward-server and play one match over its relay",
     { timeout: 200000, skip: !existsSync(serverBinary) && "no kingsward-server built" }, async () => {
  const data = mkdtempSync(join(tmpdir(), "kw-web-match-"));
  const server = spawn(serverBinary, ["--port", "0", "--relay-port", "0", "--database",
                                      join(data, "server.sqlite")], { stdio: ["ignore", "pipe", "inherit"] });
  const contexts = [];
  try {
    const port = await new Promise((done, fail) => {
      let text = "";
      server.stdout.on("data", (chunk) => {
        text += chunk;
        const m = / port=(\d+)/.exec(text);
        if (m) done(m[1]);
      });
      server.on("exit", (code) => fail(new Error(`kingsward-server stopped (${code})`)));
    });
    const windows = "/Main UI/StartGameMenu/MenuWindows";
    const player = async (name) => {
      const context = await browser.newContext({
        viewport: { width: 960, height: 540 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
      });
      contexts.push(context);
      const p = await context.newPage();
      await p.goto(`${address}?server=127.0.0.1:${port}`);
      await until(`${name}'s game to start`, () => p.evaluate(() => document.body.dataset.game === "started"), 90);
      const run = (line) => hookOn(p, "kw_console", line);
      const g = {
        name, page: p, run,
        read: async (target) => (await run(`get ${target}`)).value,
        shown: async (path) => (await run(`get ${path}.GameObject.activeInHierarchy`)).value === true,
        tap: async (path) => {
          const at = await until(`${path} on ${name}'s screen`, () => hookOn(p, "kw_page_point", path), 10);
          await p.touchscreen.tap(at[0], at[1]);
          await p.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        },
      };
      g.type = async (path, text) => {
        await g.tap(path);
        await p.keyboard.type(text);
      };
      return g;
    };
    const a = await player("alba");
    const b = await player("brann");
    for (const g of [a, b]) {
      await until("the main menu", () => g.shown(`${windows}/LoginMenu/CreateAccountButton`), 40);
      await g.tap(`${windows}/LoginMenu/CreateAccountButton`);
      await until("the new account window", () => g.shown(`${windows}/CreateAccount/UsernameInput`), 10);
      await g.type(`${windows}/CreateAccount/UsernameInput`, g.name);
      await g.type(`${windows}/CreateAccount/PasswordInput`, "secret12");
      await g.tap(`${windows}/CreateAccount/RegisterButton`);
      await until("the login window", () => g.shown(`${windows}/LoginMenu/LoginButton`), 20);
      await g.type(`${windows}/LoginMenu/UsernameInput`, g.name);
      await g.type(`${windows}/LoginMenu/PasswordInput`, "secret12");
      await g.tap(`${windows}/LoginMenu/LoginButton`);
      await until(`${g.name} logged in`, async () => (await g.read("AccountName.Text.text")) === `Logged in as ${g.name}`, 20);
    }
    for (const g of [a, b]) {
      await g.tap("/Main UI/StartGameMenu/Buttons/PlayButton");
      await g.tap(`${windows}/PlayGameMenu/MultiplayerButton`);
      await g.tap(`${windows}/MultiplayerMenu/FindMatchButton`);
      await g.tap(`${windows}/DifficultyWindow/NormalMatchButton`);
    }
    const humans = "/Main UI/StartGameMenu/TeamChooser/Humans";
    for (const g of [a, b])
      await until(`${g.name}'s team chooser in the match scene`, () => g.shown(humans), 60);
    for (const g of [a, b]) await g.tap(humans);
    for (const g of [a, b]) {
      await until(`${g.name}'s first state from the opponent`, async () =>
        (await g.read("NetworkManager.DataGatherer.packetReceived")) === true, 30);
      assert.equal(await g.read("/Main UI/MultiplayerInfo/PlayerName.Text.text"), g === a ? "brann" : "alba");
    }
    if (shots) await a.page.screenshot({ path: join(shots, "10-online-match.png") });

    // Each page shows the other's lane state as it comes through the relay.
    await a.run("call /Main UI/ResourcePanel.ResourceHandler.AddNetworth [1234]");
    await until("alba's networth on brann's page", async () => {
      const tree = (await b.run("dump /Main UI/MultiplayerInfo")).value;
      return JSON.stringify(tree).includes('"text":"1234"');
    }, 30);
  } finally {
    for (const c of contexts) await c.close();
    server.kill();
    rmSync(data, { recursive: true, force: true });
  }
});
