// SDL sizes the canvas at the device pixel ratio it asks emscripten for; the page answers with the ratio the
// game chose for its frame budget (platform/draw_ratio.h) once it has chosen one.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    return Module["firelineDrawRatio"] || (typeof devicePixelRatio == "number" && devicePixelRatio) || 1.0;
  },
});
