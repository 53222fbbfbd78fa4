// The game's page in Debian's Chromium, driven through the DevTools protocol with touch
// emulation: the page loads behind its loading bar, asks to be turned when held upright, goes
// full screen on the first tap, and taps alone start a single-player match, where a finger drags
// a card onto a slot, swipes to each screen, buys a King upgrade and plays the first wave; the
// tutorial's first steps; the same match in the page and in the desktop's console; and two pages
// that log into a local kingsward-server and play an online match to its end. Screenshots of each
// step go to the folder KW_WEB_SHOTS names.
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
let page;  // the single-player match's page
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

// Calls one of the module's exported functions (app/web/page_hooks.cpp) on page P; its JSON
// answer.
async function hookOn(p, name, ...args) {
  const text = await p.evaluate(([n, a]) => {
    const types = a.map((v) => (typeof v === "number" ? "number" : "string"));
    return window.Module.ccall(n, "string", types, a);
  }, [name, args]);
  return JSON.parse(text);
}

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

async function shotOf(p, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await p.screenshot({ path: join(shots, `${name}.png`) });
}

// The camera screen the main camera stands at ("build", "worker", "king", "multiplayer"), or
// null while it moves between them.
async function screenOf(run) {
  const at = (await run("get /Main Camera.Transform.position")).value;
  if (!at) return null;
  for (const [name, field] of [["build", "buildCameraPos"], ["worker", "workerCameraPos"],
                               ["king", "kingCameraPos"], ["multiplayer", "multiplayerPos"]]) {
    const spot = (await run(`get GameFlow.GameFlowScript.${field}`)).value;
    if (spot && at.every((v, i) => Math.abs(v - spot[i]) < 0.01)) return name;
  }
  return null;
}

// A finger's stroke of 200 CSS pixels (400 of the game's canvas) through the upper screen, clear
// of the build overlay, as the desktop console's `swipe` makes it.
const swipes = {
  up: [[480, 315], [480, 115]], down: [[480, 115], [480, 315]],
  left: [[580, 215], [380, 215]], right: [[380, 215], [580, 215]],
};

// What a test does on page P, through its DevTools session SESSION: the module's hooks, the game
// console, and a finger's taps, strokes and swipes.
function driver(p, session) {
  const d = {};
  d.hook = (name, ...args) => hookOn(p, name, ...args);
  d.consoleLine = (line) => d.hook("kw_console", line);
  d.pointOf = (path) => d.hook("kw_page_point", path);
  d.shot = (name) => shotOf(p, name);
  // Waits for `count` of the page's animation frames, each of which runs the game's due frames.
  d.frames = (count) => p.evaluate((n) => new Promise((done) => {
    const next = () => (n-- > 0 ? requestAnimationFrame(next) : done());
    next();
  }), count);
  // A finger's tap on the object at PATH, where the game draws it; two animation frames at
  // least follow, so the game has seen the touch begin and end.
  d.tap = async (path) => {
    const at = await until(`${path} on the screen`, () => d.pointOf(path), 10);
    await p.touchscreen.tap(at[0], at[1]);
    await d.frames(2);
  };
  // One finger from `from` to `to` (CSS pixels) in `steps` moves, a frame apart.
  d.stroke = async (from, to, steps) => {
    const touch = (type, at) => session.send("Input.dispatchTouchEvent",
                                             { type, touchPoints: at ? [{ x: at[0], y: at[1] }] : [] });
    await touch("touchStart", from);
    await d.frames(1);
    for (let i = 1; i <= steps; ++i) {
      await touch("touchMove", [from[0] + ((to[0] - from[0]) * i) / steps,
                                from[1] + ((to[1] - from[1]) * i) / steps]);
      await d.frames(1);
    }
    await touch("touchEnd", null);
    await d.frames(2);
  };
  d.swipe = (direction) => d.stroke(...swipes[direction], 5);
  d.read = async (target) => {
    const a = await d.consoleLine(`get ${target}`);
    if (a.error) throw new Error(`get ${target}: ${a.error}`);
    return a.value;
  };
  d.shown = async (path) => (await d.consoleLine(`get ${path}.GameObject.activeInHierarchy`)).value === true;
  d.at = () => screenOf(d.consoleLine);
  return d;
}
const touchContext = () => browser.newContext({
  viewport: { width: 960, height: 540 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
});
// Page errors and console errors, but not the page's failed tries to reach a server: none runs
// for the offline pages, as for a player offline.
function watchProblems(p, into) {
  p.on("pageerror", (e) => into.push(`page error: ${e.message}`));
  p.on("console", (m) => {
    if (m.type() === "error" && !/^WebSocket connection to .* failed/.test(m.text()))
      into.push(`console: ${m.text()}`);
  });
}

before(async () => {
  address = await startServer();
  browser = await chromium.launch({
    executablePath: browserPath,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"],
  });
  const context = await touchContext();
  page = await context.newPage();
  cdp = await context.newCDPSession(page);
  watchProblems(page, problems);
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// The loading bar's width (a percentage) and text at each change.
function watchLoadingBar() {
  window.__bar = [];
  document.addEventListener("DOMContentLoaded", () => {
    const fill = document.getElementById("loading-fill");
    const status = document.getElementById("loading-status");
    const note = () => window.__bar.push([parseFloat(fill.style.width) || 0, status.textContent]);
    new MutationObserver(note).observe(fill, { attributes: true });
  });
}
const barWidth = () => page.evaluate(() => parseFloat(document.getElementById("loading-fill").style.width) || 0);

const singlePlayer = ["the page loads to the main menu, and a finger starts a single-player match and plays it",
                      { timeout: 420000 }, async () => {
  const { hook, consoleLine, pointOf, shot, tap, frames, stroke, read, shown, swipe, at } = driver(page, cdp);
  // A slow line (1.5 MB/s), so that the loading bar is seen on its way.
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions",
                 { offline: false, latency: 20, downloadThroughput: 1.5e6, uploadThroughput: -1 });
  await page.addInitScript(watchLoadingBar);
  await page.goto(address, { waitUntil: "domcontentloaded" });
  await until("the loading bar on its way", async () => {
    const w = await barWidth();
    return w >= 20 && w <= 80;
  }, 30);
  await shot("01-loading");
  const state = await until("the game to start", () => page.evaluate(() => document.body.dataset.game || null), 90);
  await cdp.send("Network.emulateNetworkConditions",
                 { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  assert.equal(state, "started", "the module started");
  const bar = await page.evaluate(() => window.__bar);
  const widths = bar.map(([w]) => w);
  assert.ok(widths.some((w) => w > 0 && w < 100), `the bar stood between empty and full: ${widths}`);
  for (let i = 1; i < widths.length; ++i) assert.ok(widths[i] >= widths[i - 1], `the bar never goes back: ${widths}`);
  assert.equal(widths.at(-1), 100);
  assert.ok(bar.some(([, text]) => /^Loading… \d+%$/.test(text)), `the bar counts in per cent: ${JSON.stringify(bar)}`);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("loading")).display), "none",
               "the loading screen goes once the game runs");
  const splash = await consoleLine("get /Main UI/Title.Text.text");
  assert.ok(splash.value, `the splash scene shows its title: ${JSON.stringify(splash)}`);
  await shot("02-splash");

  const offline = "/Main UI/StartGameMenu/MenuWindows/LoginMenu/OfflineButton";
  await until("the main menu", () => shown(offline), 30);
  await shot("03-main-menu");

  // Held upright, the page asks for the phone to be turned; the game runs on underneath and
  // takes the whole view again once the phone is turned back.
  const prompt = () => page.evaluate(() => getComputedStyle(document.getElementById("rotate")).display);
  assert.equal(await prompt(), "none");
  await page.setViewportSize({ width: 540, height: 960 });
  await until("the portrait prompt", async () => (await prompt()) === "flex", 5);
  const steppedBefore = (await hook("kw_counters")).stepped;
  await frames(10);
  assert.ok((await hook("kw_counters")).stepped > steppedBefore, "the game runs behind the prompt");
  await shot("04-portrait-prompt");
  await page.setViewportSize({ width: 960, height: 540 });
  await until("the prompt gone", async () => (await prompt()) === "none", 5);
  await frames(3);
  assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [960, 540],
                   "the canvas is drawn at the view's size again");

  // The first tap asks for full screen, as browsers allow it only from a gesture.
  assert.equal(await page.evaluate(() => document.fullscreenElement), null);
  await tap(offline);
  await until("full screen", () => page.evaluate(() => document.fullscreenElement !== null), 5);
  await until("the play button", () => shown("/Main UI/StartGameMenu/Buttons/PlayButton"), 10);
  await tap("/Main UI/StartGameMenu/Buttons/PlayButton");
  await tap("/Main UI/StartGameMenu/MenuWindows/PlayGameMenu/SinglePlayerButton");
  await until("the match scene", async () => !(await consoleLine("get GameFlow.Transform.position")).error, 60);
  await until("the difficulty chooser", () => shown("/Main UI/StartGameMenu/DifficultyChooser"), 20);
  await shot("05-match-setup");

  await tap("/Main UI/StartGameMenu/DifficultyChooser/Hard");
  await until("the team chooser", () => shown("/Main UI/StartGameMenu/TeamChooser"), 10);
  await tap("/Main UI/StartGameMenu/TeamChooser/Humans");
  const team = await until("the team to be chosen", async () => {
    const a = await consoleLine("get GameFlow.GameFlowScript.currentTeam");
    return a.value && a.value !== "Not yet chosen" ? a.value : null;
  }, 20);
  assert.equal(team, "Human");
  assert.ok(Math.abs((await consoleLine("get GameFlow.GameFlowScript.difficulty")).value - 1.2) < 1e-6);
  // The build phase is held open while the steps below visit the screens, which may take longer
  // than its 25 s countdown on a busy machine: the wave is started by its button.
  assert.ok((await read("GameFlow.GameFlowScript.buildingTime")) > 20, "the countdown runs");
  await consoleLine("set GameFlow.GameFlowScript.buildingTime 900");
  await new Promise((r) => setTimeout(r, 1500));
  await shot("06-match");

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
  await shot("07-card-on-slot");

  // Left of the build screen is the multiplayer screen (alone, it says there is no opponent),
  // right of it the worker screen with the mercenaries; each swipe back returns to the build
  // screen, where the cards show again.
  const cards = "/Main UI/Build Overlay/Cards";
  assert.equal(await at(), "build");
  for (const [away, back, name, panel] of [
    ["left", "right", "multiplayer", "/Main UI/NoMultiplayerWindow"],
    ["right", "left", "worker", "/Main UI/SendOverlay/SendPanel/Silhouettes"],
  ]) {
    await swipe(away);
    await until(`the ${name} screen`, async () => (await at()) === name, 10);
    await until(`the ${name} screen's panel`, () => shown(panel), 5);
    assert.equal(await shown(cards), false, `no cards on the ${name} screen`);
    await shot(name === "multiplayer" ? "08-swipe-left" : "09-swipe-right");
    await swipe(back);
    await until(`the build screen after the ${name} screen`, async () => (await at()) === "build", 10);
    await until("the cards", () => shown(cards), 5);
  }

  // A swipe down offers the start-the-wave-now button, whose tap starts wave 1.
  const flow = "GameFlow.GameFlowScript";
  assert.equal(await read(`${flow}.waveActive`), false);
  await swipe("down");
  await until("the start-the-wave-now button", () => shown("/Main UI/NextWaveBtn/Look"), 10);
  await tap("/Main UI/NextWaveBtn");
  await frames(5);
  assert.equal(await read(`${flow}.waveActive`), true, "the wave started");
  assert.equal(await read(`${flow}.waveNumber`), 1);
  await shot("10-wave-1");

  // Up to the King: a hit-point upgrade costs 50 ore.
  await swipe("up");
  await until("the King's screen", async () => (await at()) === "king", 10);
  await until("the King's upgrades",
              () => shown("/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons/HitpointsBtn"), 5);
  const ore = await read(`${bank}.wood`);
  await tap("/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons/HitpointsBtn");
  await frames(3);
  assert.equal(await read(`${bank}.wood`), ore - 50, "the upgrade was paid for in ore");
  await shot("11-king-upgrade");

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
  await shot("12-wave-1-over");
  assert.deepEqual(problems, [], "no errors on the page");
}];

const sameMatch = ["a console script prints the same lines in the page as in the desktop's headless console",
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
}];

const tutorial = ["the tutorial's first steps in the page, by taps, a drag and swipes",
                  { timeout: 240000 }, async () => {
  const context = await touchContext();
  const page = await context.newPage();
  const errors = [];
  watchProblems(page, errors);
  const { consoleLine, pointOf, shot, tap, frames, stroke, read, shown, swipe } =
    driver(page, await context.newCDPSession(page));
  await page.goto(address);
  await until("the game to start", () => page.evaluate(() => document.body.dataset.game === "started"), 90);
  const offline = "/Main UI/StartGameMenu/MenuWindows/LoginMenu/OfflineButton";
  await until("the main menu", () => shown(offline), 30);
  await tap(offline);
  await until("the play button", () => shown("/Main UI/StartGameMenu/Buttons/PlayButton"), 10);
  await tap("/Main UI/StartGameMenu/Buttons/PlayButton");
  await tap("/Main UI/StartGameMenu/MenuWindows/PlayGameMenu/TutorialButton");
  const order = async () => {
    const a = await consoleLine("call TutorialManager.TutorialManager.CurrentOrder []");
    return a.error ? null : a.value;
  };
  await until("the tutorial scene", async () => (await order()) === 0, 60);
  await until("the welcome sign", () => shown("/Main UI/Tutorial/WelcomeSign/StartBtn"), 10);
  await shot("13-tutorial-welcome");

  // Each step is done as a player does it; the tutorial moves to the next step's order.
  const center = async () => {
    await page.touchscreen.tap(480, 270);
    await frames(2);
  };
  const steps = [
    ["Start", () => tap("/Main UI/Tutorial/WelcomeSign/StartBtn"), 1],
    ["a difficulty", () => tap("/Main UI/StartGameMenu/DifficultyChooser/Normal"), 2],
    ["a team", () => tap("/Main UI/StartGameMenu/TeamChooser/Humans"), 3],
    ["a tap anywhere", center, 4],
    ["a card onto a slot", async () => {
      const card = await until("the first card", () => pointOf("/Main UI/Build Overlay/Cards/Fronts/0/Card"), 10);
      const slot = await until("the slot", () => pointOf("/BuildGrid/Slot4"), 10);
      await stroke(card, slot, 8);
    }, 5],
    ["the unit", () => tap("/BuildGrid/Slot4"), 6],
    ["a row of its stats", () => tap("/Main UI/InfoPanel/Slots/Row3"), 7],
    ["Next", () => tap("/Main UI/Tutorial/Arrows/Types/NextBtn"), 8],
    ["the next-wave info", () => tap("/Main UI/NextWaveInfoBtn"), 9],
    ["a swipe down", () => swipe("down"), 10],
    ["another swipe down", () => swipe("down"), 11],
    ["the start-the-wave-now button", async () => {
      await until("the start-the-wave-now button", () => shown("/Main UI/NextWaveBtn/Look"), 10);
      await tap("/Main UI/NextWaveBtn/Look");
    }, 12],
  ];
  for (const [what, act, next] of steps) {
    // A step counts what is done only once it is current and its dialogue is up.
    await frames(8);
    await act();
    await until(`step ${next} after ${what}`, async () => (await order()) === next, 15);
    if (next === 5) await shot("14-tutorial-build");
    if (next === 7) await shot("15-tutorial-types");
  }
  assert.equal(await read("GameFlow.GameFlowScript.waveActive"), true, "the tutorial's wave runs");
  await frames(60);
  await shot("16-tutorial-wave");
  assert.deepEqual(errors, [], "no errors on the page");
  await context.close();
}];

const onlineMatch = ["two pages find each other through a local kingsward-server and play one match over its relay",
     { timeout: 240000, skip: !existsSync(serverBinary) && "no kingsward-server built" }, async () => {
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
      if (g === a) await shotOf(a.page, "17-online-logged-in");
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
    await shotOf(a.page, "18-online-match");

    // Each page shows the other's lane state as it comes through the relay.
    await a.run("call /Main UI/ResourcePanel.ResourceHandler.AddNetworth [1234]");
    await until("alba's networth on brann's page", async () => {
      const tree = (await b.run("dump /Main UI/MultiplayerInfo")).value;
      return JSON.stringify(tree).includes('"text":"1234"');
    }, 30);

    // Brann gives up through the in-match menu, by taps, as the desktop's online playthrough
    // does: a King's fall cannot be hurried here. The page's game time runs no faster than
    // real time, the first wave's minions reach the King some 90 s into the wave, and by then a
    // King lowered to a few hit points has regenerated (2 a second) enough to hold them.
    await b.tap("/Main UI/ResourcePanel/SettingsButton");
    const surrender = "/Main UI/MultiplayerInGameMenu/InGameMultiplayerMainMenu/Surrender";
    await until("brann's in-match menu", () => b.shown(surrender), 10);
    await b.tap(surrender);
    await until("the surrender's confirmation", () => b.shown("/Main UI/ConfirmWindowMultiPlayer/Yes"), 10);
    await shotOf(b.page, "19-online-surrender");
    assert.equal(await a.read("NetworkManager.NetworkScript.matchFinished"), false, "alba plays on meanwhile");
    await b.tap("/Main UI/ConfirmWindowMultiPlayer/Yes");
    const end = "/Main UI/GameOverScreen";
    await until("the end screen on both pages", async () => (await a.shown(end)) && (await b.shown(end)), 30);
    assert.equal(await a.read(`${end}/VictoryOrDefeatText.Text.text`), "Victory!");
    assert.equal(await b.read(`${end}/VictoryOrDefeatText.Text.text`), "Defeat");
    for (const g of [a, b]) assert.equal(await g.read("NetworkManager.NetworkScript.matchFinished"), true);
    assert.equal(await a.read(`${end}/StatsBoard/StatsOpponentName/WinOpponent.Text.text`), "brann");
    await shotOf(a.page, "20-online-victory");
    await shotOf(b.page, "21-online-defeat");
  } finally {
    for (const c of contexts) await c.close();
    server.kill();
    rmSync(data, { recursive: true, force: true });
  }
}];

// Two rows of steps at once: the single-player match's first wave runs its own time (a minute
// and a half of the game's clock), while the other row plays the tutorial and the online match.
test("the page", { concurrency: true }, async (t) => {
  await Promise.all([
    (async () => {
      await t.test(...singlePlayer);
      await t.test(...sameMatch);
    })(),
    (async () => {
      await t.test(...tutorial);
      await t.test(...onlineMatch);
    })(),
  ]);
});
