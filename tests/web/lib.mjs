// What the smoke test and the measurement script share: the server on 127.0.0.1, a fresh headless Chromium, a
// phone-shaped page driven through the DevTools protocol, and touches aimed with the game's own page hook.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const sleep = ms => new Promise(r => setTimeout(r, ms));
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

// serve.py on a port of its own (0: any free one); resolves to { server, origin, url }.
export async function startServer(site, { port = 0, test = true } = {}) {
  const args = [path.join(root, "tools/web/serve.py"), site, "--port", String(port), ...(test ? ["--test"] : [])];
  const server = spawn("python3", args, { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.once("data", d => resolve(String(d).trim()));
    server.once("exit", c => reject(new Error("server ended: " + c)));
  });
  return { server, url, origin: new URL(url).origin };
}

// A browser on a profile of its own, thrown away by close().
export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), "fireline-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile, defaultViewport: null,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  });
  return { browser, close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); } };
}

export const PHONE_UA = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36";

// A phone page: width x height CSS pixels at the given device pixel ratio, touch only, optional CPU throttling.
// Counts the bytes that arrive (compressed, as on the wire) so a caller can read them at any moment.
export async function openPage(browser, { width = 844, height = 390, ratio = 2, throttle = 1, beforeLoad } = {}) {
  const page = await browser.newPage();
  await page.setUserAgent(PHONE_UA);
  const cdp = await page.createCDPSession();
  // Per request: what arrived so far, and once it is done, what it took on the wire in all.
  const got = new Map(), urls = new Map();
  const net = {
    get bytes() { return net.bytesOf(() => true); },
    // What the requests whose address passes the test took.
    bytesOf(test) { let n = 0; for (const [id, b] of got) if (test(urls.get(id) || "")) n += b; return n; },
  };
  await cdp.send("Network.enable");
  cdp.on("Network.requestWillBeSent", e => urls.set(e.requestId, e.request.url));
  cdp.on("Network.dataReceived", e => got.set(e.requestId, (got.get(e.requestId) || 0) + e.encodedDataLength));
  cdp.on("Network.loadingFinished", e => got.set(e.requestId, Math.max(got.get(e.requestId) || 0, e.encodedDataLength)));
  await setScreen(page, { width, height, ratio });
  if (throttle !== 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  const log = [];
  page.on("console", m => log.push(m.text()));
  page.on("pageerror", e => log.push("page error: " + e.message));
  await page.evaluateOnNewDocument(() => {
    // Every AudioContext the page makes, to ask whether sound runs; its output also goes through an analyser, so
    // c.__peak() says how loud it was (the loudest sample since the last ask).
    window.__contexts = [];
    const Real = window.AudioContext || window.webkitAudioContext;
    if (Real) window.AudioContext = window.webkitAudioContext = class extends Real {
      constructor(...a) {
        super(...a);
        window.__contexts.push(this);
        const speaker = super.destination;
        this.__tap = this.createGain();
        const analyser = this.createAnalyser();
        analyser.fftSize = 2048;
        this.__tap.connect(speaker);
        this.__tap.connect(analyser);
        const buf = new Float32Array(analyser.fftSize);
        let peak = 0;
        setInterval(() => {
          analyser.getFloatTimeDomainData(buf);
          for (const v of buf) peak = Math.max(peak, Math.abs(v));
        }, 20);
        this.__peak = () => { const p = peak; peak = 0; return p; };
      }
      get destination() { return this.__tap || super.destination; }
    };
    // What the page asks of the phone, passed on to the browser's own.
    window.__vibrations = [];
    window.__wakeLocks = [];
    if (navigator.vibrate) {
      const vibrate = navigator.vibrate.bind(navigator);
      navigator.vibrate = pattern => { window.__vibrations.push(pattern); return vibrate(pattern); };
    }
    window.__persistAsked = 0;
    if (navigator.storage && navigator.storage.persist) {
      const persist = navigator.storage.persist.bind(navigator.storage);
      navigator.storage.persist = () => { ++window.__persistAsked; return persist(); };
    }
    if (navigator.wakeLock) {
      const request = navigator.wakeLock.request.bind(navigator.wakeLock);
      navigator.wakeLock.request = type => { window.__wakeLocks.push(type); return request(type); };
    }
  });
  if (beforeLoad) await beforeLoad(page, cdp);
  return { page, cdp, log, net };
}

// Emulation.setDeviceMetricsOverride and touch emulation, through puppeteer so its screenshots agree.
export async function setScreen(page, { width, height, ratio }) {
  await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true, isLandscape: width >= height });
}

// The game's page hook; "" until the game runs.
export const query = (page, what) =>
  page.evaluate(w => {
    try { return window.Module && Module.calledRun ? Module.ccall("fireline_web_query", "string", ["string"], [w]) : ""; }
    catch (e) { return ""; }
  }, what);
export const snapshot = async page => JSON.parse((await query(page, "snapshot")) || "null");
export const clock = async page => JSON.parse((await query(page, "clock")) || "null");
export const object = (snap, p) => snap.objects.find(o => o.path === p);
export const textOf = (snap, p) => {
  const o = object(snap, p);
  const t = o && o.components.find(c => c.type === "Text");
  return t ? t.fields.text : undefined;
};
// Every start of the clip, counted exactly.
export const soundCount = (snap, clip) => (snap.soundCounts || {})[clip] || 0;

export async function locate(page, p, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const at = await query(page, "locate " + p);
    if (at) { const [x, y] = at.split(",").map(Number); return { x, y }; }
    if (Date.now() > end) throw new Error("no object " + p);
    await sleep(100);
  }
}

// Touches through the browser's own input pipeline, several fingers at once.
export async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 })) });
}
export async function tap(ctx, p) {
  const at = typeof p === "string" ? await locate(ctx.page, p) : p;
  await touch(ctx.cdp, "touchStart", [[1, at]]);
  await sleep(60);
  await touch(ctx.cdp, "touchEnd", []);
  await sleep(120);
}
export async function drag(ctx, p, dx, dy, steps = 8) {
  const at = await locate(ctx.page, p);
  await touch(ctx.cdp, "touchStart", [[1, at]]);
  for (let i = 1; i <= steps; ++i) { await sleep(30); await touch(ctx.cdp, "touchMove", [[1, { x: at.x + dx * i / steps, y: at.y + dy * i / steps }]]); }
  await sleep(60);
  await touch(ctx.cdp, "touchEnd", []);
  await sleep(200);
}
export async function waitFor(page, what, fn, timeout = 20000, { light = false } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = light ? await clock(page) : await snapshot(page);
    if (s && fn(s)) return s;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(150);
  }
}

// Until the game has stepped n more frames: a slow machine paces the inputs as a fast one does.
export async function frames(page, n, timeout = 60000) {
  const start = (await clock(page)).frame;
  return waitFor(page, `${n} frames`, c => c.frame >= start + n, timeout, { light: true });
}

// From the loading screen to the menu: the continue button answers once the bar has filled.
export async function continueToMenu(ctx, timeout = 120000) {
  await waitFor(ctx.page, "the loading bar", s => s.frame > 110, timeout, { light: true });
  const end = Date.now() + timeout;
  for (;;) {
    await tap(ctx, "Canvas/ContinueBtn").catch(() => {});
    const c = await clock(ctx.page);
    if (c && c.scene === "main") return c;
    if (Date.now() > end) throw new Error("timed out waiting for the menu");
    await sleep(300);
  }
}

// Menu to a gun by its carousel name; on to the bonus page when the name is one of the bonus guns'.
export async function openGun(ctx, name, { bonus = null } = {}) {
  const label = "InitMenu/Panel_main-menu2/SelWeap/txt_weapon_name";
  // The carousel's name line, once it is up (undefined before).
  const shown = async () => {
    const snap = await snapshot(ctx.page);
    return snap && object(snap, label)?.activeInHierarchy ? textOf(snap, label) : undefined;
  };
  // On a slow page a tap may come before the menu answers: tap again until the carousel is up.
  for (let i = 0; i < 4 && (await shown()) === undefined; ++i) {
    await tap(ctx, "InitMenu/Panel_main-menu1/btn_play").catch(() => {});
    const end = Date.now() + 8000;
    while ((await shown()) === undefined && Date.now() < end) await sleep(250);
  }
  if (bonus) {
    // Back from the first gun is the more-weapons page.
    const page = "InitMenu/Panel_main-menu2/MoreWeap";
    for (let i = 0; i < 15 && !object(await snapshot(ctx.page), page)?.activeInHierarchy; ++i) {
      await tap(ctx, "InitMenu/Panel_main-menu2/btn_prev");
      await sleep(500);
    }
    await sleep(400);
    await tap(ctx, bonus);
    return;
  }
  let now = await shown();
  for (let i = 0; i < 26 && now !== name; ++i) {
    await tap(ctx, "InitMenu/Panel_main-menu2/btn_next");
    const end = Date.now() + 5000;
    let next;
    do { await sleep(200); next = await shown(); } while (next === now && Date.now() < end);
    now = next;
  }
  if (now !== name) throw new Error("the carousel never showed " + name + " (last " + now + ")");
  await tap(ctx, "InitMenu/Panel_main-menu2/SelWeap/btn_Oruzje");
}

// The magazine in, cocked and off safe, as the smoke test's MG10 is worked.
export async function readyMg(ctx, gun) {
  await tap(ctx, gun + "/clip");
  await sleep(900);
  await drag(ctx, gun + "/rel_button_pivot/rel_button", -120, 0);
  await drag(ctx, gun + "/selector_pivot/lock/selector", -60, 0);
}

// Frame intervals (ms) the game recorded, as median and 95th percentile.
export function spread(times) {
  const d = [];
  for (let i = 1; i < times.length; ++i) d.push(times[i] - times[i - 1]);
  d.sort((a, b) => a - b);
  const at = q => (d.length ? d[Math.min(d.length - 1, Math.floor(q * d.length))] : NaN);
  return { median: at(0.5), p95: at(0.95), n: d.length };
}
