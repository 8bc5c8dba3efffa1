// Keeps one version of the game: every file of it is fetched at install, so a second visit starts at once and
// offline. A new version (a different sw.js, which the browser checks on each visit) installs beside the old one
// and takes over at the next visit; the old files go when it does.
"use strict";
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "fireline-" + VERSION;
const plain = f => f === "fireline.html" || f === "manifest.webmanifest" || f.startsWith("icons/");

self.addEventListener("install", event => {
    // Each file as this version's page asks for it (?v=VERSION), so two versions never mix; the page, the manifest
  // and the icons by their plain names, as the browser asks for them.
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES.map(f => (plain(f) ? f : f + "?v=" + VERSION)))));
});

self.addEventListener("activate", event => {
  event.waitUntil(caches.keys().then(keys =>
    Promise.all(keys.filter(k => k.startsWith("fireline-") && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", event => {
  const req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== location.origin) return;
  // The page itself from this version whatever its query; the rest by exact address. Anything else (the
  // banner feed, the test server's answers) goes to the network as it would without us.
  const page = req.mode === "navigate" && new URL(req.url).pathname.endsWith("/fireline.html");
  event.respondWith(caches.open(CACHE).then(cache =>
    cache.match(page ? "fireline.html" : req, { ignoreSearch: page }).then(hit => hit || fetch(req))));
});
