// Plays the browser build as a phone would: headless Chromium, an 844 x 390 touch screen, no flag that lifts the
// autoplay rule. Starts its own server on 127.0.0.1 and prints one line per check; exits 1 on the first failure.
//
//     node tests/web/smoke.mjs [SITE_DIR] [--shots DIR]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const args = process.argv.slice(2);
const shotsAt = args.indexOf("--shots");
const shots = shotsAt >= 0 ? args.splice(shotsAt, 2)[1] : null;
const site = args[0] || path.join(root, "build/web/site");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const sleep = ms => new Promise(r => setTimeout(r, ms));
let passed = 0, failed = 0;

function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? " (" + detail + ")" : ""}`);
  ok ? ++passed : ++failed;
  if (!ok) throw new Error(what);
}

async function startServer() {
  const server = spawn("python3", [path.join(root, "tools/web/serve.py"), site, "--test"], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.once("data", d => resolve(String(d).trim()));
    server.once("exit", c => reject(new Error("server ended: " + c)));
  });
  return { server, url };
}

const { server, url } = await startServer();
const profile = mkdtempSync(path.join(tmpdir(), "fireline-chromium-"));
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: profile,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
});
const phone = { viewport: { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
                userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36" };

async function open() {
  const page = await browser.newPage();
  await page.emulate(phone);
  const log = [];
  page.on("console", m => log.push(m.text()));
  page.on("pageerror", e => log.push("page error: " + e.message));
  // Every AudioContext the page makes, to ask whether sound runs.
  await page.evaluateOnNewDocument(() => {
    window.__contexts = [];
    const Real = window.AudioContext || window.webkitAudioContext;
    window.AudioContext = window.webkitAudioContext = class extends Real {
      constructor(...a) { super(...a); window.__contexts.push(this); }
    };
  });
  const cdp = await page.createCDPSession();
  const t0 = Date.now();
  await page.goto(url);
  return { page, log, cdp, t0 };
}

const query = (page, what) => page.evaluate(w => Module.ccall("fireline_web_query", "string", ["string"], [w]), what);
const snapshot = async page => JSON.parse((await query(page, "snapshot")) || "null");
async function locate(page, p, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const at = await query(page, "locate " + p);
    if (at) { const [x, y] = at.split(",").map(Number); return { x, y }; }
    if (Date.now() > end) throw new Error("no object " + p);
    await sleep(100);
  }
}
const object = (snap, p) => snap.objects.find(o => o.path === p);
const textOf = (snap, p) => {
  const o = object(snap, p);
  const t = o && o.components.find(c => c.type === "Text");
  return t ? t.fields.text : undefined;
};
// Every start of the clip, counted exactly (the snapshot keeps the details of recent starts only when asked).
const soundCount = (snap, clip) => (snap.soundCounts || {})[clip] || 0;

// Touches through the browser's own input pipeline, several fingers at once.
async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 })) });
}
async function tap(ctx, p) {
  const at = await locate(ctx.page, p);
  await touch(ctx.cdp, "touchStart", [[1, at]]);
  await sleep(60);
  await touch(ctx.cdp, "touchEnd", []);
  await sleep(120);
}
async function drag(ctx, p, dx, dy, steps = 8) {
  const at = await locate(ctx.page, p);
  await touch(ctx.cdp, "touchStart", [[1, at]]);
  for (let i = 1; i <= steps; ++i) { await sleep(30); await touch(ctx.cdp, "touchMove", [[1, { x: at.x + dx * i / steps, y: at.y + dy * i / steps }]]); }
  await sleep(60);
  await touch(ctx.cdp, "touchEnd", []);
  await sleep(200);
}
async function waitFor(page, what, fn, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await snapshot(page);
    if (s && fn(s)) return s;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(150);
  }
}

try {
  // First visit: the name is asked once, and that tap is the one that lets sound start.
  let ctx = await open();
  await ctx.page.waitForSelector("#nameInput", { visible: true, timeout: 60000 });
  await ctx.page.type("#nameInput", "Ana");
  await ctx.page.tap("#name button");
  await ctx.page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 120000 });
  console.log(`info first frame ${Date.now() - ctx.t0} ms after the page was asked for`);
  const gun = "InitMain/MasterParent/mg10";
  // The continue button answers once the loading bar has filled.
  await waitFor(ctx.page, "the loading bar", s => s.frame > 110, 60000);
  await tap(ctx, "Canvas/ContinueBtn");
  await waitFor(ctx.page, "the main scene", s => s.scene === "main", 60000);
  console.log(`info menu ${Date.now() - ctx.t0} ms after the page was asked for`);
  await sleep(1300);
  if (shots) await ctx.page.screenshot({ path: path.join(shots, "web_menu.png") });
  await tap(ctx, "InitMenu/Panel_main-menu1/btn_play");
  await sleep(400);
  let snap;
  for (let i = 0; i < 13; ++i) {
    snap = await snapshot(ctx.page);
    if (textOf(snap, "InitMenu/Panel_main-menu2/SelWeap/txt_weapon_name") === "MG10") break;
    await tap(ctx, "InitMenu/Panel_main-menu2/btn_next");
    await sleep(400);
  }
  check(textOf(snap, "InitMenu/Panel_main-menu2/SelWeap/txt_weapon_name") === "MG10", "the carousel reaches MG10");
  await tap(ctx, "InitMenu/Panel_main-menu2/SelWeap/btn_Oruzje");
  await waitFor(ctx.page, "the gun view", s => object(s, gun)?.activeInHierarchy, 20000);
  await sleep(800);
  const running = await ctx.page.evaluate(() => window.__contexts.map(c => c.state));
  check(running.length > 0 && running.every(s => s === "running"), "sound runs after the first tap", running.join(","));

  await tap(ctx, gun + "/clip");
  await sleep(900);
  snap = await snapshot(ctx.page);
  check(textOf(snap, "InitMenuMain/gui_bullets/txt_bullets_num") === "30/30", "the magazine loads", textOf(snap, "InitMenuMain/gui_bullets/txt_bullets_num"));
  await drag(ctx, gun + "/rel_button_pivot/rel_button", -120, 0);
  await drag(ctx, gun + "/selector_pivot/lock/selector", -60, 0);
  snap = await snapshot(ctx.page);
  const cocked = snap.classState["mg_gizmo.OnceReloaded"], auto = snap.classState["mg_swipeHoriz.auto"];
  check(cocked === true && auto === true, "cocked and off safe", `OnceReloaded ${cocked}, auto ${auto}`);

  // As on a phone: one finger holds the trigger, a second taps the magazine's tool button mid-burst.
  const trigger = await locate(ctx.page, gun + "/trigger_pivot/trigger");
  const magazine = await locate(ctx.page, "InitMenuMain/panel_gun_menu/btn_gun_meny_4");
  const f0 = (await snapshot(ctx.page)).frame, t0 = Date.now();
  await touch(ctx.cdp, "touchStart", [[1, trigger]]);
  await sleep(400);
  if (shots) await ctx.page.screenshot({ path: path.join(shots, "web_burst.png") });
  snap = await snapshot(ctx.page);
  const mid = textOf(snap, "InitMenuMain/gui_bullets/txt_bullets_num");
  const midShots = soundCount(snap, "weapons/mg10/shot");
  console.log(`info ${((Date.now() - t0) / (snap.frame - f0)).toFixed(1)} ms a frame while firing`);
  check(midShots > 0 && mid === `${30 - midShots}/30`, "the held trigger fires and the counter falls", `${mid}, ${midShots} shots`);
  await touch(ctx.cdp, "touchStart", [[1, trigger], [2, magazine]]);
  await sleep(80);
  await touch(ctx.cdp, "touchMove", [[1, trigger]]);
  await sleep(600);
  snap = await snapshot(ctx.page);
  check(snap.classState["mg_clip_script.clip"] === false, "the second finger takes the magazine out mid-burst",
        "clip " + snap.classState["mg_clip_script.clip"]);
  const out = soundCount(snap, "weapons/mg10/shot");
  await sleep(400);
  snap = await snapshot(ctx.page);
  check(soundCount(snap, "weapons/mg10/shot") <= out + 1, "no more shots once the magazine is out", `${out} then ${soundCount(snap, "weapons/mg10/shot")}`);
  await touch(ctx.cdp, "touchEnd", []);
  await sleep(300);

  // The game's own loader on the browser's fetch gives the desktop loader's answers.
  await ctx.page.evaluate(() => {
    for (const u of ["/_test/ok", "/_test/missing", "/_test/stall"])
      Module.ccall("fireline_web_query", "string", ["string"], ["fetch " + location.origin + u]);
  });
  let fetched;
  for (let i = 0; i < 60; ++i) {
    fetched = JSON.parse(await query(ctx.page, "fetched"));
    if (fetched.every(f => f.done)) break;
    await sleep(100);
  }
  const [ok, missing, stall] = fetched;
  check(ok.ok && ok.status === 200 && ok.bytes === 12, "a 200 arrives whole", JSON.stringify(ok));
  check(!missing.ok && missing.status === 404 && missing.error === "HTTP 404", "a 404 is an HTTP 404", JSON.stringify(missing));
  check(stall.done && !stall.ok && stall.error === "time-out", "a stalled answer times out", JSON.stringify(stall));

  // A setting changed in the panel survives closing the tab.
  await tap(ctx, "InitMenuMain/btn_settings");
  await sleep(300);
  await tap(ctx, "PanelSettings/switch_6");
  await sleep(200);
  snap = await snapshot(ctx.page);
  const wind = snap.objects.find(o => o.path.endsWith("PanelSettings/switch_6"));
  const toggle = wind && wind.components.find(c => c.type === "Toggle");
  check(toggle && toggle.fields.isOn === true, "the wind switch is on", wind ? wind.path + " " + JSON.stringify(toggle && toggle.fields) : "no switch");
  // The back key closes the panel, which stores the switches.
  await ctx.page.keyboard.press("Escape");
  await sleep(1000);
  check((await snapshot(ctx.page)).prefs.checkKontrole?.[6] === true, "closing the panel stores the switch");

  await ctx.page.close({ runBeforeUnload: true });
  ctx = await open();
  await ctx.page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 120000 });
  await waitFor(ctx.page, "the loading bar", s => s.frame > 110, 60000);
  await tap(ctx, "Canvas/ContinueBtn");
  snap = await waitFor(ctx.page, "the main scene", s => s.scene === "main", 60000);
  await sleep(1500);
  snap = await snapshot(ctx.page);
  check(snap.prefs.PrviPut === "no" && snap.prefs.checkKontrole?.[6] === true, "the settings are still there after the tab was closed",
        "PrviPut " + snap.prefs.PrviPut + ", switch 6 " + snap.prefs.checkKontrole?.[6]);
} catch (e) {
  console.log("FAIL " + e.message);
  failed = Math.max(failed, 1);
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
