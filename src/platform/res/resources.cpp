/*
 * Finds resource files by path, loads them on demand and caches the results by that path. The
 * prefetch functions start reads on background workers and park the futures in doc_reads_ and
 * sound_reads_; json_doc and audio later take them from there and fill the caches. Workers only
 * produce results, while the maps are touched by the calling side, without locks. Failed loads are
 * not cached, but their errors are logged once.
 */
#include "platform/res/resources.h"

#include <chrono>
#include <fstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/background.h"
#include "platform/image/picture.h"
#include "platform/wav/wav.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

#if defined(__GLIBC__)
// Pictures, sounds and the renderer's copies come and go in blocks of megabytes. By default glibc raises its
// threshold for mapping a block on its own to the biggest block freed so far, and from then on serves such blocks
// from the heap, which keeps what they held long after they go: a fixed threshold hands every big block back.
[[maybe_unused]] const bool big_blocks_handed_back = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
#endif

// Checks whole segments between slashes, so "a/../b" is refused while "a..b" passes. Backslashes
// are refused because they would act as separators on Windows and slip past the split.
bool safe_resource_path(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        std::string_view part = p.substr(start, end - start);
        if (part == ".." || part == ".") return false;
        start = end + 1;
    }
    return true;
}

// In one read of the file's size: a stream copy through a string stream took milliseconds for a backdrop.
std::optional<std::string> read_all(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    if (!in) return std::nullopt;
    std::error_code ec;
    const auto size = fs::file_size(f, ec);
    if (ec) return std::nullopt;
    std::string s(static_cast<std::size_t>(size), '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    // The file may have shrunk since its size was asked, so the string is cut to the bytes that
    // really arrived. A short read sets eof and fail but not bad, and still counts as success.
    s.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return s;
}

}  // namespace

Resources::Resources(Log& log, fs::path content_dir, fs::path asset_dir)
    : log_(log), content_dir_(std::move(content_dir)), asset_dir_(std::move(asset_dir)) {}

// Records the key and tells whether it was already there. Callers prefix the kind, as in "sprite:"
// or "audio:", so one path can be reported once for each.
bool Resources::reported(const std::string& key) {
    auto [it, fresh] = reported_.emplace(key, true);
    return !fresh;
}

std::optional<fs::path> Resources::find(std::string_view path, std::initializer_list<const char*> exts) const {
    if (!safe_resource_path(path)) return std::nullopt;
    for (const fs::path* dir : {&asset_dir_, &content_dir_}) {
        // An empty folder would make the path relative to the working directory.
        if (dir->empty()) continue;
        // Extensions are tried within one folder before moving to the next, so an .ogg in the
        // asset folder beats a .wav in content/.
        for (const char* ext : exts) {
            // The extension is appended, not replaced, so a dot inside the resource name survives.
            fs::path f = *dir / (std::string(path) + ext);
            std::error_code ec;
            if (fs::is_regular_file(f, ec)) return f;
        }
    }
    return std::nullopt;
}

// Runs on a worker as well as in the caller, so it is static and touches no member. An unreadable
// file is parsed as empty text, which throws and ends up in the error like malformed JSON.
Resources::DocRead Resources::read_doc(const fs::path& file) {
    DocRead r;
    auto text = read_all(file);
    try {
        r.doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text.value_or("")));
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

std::shared_ptr<const nlohmann::json> Resources::json_doc(std::string_view path) {
    if (auto it = docs_.find(path); it != docs_.end()) return it->second;
    DocRead r;
    if (auto pending = doc_reads_.find(path); pending != doc_reads_.end()) {
        // Waits if the worker is still busy. A future gives its result once, so the entry is
        // erased straight after.
        r = pending->second.get();
        doc_reads_.erase(pending);
    } else {
        auto file = find(path, {".json"});
        if (!file) {
            if (!reported("json:" + std::string(path))) log_.error("resource not found: " + std::string(path));
            return nullptr;
        }
        r = read_doc(*file);
    }
    if (!r.doc) {
        // Keeps fetch from queueing the broken file again; a direct call to json_doc still retries
        // it.
        not_prefetched_.emplace(path);
        if (!reported("json:" + std::string(path)))
            log_.error("resource " + std::string(path) + " is not valid JSON: " + r.error);
        return nullptr;
    }
    docs_.emplace(std::string(path), r.doc);
    return r.doc;
}

// Starts a background read at most once per path and reports its state. "loaded" means there is
// nothing to wait for, which includes paths known to have nothing to read ahead and builds without
// threads.
Resources::Fetch Resources::fetch(std::string_view path, bool sounds_too) {
    if (!kBackgroundThreads || docs_.count(path) || clips_.count(path) || not_prefetched_.count(path))
        return Fetch::loaded;
    // A zero timeout polls without blocking. A finished future stays in its map until json_doc or
    // audio collects it.
    auto ready = [](auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    if (auto it = doc_reads_.find(path); it != doc_reads_.end())
        return ready(it->second) ? Fetch::loaded : Fetch::reading;
    if (auto it = sound_reads_.find(path); it != sound_reads_.end())
        return ready(it->second) ? Fetch::loaded : Fetch::reading;
    // Sounds are looked for first, so a path that has both a sound and a JSON file is read ahead
    // as the sound.
    if (sounds_too)
        if (auto f = find(path, {".wav", ".ogg"})) {
            // The file path is copied into the task and the key into the map, because the caller's
            // string_view may be gone before the read ends.
            sound_reads_.emplace(std::string(path), background_->run([f = *f] { return load_sound_file(f); }));
            return Fetch::reading;
        }
    if (auto f = find(path, {".json"})) {
        doc_reads_.emplace(std::string(path), background_->run([f = *f] { return read_doc(f); }));
        return Fetch::reading;
    }
    not_prefetched_.emplace(path);
    return Fetch::none;
}

bool Resources::prefetch_doc(std::string_view path) { return fetch(path, false) != Fetch::reading; }

// Meant to be called repeatedly until it returns true. The walk doesn't stop at the first pending
// read, so one call starts all the reads it can find.
bool Resources::prefetch(const nlohmann::json& doc) {
    bool done = true;
    auto walk = [&](auto& self, const nlohmann::json& j, int depth) -> void {
        if (j.is_string()) {
            // Resource paths have a folder; names and captions mostly do not, and cost no look-up.
            const auto& s = j.get_ref<const std::string&>();
            if (s.find('/') != std::string::npos && fetch(s, true) == Fetch::reading) done = false;
        } else if ((j.is_object() || j.is_array()) && depth < 4) {
            for (const auto& v : j) self(self, v, depth + 1);
        }
    };
    walk(walk, doc, 0);
    return done;
}

SpriteRef Resources::sprite(std::string_view path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    auto file = find(path, {".png"});
    if (!file) {
        if (!reported("sprite:" + std::string(path))) log_.error("sprite not found: " + std::string(path));
        return nullptr;
    }
    // Only the dimensions are kept. The picture member stays null, which leaves the pixels to be
    // loaded from the path by whoever draws the sprite.
    auto bytes = read_all(*file);
    int w = 0, h = 0;
    if (!bytes || !picture_size({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, w, h)) {
        if (!reported("sprite:" + std::string(path))) log_.error("sprite is not a picture: " + std::string(path));
        return nullptr;
    }
    auto s = std::make_shared<SpriteAsset>();
    s->path = std::string(path);
    s->width = w;
    s->height = h;
    sprites_.emplace(std::string(path), s);
    return s;
}

AudioClipRef Resources::audio(std::string_view path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    auto file = find(path, {".wav", ".ogg"});  // the browser's download has Ogg Vorbis
    if (!file) {
        if (!reported("audio:" + std::string(path))) log_.error("sound not found: " + std::string(path));
        return nullptr;
    }
    SoundResult r;
    if (auto pending = sound_reads_.find(path); pending != sound_reads_.end()) {
        r = pending->second.get();  // decoded off the frame: not one of this frame's
        sound_reads_.erase(pending);
    } else {
        r = load_sound_file(*file);
        // Counts decodes done inside this call, which cost the current frame time.
        ++sounds_decoded_;
    }
    if (!r.sound) {
        not_prefetched_.emplace(path);
        if (!reported("audio:" + std::string(path)))
            log_.error("sound " + std::string(path) + " does not decode: " + r.error);
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->path = std::string(path);
    c->seconds = r.sound->seconds();
    // Length and sample conversion come before the move: afterwards r.sound is emptied and the
    // clip's copy is const.
    r.sound->keep_as_16_bit();
    c->sound = std::make_shared<const Sound>(std::move(*r.sound));
    clips_.emplace(std::string(path), c);
    return c;
}

TemplateRef Resources::prefab(std::string_view path) {
    if (auto it = prefabs_.find(path); it != prefabs_.end()) return it->second;
    auto doc = json_doc(path);
    if (!doc) return nullptr;
    auto t = std::make_shared<TemplateAsset>();
    t->path = std::string(path);
    // A document may wrap its tree in "object" or be the tree itself. The contains check is
    // required, since operator[] on a const document must not be given a missing key.
    t->root = doc->contains("object") ? (*doc)["object"] : *doc;
    prefabs_.emplace(std::string(path), t);
    return t;
}

// The empty extension comes last and matches a path that already carries its own. Nothing is
// cached or logged here, so each call reads the file again.
std::optional<std::string> Resources::text(std::string_view path) {
    auto file = find(path, {".txt", ".po", ""});
    if (!file) return std::nullopt;
    return read_all(*file);
}

}  // namespace platform
