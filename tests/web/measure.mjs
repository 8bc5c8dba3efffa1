// Measures the browser build as a phone would see it (not a test: it prints figures and fails on nothing):
// 844 x 390 at device pixel ratio 3 and 1, with and without 4x CPU throttling. Per case: bytes and time to the
// game's loading screen and to the menu, rounds in 2 s of MG10 fire, game time against wall time over that burst,
// and the median and 95th percentile of the frame interval while firing.
//
// --net MBIT gives every case a phone's network of that many Mbit/s down (40 ms latency), so the time to each
// screen follows its bytes.
//
//     node tests/web/measure.mjs [SITE_DIR] [--cases 3x1,3x4,1x1,1x4] [--net MBIT] [--json FILE]
import { writeFileSync } from "node:fs";
import path from "node:path";
import { root, sleep, startServer, launch, openPage, clock, continueToMenu, openGun, readyMg, locate, touch, spread, waitFor, object } from "./lib.mjs";

const args = process.argv.slice(2);
const opt = name => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : null; };
const cases = (opt("--cases") || "3x1,3x4,1x1,1x4").split(",").map(c => c.split("x").map(Number));
const jsonOut = opt("--json");
const net = opt("--net");
const site = args[0] || path.join(root, "build/web/site");
const gun = "InitMain/MasterParent/mg10";
const shot = "weapons/mg10/shot";

async function measure(url, ratio, throttle) {
  const b = await launch();
  try {
    const ctx = await openPage(b.browser, { ratio, throttle, beforeLoad: async (page, cdp) => {
      await page.evaluateOnNewDocument(() => { try { localStorage.setItem("fireline.profile", "Ana"); } catch (e) {} });
      if (net) await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 40,
        downloadThroughput: Number(net) * 1e6 / 8, uploadThroughput: Number(net) * 1e6 / 8 });
    } });
    const t0 = Date.now();
    await ctx.page.goto(url);
    let loading = null, cover = null;
    while (!loading) {
      const shown = await ctx.page.evaluate(() => document.getElementById("cover").style.display === "none").catch(() => false);
      if (shown) loading = { ms: Date.now() - t0, bytes: ctx.net.bytes };
      if (!cover && await ctx.page.evaluate(() => getComputedStyle(document.getElementById("cover")).backgroundImage.startsWith("url(")).catch(() => false))
        cover = { ms: Date.now() - t0, bytes: ctx.net.bytes };
      else if (Date.now() - t0 > 180000) throw new Error("no loading screen in 3 minutes");
      else await sleep(25);
    }
    await continueToMenu(ctx, 180000);
    const menu = { ms: Date.now() - t0, bytes: ctx.net.bytesOf(u => !u.includes("fireline-guns.")) };
    await sleep(1000);
    await openGun(ctx, "MG10");
    await waitFor(ctx.page, "the gun view", s => object(s, gun)?.activeInHierarchy, 30000);
    await sleep(800);
    await readyMg(ctx, gun);
    const trigger = await locate(ctx.page, gun + "/trigger_pivot/trigger");
    const mark = () => ctx.page.evaluate(() => {
      const c = JSON.parse(Module.ccall("fireline_web_query", "string", ["string"], ["clock"]));
      c.now = performance.now();
      return c;
    });
    await ctx.page.evaluate(() => { Module.firelineFrameLog = []; });
    const c0 = await mark();
    await touch(ctx.cdp, "touchStart", [[1, trigger]]);
    await sleep(2000);
    await touch(ctx.cdp, "touchEnd", []);
    const c1 = await mark();
    const frames = await ctx.page.evaluate(() => { const f = Module.firelineFrameLog; Module.firelineFrameLog = null; return f; });
    const f = spread(frames);
    return {
      ratio, throttle, coverMs: cover ? cover.ms : null, coverBytes: cover ? cover.bytes : null,
      loadingMs: loading.ms, loadingBytes: loading.bytes, menuMs: menu.ms, menuBytes: menu.bytes,
      rounds: ((c1.soundCounts || {})[shot] || 0) - ((c0.soundCounts || {})[shot] || 0),
      gameOverWall: (c1.time - c0.time) / ((c1.now - c0.now) / 1000),
      frameMedian: f.median, frameP95: f.p95, frames: f.n, screen: c1.screen,
    };
  } finally {
    await b.close();
  }
}

const { server, url } = await startServer(site);
const rows = [];
try {
  for (const [ratio, throttle] of cases) {
    try {
      const r = await measure(url, ratio, throttle);
      rows.push(r);
      const c = r.coverBytes === null ? "no page loading screen, " : `page's loading screen ${(r.coverBytes / 1e6).toFixed(2)} MB at ${(r.coverMs / 1000).toFixed(1)} s, `;
      console.log(`ratio ${ratio} throttle ${throttle}x${net ? ` at ${net} Mbit/s` : ""}: ${c}game's loading scene ${(r.loadingBytes / 1e6).toFixed(2)} MB at ${(r.loadingMs / 1000).toFixed(1)} s, ` +
                  `menu ${(r.menuBytes / 1e6).toFixed(2)} MB at ${(r.menuMs / 1000).toFixed(1)} s, ${r.rounds} rounds in 2 s, ` +
                  `game/wall ${(100 * r.gameOverWall).toFixed(1)}%, frame interval median ${r.frameMedian.toFixed(1)} ms p95 ${r.frameP95.toFixed(1)} ms ` +
                  `(${r.frames} frames, drawn at ${r.screen.join("x")})`);
    } catch (e) {
      console.log(`ratio ${ratio} throttle ${throttle}x: could not measure: ${e.message}`);
      rows.push({ ratio, throttle, error: e.message });
    }
  }
} finally {
  server.kill();
}
if (jsonOut) writeFileSync(jsonOut, JSON.stringify(rows, null, 2) + "\n");
