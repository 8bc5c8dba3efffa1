// Plays the browser build as a phone would: headless Chromium, an 844 x 390 touch screen at device pixel ratio
// 2, no flag that lifts the autoplay rule. Starts its own server on 127.0.0.1 and prints one line per check;
// exits 1 on the first failure.
//
//     node tests/web/smoke.mjs [SITE_DIR] [--port N] [--shots DIR]
//
// First visit: the page's loading screen within 1 MB, the game's first frame not blank, the menu within 4 MB,
// sound that is heard (not only started), the MG10 worked by touch with a second finger on the magazine mid-burst,
// the phone's buzz on a shot with Vibration on and a wake lock in the gun view, the guide caption on a first
// opening, the R-30 firing with shells, the game's own loader, a switch flipped with its panel left open, the
// portrait screen. Second visit with the server gone: the menu from the service worker, with the saves.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { inflateSync } from "node:zlib";
import {
  root, sleep, startServer, launch, openPage, query, snapshot, object, textOf, soundCount, locate, touch, tap, drag,
  waitFor, continueToMenu, openGun, readyMg, setScreen, frames,
} from "./lib.mjs";

const args = process.argv.slice(2);
const opt = name => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : null; };
const shots = opt("--shots");
const port = Number(opt("--port") || 0);
const site = args[0] || path.join(root, "build/web/site");
if (shots) mkdirSync(shots, { recursive: true });
const MB = 1e6;
let passed = 0, failed = 0;

function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? " (" + detail + ")" : ""}`);
  ok ? ++passed : ++failed;
  if (!ok) throw new Error(what);
}
const shot = async (page, name) => { if (shots) await page.screenshot({ path: path.join(shots, name + ".png") }); };

// How much of a screenshot differs from its most common colour, and how many colours it has: a blank frame has
// one colour everywhere. PNG as Chromium writes it: 8-bit RGB or RGBA, not interlaced.
function pictureSpread(bytes) {
  const png = Buffer.from(bytes);
  const w = png.readUInt32BE(16), h = png.readUInt32BE(20), type = png[25];
  const bpp = type === 6 ? 4 : 3;
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const len = png.readUInt32BE(at), kind = png.toString("ascii", at + 4, at + 8);
    if (kind === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(chunks)), stride = w * bpp, px = Buffer.alloc(stride * h);
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? px[y * stride + x - bpp] : 0, b = y ? px[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y ? px[(y - 1) * stride + x - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      px[y * stride + x] = (src[x] + pred) & 255;
    }
  }
  const counts = new Map();
  for (let i = 0; i < px.length; i += bpp * 7) {
    const k = (px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4;
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  const total = [...counts.values()].reduce((s, n) => s + n, 0), top = Math.max(...counts.values());
  return { colours: counts.size, other: 1 - top / total };
}

// Sound that reaches the speaker: every AudioContext's output through an analyser (lib.mjs puts it there); the
// loudest sample since the last call.
const loudest = page => page.evaluate(() => {
  let peak = 0;
  for (const c of window.__contexts) peak = Math.max(peak, c.__peak ? c.__peak() : 0);
  return peak;
});

let { server, url } = await startServer(site, { port });
const b = await launch();
let stopped = false;
try {
  // First visit: the name is asked once, and that tap is the one that lets sound start.
  let ctx = await openPage(b.browser, { ratio: 2 });
  const t0 = Date.now();
  await ctx.page.goto(url);
  await ctx.page.waitForFunction(() => getComputedStyle(document.getElementById("cover")).backgroundImage.startsWith("url("), { timeout: 60000 });
  const coverBytes = ctx.net.bytes;
  await shot(ctx.page, "web_loading_page");
  check(coverBytes <= 1 * MB, "the loading screen within the first 1 MB", `${(coverBytes / MB).toFixed(2)} MB in ${Date.now() - t0} ms`);
  check(await ctx.page.evaluate(() => window.__persistAsked) > 0, "the page asks to keep its storage");
  const manifest = await ctx.page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
    const sizes = await Promise.all(m.icons.map(async i => {
      const img = new Image();
      img.src = new URL(i.src, document.baseURI);
      await img.decode();
      return `${img.naturalWidth}x${img.naturalHeight}`;
    }));
    return { display: m.display, orientation: m.orientation, declared: m.icons.map(i => i.sizes), sizes };
  });
  check(manifest.display === "fullscreen" && manifest.orientation === "landscape" &&
        manifest.sizes.join() === "192x192,512x512" && manifest.declared.join() === "192x192,512x512",
        "the manifest asks for full screen and landscape, with icons of 192 and 512", JSON.stringify(manifest));
  await ctx.page.waitForSelector("#nameInput", { visible: true, timeout: 60000 });
  await ctx.page.type("#nameInput", "Ana");
  await ctx.page.tap("#name button");
  await ctx.page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 120000 });
  console.log(`info the game's first frame ${Date.now() - t0} ms after the page was asked for, ${(ctx.net.bytes / MB).toFixed(2)} MB`);
  await sleep(300);
  const first = pictureSpread(await ctx.page.screenshot());
  await shot(ctx.page, "web_loading");
  check(first.colours > 20 && first.other > 0.2, "the game's first frame is not blank", `${first.colours} colours, ${(100 * first.other).toFixed(0)}% off the main one`);

  const gun = "InitMain/MasterParent/mg10";
  await continueToMenu(ctx);
  // The guns' own part streams on behind the menu: it is not the menu's.
  // (Nor are the icons the test fetched to look at.)
  const menuBytes = ctx.net.bytesOf(u => !u.includes("fireline-guns.") && !u.includes("/icons/"));
  console.log(`info menu ${Date.now() - t0} ms after the page was asked for, ${(ctx.net.bytes / MB).toFixed(2)} MB arrived by then`);
  check(menuBytes <= 4 * MB, "the menu within 4 MB", `${(menuBytes / MB).toFixed(2)} MB`);
  await sleep(1300);
  await shot(ctx.page, "web_menu");

  // Vibration on (switch 0), from the settings panel, which stores it when closed.
  let snap = await snapshot(ctx.page);
  if (snap.prefs.checkKontrole?.[0] !== true) {
    await tap(ctx, "InitMenu/Panel_main-menu1/btn_settings");
    await sleep(400);
    await tap(ctx, "PanelSettings/switch_0");
    await sleep(200);
    await ctx.page.keyboard.press("Escape");
    await sleep(800);
  }
  check((await snapshot(ctx.page)).prefs.checkKontrole?.[0] === true, "Vibration is on");

  await openGun(ctx, "MG10");
  await waitFor(ctx.page, "the gun view", s => object(s, gun)?.activeInHierarchy, 20000);
  await sleep(800);
  const running = await ctx.page.evaluate(() => window.__contexts.map(c => c.state));
  check(running.length > 0 && running.every(s => s === "running"), "sound runs after the first tap", running.join(","));
  snap = await snapshot(ctx.page);
  const caption = textOf(snap, "InitMenuMain/guide/box/text") || "";
  await shot(ctx.page, "web_guide");
  check(object(snap, "InitMenuMain/guide/box/text")?.activeInHierarchy && caption.startsWith("Step 1 of"),
        "the guide's caption on the first opening", caption);
  const locks = await ctx.page.evaluate(() => window.__wakeLocks.slice());
  check(locks.includes("screen"), "a wake lock is asked in the gun view", JSON.stringify(locks));

  // A notch on the right: the tool column moves inside the safe area.
  await ctx.cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { left: 0, right: 48, top: 0, bottom: 0 } });
  await sleep(700);
  const fire = await locate(ctx.page, "InitMenuMain/panel_gun_menu/btn_gun_meny_1");
  const canvasLeft = await ctx.page.evaluate(() => document.getElementById("canvas").getBoundingClientRect().left);
  await ctx.cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { left: 0, right: 0, top: 0, bottom: 0 } });
  await sleep(700);
  const fireFree = await locate(ctx.page, "InitMenuMain/panel_gun_menu/btn_gun_meny_1");
  check(canvasLeft + fire.x < 844 - 48 - 10 && fireFree.x > fire.x, "the tool column keeps inside the safe area",
        `fire button at ${(canvasLeft + fire.x).toFixed(0)} with a 48 px notch, ${fireFree.x.toFixed(0)} without`);

  await readyMg(ctx, gun);
  snap = await snapshot(ctx.page);
  check(textOf(snap, "InitMenuMain/gui_bullets/txt_bullets_num") === "30/30", "the magazine loads", textOf(snap, "InitMenuMain/gui_bullets/txt_bullets_num"));
  const cocked = snap.classState["mg_gizmo.OnceReloaded"], auto = snap.classState["mg_swipeHoriz.auto"];
  check(cocked === true && auto === true, "cocked and off safe", `OnceReloaded ${cocked}, auto ${auto}`);

  // As on a phone: one thumb holds the trigger, the other takes the magazine out on the gun itself mid-burst.
  const trigger = await locate(ctx.page, gun + "/trigger_pivot/trigger");
  const magazine = await locate(ctx.page, gun + "/clip");
  await loudest(ctx.page);
  const vibrationsBefore = await ctx.page.evaluate(() => window.__vibrations.length);
  await touch(ctx.cdp, "touchStart", [[1, trigger]]);
  await sleep(500);
  snap = await snapshot(ctx.page);
  const peak = await loudest(ctx.page);
  const mid = textOf(snap, "InitMenuMain/gui_bullets/txt_bullets_num");
  const midShots = soundCount(snap, "weapons/mg10/shot");
  check(peak > 0.05, "the reports are heard", `peak ${peak.toFixed(3)} of full scale`);
  check(midShots > 0 && mid === `${30 - midShots}/30`, "the held trigger fires and the counter falls", `${mid}, ${midShots} shots`);
  const buzzes = await ctx.page.evaluate(n => window.__vibrations.slice(n), vibrationsBefore);
  check(buzzes.length > 0, "the phone buzzes on a shot with Vibration on", JSON.stringify(buzzes.slice(0, 3)));
  await touch(ctx.cdp, "touchStart", [[1, trigger], [2, magazine]]);
  await sleep(150);
  snap = await snapshot(ctx.page);
  const held = soundCount(snap, "weapons/mg10/shot");
  await sleep(300);
  check(soundCount(await snapshot(ctx.page), "weapons/mg10/shot") <= held + 1, "a finger on the magazine stops the fire",
        `${held} then ${soundCount(await snapshot(ctx.page), "weapons/mg10/shot")}`);
  await touch(ctx.cdp, "touchMove", [[1, trigger]]);
  await sleep(600);
  snap = await snapshot(ctx.page);
  check(snap.classState["mg_clip_script.clip"] === false, "the second finger takes the magazine out mid-burst",
        "clip " + snap.classState["mg_clip_script.clip"]);
  const out = soundCount(snap, "weapons/mg10/shot");
  await sleep(400);
  check(soundCount(await snapshot(ctx.page), "weapons/mg10/shot") <= out + 1, "no more shots once the magazine is out");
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
  // As the board client posts and withdraws: a body and a token header out, a busy answer's Retry-After and body back.
  await ctx.page.evaluate(() => {
    Module.ccall("fireline_web_query", "string", ["string"], [`send POST ${location.origin}/_test/busy {"name":"Ana"}`]);
    Module.ccall("fireline_web_query", "string", ["string"], [`send DELETE ${location.origin}/_test/busy`]);
  });
  for (let i = 0; i < 60; ++i) {
    fetched = JSON.parse(await query(ctx.page, "fetched"));
    if (fetched.every(f => f.done)) break;
    await sleep(100);
  }
  for (const [sent, method, body] of [[fetched[3], "POST", '{"name":"Ana"}'], [fetched[4], "DELETE", ""]]) {
    const echo = JSON.parse(sent.text || "{}");
    check(sent.status === 503 && sent.retryAfter === "9" && echo.error === "busy" && echo.method === method &&
          echo.token === "smoke-test-token" && echo.sent === body,
          `a ${method} goes with its body and header, and a busy answer keeps its Retry-After and body`, JSON.stringify(sent));
  }

  // A bonus gun: the R-30 from the more-weapons page, worked as its scenario works it, fires and throws shells.
  await ctx.page.keyboard.press("Escape");
  await sleep(1200);
  const r30 = "InitMain/MasterParent/r30";
  await openGun(ctx, null, { bonus: "InitMenu/Panel_main-menu2/MoreWeap/bonus_0" });
  await waitFor(ctx.page, "the R-30", s => object(s, r30)?.activeInHierarchy, 20000);
  await sleep(600);
  await tap(ctx, r30 + "/clip");
  await sleep(900);
  await tap(ctx, r30 + "/rel_button");
  await sleep(300);
  await tap(ctx, r30 + "/rel_button");
  await sleep(300);
  await tap(ctx, r30 + "/lock/selector");
  await sleep(300);
  const r30trigger = await locate(ctx.page, r30 + "/trigger_pivot/trigger");
  await touch(ctx.cdp, "touchStart", [[1, r30trigger]]);
  await sleep(450);
  await shot(ctx.page, "web_r30_firing");
  await sleep(350);
  await touch(ctx.cdp, "touchEnd", []);
  await sleep(1500);
  snap = await snapshot(ctx.page);
  const r30shots = soundCount(snap, "weapons/r30/shot"), tinks = soundCount(snap, "weapons/r30/shell_tink");
  const lost = snap.log.filter(l => /resource not found|sound not found|sprite not found/.test(l.text)).map(l => l.text);
  check(r30shots > 0 && tinks > 0 && lost.length === 0, "the R-30 fires and throws its shells",
        `${r30shots} shots, ${tinks} shells landed${lost.length ? ", " + lost.slice(0, 3).join("; ") : ""}`);

  // A drill run by the browser build, its replay kept beside the build (build/web/replay_browser_<drill>_<gun>.txt) for
  // the board service's tests, which must rank it as they rank the desktop's: the range target on (switch 17), then
  // Ready on the R-30 from the keys, as the desktop's drill scenario works it.
  await tap(ctx, "InitMenuMain/btn_settings");
  await sleep(300);
  await tap(ctx, "PanelSettings/switch_17");
  await sleep(200);
  await tap(ctx, "PanelSettings/close");
  await waitFor(ctx.page, "the drills button", s => object(s, "InitMenuMain/drills/btn_drills")?.activeInHierarchy, 5000);
  await tap(ctx, "InitMenuMain/drills/btn_drills");
  await sleep(300);
  await tap(ctx, "InitMenuMain/drills/card/btn_ready");
  // Paced in the game's own frames, as the desktop's drill scenario is, so a slow machine plays the same run.
  await frames(ctx.page, 60);
  for (const key of ["r", "c", "f"]) {
    await ctx.page.keyboard.press(key);
    await frames(ctx.page, 30);
  }
  await ctx.page.keyboard.down("Space");
  await frames(ctx.page, 25);
  await ctx.page.keyboard.up("Space");
  snap = await waitFor(ctx.page, "the drill's result", s => s.classState?.["range_drills.last_replay"], 60000);
  const replay = snap.classState["range_drills.last_replay"];
  const run = /^#fireline-replay .*drill=(\w+) gun=([\w-]+)/.exec(replay);
  check(run && /\nresult score=-?\d+ steps=\d+ hits=\d+\n$/.test(replay), "a drill run in the browser keeps its replay",
        replay.slice(0, 160));
  if (run) {
    const kept = path.join(site, "..", `replay_browser_${run[1].toLowerCase()}_${run[2]}.txt`);
    writeFileSync(kept, replay);
    console.log(`info the browser's ${run[1]} run on the ${run[2]}: ${replay.trim().split("\n").pop()}, its replay in ${kept}`);
  }
  await tap(ctx, "InitMenuMain/drills/result/close");
  await sleep(300);

  // A switch flipped with its panel still open survives the tab being closed.
  await tap(ctx, "InitMenuMain/btn_settings");
  await sleep(300);
  await tap(ctx, "PanelSettings/switch_6");
  await sleep(200);
  snap = await snapshot(ctx.page);
  const wind = snap.objects.find(o => o.path.endsWith("PanelSettings/switch_6"));
  const toggle = wind && wind.components.find(c => c.type === "Toggle");
  check(toggle && toggle.fields.isOn === true, "the wind switch is on, its panel open");

  // Portrait: the page asks to turn the phone.
  await setScreen(ctx.page, { width: 390, height: 844, ratio: 2 });
  await sleep(600);
  const turn = await ctx.page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
  await shot(ctx.page, "web_portrait");
  check(turn === "flex", "portrait shows the turn-your-phone screen", turn);
  await setScreen(ctx.page, { width: 844, height: 390, ratio: 2 });
  await sleep(400);

  // The service worker keeps this version before the visit ends.
  const kept = await ctx.page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !(reg.active && reg.active.state === "activated"); ++i) await new Promise(r => setTimeout(r, 100));
    const keys = await caches.keys();
    const cache = keys.length ? await caches.open(keys[0]) : null;
    return { state: reg.active && reg.active.state, files: cache ? (await cache.keys()).length : 0 };
  });
  check(kept.state === "activated" && kept.files > 5, "the service worker keeps the game", JSON.stringify(kept));
  await ctx.page.close({ runBeforeUnload: true });
  await sleep(500);

  // Second visit with no server at all: the service worker starts the game, the saves are there.
  server.kill();
  stopped = true;
  await sleep(300);
  ctx = await openPage(b.browser, { ratio: 2 });
  const t1 = Date.now();
  await ctx.page.goto(url);
  await ctx.page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 60000 });
  await continueToMenu(ctx, 60000);
  console.log(`info offline second visit: menu ${Date.now() - t1} ms after the page was asked for`);
  // Full screen is asked again on this visit, at the end of its first touch; left, the button brings it back.
  check(await ctx.page.evaluate(() => !!document.fullscreenElement), "full screen asked again on the second visit");
  await ctx.page.evaluate(() => document.exitFullscreen());
  await sleep(400);
  const button = await ctx.page.evaluate(() => getComputedStyle(document.getElementById("full")).display);
  await ctx.page.tap("#full");
  await sleep(400);
  check(button === "block" && await ctx.page.evaluate(() => !!document.fullscreenElement), "the full-screen button returns to full screen", button);
  await sleep(1500);
  await shot(ctx.page, "web_offline_menu");
  snap = await snapshot(ctx.page);
  check(snap.prefs.PrviPut === "no" && snap.prefs.checkKontrole?.[6] === true && snap.prefs.checkKontrole?.[0] === true,
        "offline, the second visit reaches the menu with its saves",
        "PrviPut " + snap.prefs.PrviPut + ", switches 0 and 6 " + snap.prefs.checkKontrole?.[0] + " " + snap.prefs.checkKontrole?.[6]);

  // A new version on the server: the next visit still starts the kept one (and fetches the new one behind it),
  // the visit after starts the new one.
  await ctx.page.close({ runBeforeUnload: true });
  const version = /var VERSION = "([0-9a-f]+)"/.exec(readFileSync(path.join(site, "fireline.html"), "utf8"))[1];
  const next = "00000e" + version.slice(6);
  const newer = mkdtempSync(path.join(tmpdir(), "fireline-newer-"));
  cpSync(site, newer, { recursive: true });
  for (const f of ["fireline.html", "sw.js"])
    writeFileSync(path.join(newer, f), readFileSync(path.join(newer, f), "utf8").replaceAll(version, next));
  ({ server, url } = await startServer(newer, { port: Number(new URL(url).port) }));
  stopped = false;
  const pageVersion = p => p.evaluate(() => /var VERSION = "([0-9a-f]+)"/.exec(document.documentElement.innerHTML)?.[1]);
  ctx = await openPage(b.browser, { ratio: 2 });
  await ctx.page.goto(url);
  const third = await pageVersion(ctx.page);
  const waiting = await ctx.page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    // As the page does at its start; the test waits for the new worker to be installed.
    await reg.update().catch(() => {});
    for (let i = 0; i < 150 && !reg.waiting; ++i) await new Promise(r => setTimeout(r, 100));
    return !!reg.waiting;
  });
  await ctx.page.close({ runBeforeUnload: true });
  await sleep(800);
  ctx = await openPage(b.browser, { ratio: 2 });
  await ctx.page.goto(url);
  const fourth = await pageVersion(ctx.page);
  await ctx.page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 60000 });
  await continueToMenu(ctx, 60000);
  snap = await snapshot(ctx.page);
  rmSync(newer, { recursive: true, force: true });
  check(third === version && waiting && fourth === next && snap.prefs.checkKontrole?.[6] === true,
        "a new version is taken at the next visit, with the saves", `visit 3 ${third}, new one waiting ${waiting}, visit 4 ${fourth}`);
} catch (e) {
  console.log("FAIL " + e.message);
  failed = Math.max(failed, 1);
} finally {
  await b.close();
  if (!stopped) server.kill();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
