// Plays a drill on the M60 in the browser build, as a player would (touch to the gun, keys to work it, in real
// time), and writes the replay the game recorded: the board's test ranks it (tests/board/fixtures/), so the wasm
// build must reach the results the desktop's engine reproduces.
//
//     node tests/web/record_drill.mjs [--drill ready|bursts] [SITE_DIR] OUT_FILE
import { writeFileSync } from "node:fs";
import path from "node:path";
import { root, sleep, startServer, launch, openPage, snapshot, tap, waitFor, continueToMenu, openGun } from "./lib.mjs";

const args = process.argv.slice(2);
const opt = name => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : null; };
const drill = opt("--drill") || "ready";
const out = args.pop();
const site = args[0] || path.join(root, "build/web/site");
if (!out) {
  console.error("usage: node tests/web/record_drill.mjs [--drill ready|bursts] [SITE_DIR] OUT_FILE");
  process.exit(2);
}

const { server, url } = await startServer(site);
const b = await launch();
let code = 1;
let ctxPage = null;
try {
  const ctx = await openPage(b.browser, { width: 960, height: 540, ratio: 2 });
  ctxPage = ctx.page;
  await ctx.page.goto(url);
  await ctx.page.waitForSelector("#nameInput", { visible: true, timeout: 60000 });
  await ctx.page.type("#nameInput", "Ana");
  await ctx.page.tap("#name button");
  await ctx.page.waitForFunction(() => document.getElementById("cover").style.display === "none", { timeout: 120000 });
  await continueToMenu(ctx);
  await openGun(ctx, "M60", { bonus: "InitMenu/Panel_main-menu2/MoreWeap/bonus_1" });
  await waitFor(ctx.page, "the gun view", s => s.objects.some(o => o.path === "InitMenuMain/btn_media" && o.activeInHierarchy), 30000);
  await sleep(800);
  // The drills are shot at the range's target: switch 17, on the gun view's media panel.
  await tap(ctx, "InitMenuMain/btn_media");
  await sleep(400);
  await tap(ctx, "InitMenuMain/PanelMediaMenu/media_switch_17");
  await sleep(200);
  await tap(ctx, "InitMenuMain/PanelMediaMenu/close");
  await waitFor(ctx.page, "the drills button", s => s.objects.some(o => o.path === "InitMenuMain/drills/btn_drills" && o.activeInHierarchy), 10000);
  await tap(ctx, "InitMenuMain/drills/btn_drills");
  await sleep(400);
  await tap(ctx, "InitMenuMain/drills/card/btn_" + drill);
  await sleep(1200);
  for (const key of ["r", "c"]) {
    await ctx.page.keyboard.press(key);
    await sleep(600);
  }
  // Ready: one burst to the first hit; Bursts: five short ones.
  for (let i = 0; i < (drill === "bursts" ? 5 : 1); ++i) {
    await ctx.page.keyboard.down("Space");
    await sleep(drill === "bursts" ? 330 : 400);
    await ctx.page.keyboard.up("Space");
    await sleep(700);
  }
  const snap = await waitFor(ctx.page, "the drill's result", s => !!s.classState?.["range_drills.last_replay"], 20000);
  const replay = snap.classState["range_drills.last_replay"];
  writeFileSync(out, replay);
  console.log(`wrote ${out}: ${replay.trim().split("\n").pop()}`);
  code = 0;
} catch (e) {
  console.error("record_drill: " + e.message);
  const last = await snapshot(ctxPage).catch(() => null);
  for (const p of ["InitMenuMain/drills/btn_drills", "InitMenuMain/drills/card", "InitMenuMain/drills/card/btn_ready"])
    console.error(p, JSON.stringify(last?.objects.find(o => o.path === p)?.activeInHierarchy));
  if (last) console.error("the game's log ends:\n  " + (last.log || []).slice(-12).map(l => JSON.stringify(l)).join("\n  "));
} finally {
  await b.close();
  server.kill();
}
process.exit(code);
