// Loads the game into the page: the module and the content with one loading bar, then hands
// the page's events to the game. Full screen (and landscape, where the browser allows it) comes
// with the first tap, as browsers allow it only from a gesture.
"use strict";

(function () {
  var fill = document.getElementById("loading-fill");
  var status = document.getElementById("loading-status");
  var loading = document.getElementById("loading");
  var typing = document.getElementById("typing");
  var canvas = document.getElementById("canvas");

  function show(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%";
    if (text) status.textContent = text;
  }

  function fail(reason) {
    loading.classList.remove("done");
    loading.classList.add("failed");
    show(1, "The game cannot start: " + reason);
  }

  // Reads a file whole, counting its bytes into the bar as they arrive.
  function fetchCounted(name, progress) {
    return fetch(name, { credentials: "same-origin" }).then(function (response) {
      if (!response.ok) throw new Error(name + ": " + response.status);
      if (!response.body || !response.body.getReader)
        return response.arrayBuffer().then(function (b) { progress(b.byteLength); return b; });
      var reader = response.body.getReader();
      var parts = [];
      var length = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var whole = new Uint8Array(length);
            var at = 0;
            parts.forEach(function (p) { whole.set(p, at); at += p.length; });
            return whole.buffer;
          }
          parts.push(step.value);
          length += step.value.length;
          progress(step.value.length);
          return pump();
        });
      }
      return pump();
    });
  }

  function firstTap() {
    document.removeEventListener("touchend", firstTap, true);
    document.removeEventListener("click", firstTap, true);
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    try {
      Promise.resolve(request.call(root, { navigationUI: "hide" }))
        .then(function () {
          if (screen.orientation && screen.orientation.lock)
            return screen.orientation.lock("landscape");
        })
        .catch(function () {});
    } catch (e) {}
  }
  document.addEventListener("touchend", firstTap, true);
  document.addEventListener("click", firstTap, true);

  // Typed text goes to the game's focused field; the input itself stays empty.
  typing.addEventListener("input", function () {
    if (typing.value && window.Module && Module.calledRun) {
      Module.ccall("kw_type_text", null, ["string"], [typing.value]);
    }
    typing.value = "";
  });

  var Module = (window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onGameStarted: function () {
      show(1, "");
      loading.classList.add("done");
      document.body.dataset.game = "started";
    },
    onGameFailed: function (reason) {
      document.body.dataset.game = "failed";
      fail(reason);
    },
    onTyping: function (on) {
      if (on) typing.focus({ preventScroll: true });
      else typing.blur();
    },
    onAbort: function (what) { fail(String(what)); },
  });

  fetch("manifest.json")
    .then(function (r) { return r.json(); })
    .then(function (sizes) {
      var total = sizes["kingsward.wasm"] + sizes["kingsward.data"];
      var done = 0;
      var count = function (n) {
        done += n;
        show(done / total, "Loading… " + Math.floor((100 * done) / total) + "%");
      };
      return Promise.all([fetchCounted("kingsward.wasm", count), fetchCounted("kingsward.data", count)]);
    })
    .then(function (files) {
      Module.wasmBinary = files[0];
      var data = files[1];
      Module.getPreloadedPackage = function () { return data; };
      show(1, "Starting…");
      var script = document.createElement("script");
      script.src = "kingsward.js";
      script.onerror = function () { fail("kingsward.js did not load"); };
      document.body.appendChild(script);
    })
    .catch(function (e) { fail(e.message || String(e)); });
})();
