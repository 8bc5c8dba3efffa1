#pragma once
// The shared weapon state: every class-wide flag and count the weapon parts publish, in one place, so a part
// reads another's flag without including that part. Each part class derives from the struct of its own name
// here, so `mg_gizmo::OnceReloaded` in the handle and `state::mg_gizmo::OnceReloaded` in a trigger are the same
// value. Start values are the program-start values; each class registers them again in its describe(), which is
// what a new world resets to.

namespace fireline::state {

// Ammunition counts.
struct mg_bulletsNo {
    static inline int Bullets = 0;
    static inline int max_bullets = 0;
};
struct bulletSS {
    static inline int Bullets = 30;
    static inline int max_bullets = 30;
};
struct bullets_m60 {
    static inline int Bullets = 100;
    static inline int max_bullets = 100;
};
struct bullets_vul {
    static inline int Bullets = 50;
    static inline int max_bullets = 50;
};

// Chamber and charging handles.
struct mg_gizmo {
    static inline bool isOn = false;
    static inline bool reloaded = false;
    static inline bool OnceReloaded = false;
    static inline bool prstDole = false;
};
struct reload_script {
    static inline bool reloaded = false;
    static inline bool OnceReloaded = false;
    static inline bool prstDole = false;
};
struct reload_script_m60 {
    static inline bool reloaded = false;
    static inline bool OnceReloaded = false;
};

// Magazine, belt, boxes and feed cover.
struct mg_clip_script {
    static inline bool clip = false;
    static inline bool prstDole = false;
};
struct PanelUp {
    static inline bool panelOpen = false;
};
struct clip_script_m60 {
    static inline bool clip = false;
};
struct clip_script_vul {
    static inline bool clip = false;
    static inline bool prstDole = false;
};

// Fire-mode selectors. `auto` is a keyword: the field is `auto_`, registered as "auto".
struct mg_swipeHoriz {
    static inline bool locked = false;
    static inline bool auto_ = false;
    static inline bool prstDole = false;
};
struct kalasLock {
    static inline bool locked = false;
    static inline bool semi = false;
    static inline bool auto_ = false;
    static inline bool down = false;
    static inline bool prstDole = false;
};
struct lock_script {
    static inline bool lock_locked = true;
    static inline bool lock_auto = false;
};
struct lock_script_vul {
    static inline bool lock_locked = true;
    static inline bool lock_auto = false;
    static inline bool prstDole = false;
};

// Triggers.
struct mg_mguntrigger {
    static inline bool pressed = false;
    static inline int P = 0;
};
struct mg_gatlingtrigger {
    static inline bool pressed = false;
    static inline int P = 0;
};
struct trigger_script {
    static inline bool pressed = false;
};
struct trigger_script_m60 {
    static inline bool pressed = false;
};
struct trigger_script_vul {
    static inline bool pressed = false;
};

// Motion and gesture components.
struct mg_shakeRotate {
    static inline float rotate = 0;
    static inline float rotateFloat = 0.5f;
};
struct vulcan_cyl {
    static inline int pozicija = 0;
    static inline float rotateFloat = 0;
};
struct gunstock {
    static inline bool drska = false;
};
struct _drag {
    static inline bool prstDole = false;
};
struct _swipe {
    static inline float length = 0;
};

// A stoppage (jams on only): a round failed to feed or a case stuck in the port. The triggers give nothing while
// it lasts; a stroke of the handle (the rotary's motor switch) clears it. Held by the gun view's `stoppage`.
struct stoppage {
    static inline bool jammed = false;
    static inline int kind = 0;          // 1 a round failed to feed, 2 a case stuck in the port
    static inline bool clicked = false;  // the dead click of this stoppage has sounded
};

// Fields of the gun view that weapon parts and the camera background read.
struct main_init {
    static inline bool _unlimitAmmo = false;       // the counters ignore decrements while set
    static inline bool cameraFeedPlaying = false;  // set by the camera background: no studio wall behind a feed
};
struct btn_Zoom {
    static inline int zoom_ratio = 0;
};
struct mirror {
    static inline bool mirorBool = false;
};

}  // namespace fireline::state
