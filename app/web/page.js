// The page's side of the game, in front of emscripten's loader in orvane.js (--pre-js):
//
// - the player's data folder /data lives in the browser's storage (IndexedDB, through the
//   emscripten file system's IDBFS): read in before main runs, written back after every save
//   (Module.persistData, called by the game) and once more when the page is hidden or closed;
// - the address's options become the game's arguments: ?script=URL plays a scripted run in the
//   page (fetched into /page.script), ?software draws with SDL's software renderer, ?debug-ui
//   outlines the touch areas;
// - the engine's log lines reach the console at their level ("[error] ..." as an error);
// - sound starts with the player's first touch, click or key;
// - orvane.state() is the game's state as the page sees it, orvane.element(path) the rectangle
//   of a UI element on the page (for tests and support), and orvane.firstFrameMs the time from the
//   page's start to the first frame drawn.
var orvane = (typeof window != 'undefined' && window.orvane) || {};
if (typeof window != 'undefined') window.orvane = orvane;

(function () {
  var query = new URLSearchParams(location.search);
  var args = [];
  var script = query.get('script');
  if (script) args.push('--script', '/page.script');
  if (query.has('software')) args.push('--software');
  if (query.has('debug-ui')) args.push('--debug-ui');
  Module['arguments'] = args;

  Module['print'] = function (line) { console.log(line); };
  Module['printErr'] = function (line) {
    if (line.startsWith('[error]')) console.error(line);
    else if (line.startsWith('[warning]')) console.warn(line);
    else console.info(line);
  };

  var status = document.getElementById('status');
  Module['setStatus'] = function (text) { if (status && text) status.textContent = text; };
  Module['onAbort'] = function (what) {
    if (status) {
      status.textContent = 'The game stopped: ' + what;
      status.hidden = false;
    }
  };
  Module['onFirstFrame'] = function () {
    orvane.firstFrameMs = performance.now();
    if (status) status.hidden = true;
    console.info('Orvane: first frame ' + orvane.firstFrameMs.toFixed(0) + ' ms after the page started');
  };
  orvane.state = function () {
    var state = JSON.parse(UTF8ToString(Module['_orvane_state']()));
    var audio = Module['SDL2'] && Module['SDL2'].audioContext;
    state.audio = audio ? audio.state : 'none';  // 'suspended' until the first touch, then 'running'
    return state;
  };
  // Where a UI element is on the page ({x, y, w, h} in CSS pixels), or null:
  // orvane.element('Canvas/MainPanel/StartBtn').
  orvane.element = function (path) { return JSON.parse(ccall('orvane_element', 'string', ['string'], [path])); };

  // Sound may start only in answer to the player (the browser's rule): on the first touch that
  // ends, click or key. SDL resumes the page's audio on a touch's start, which browsers do not
  // count as one.
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    addEventListener(type, function () {
      var audio = Module['SDL2'] && Module['SDL2'].audioContext;
      if (audio && audio.state === 'suspended') audio.resume();
    }, {capture: true, passive: true});
  });

  // One copy to the browser's storage at a time; a save during one is copied right after it.
  var copying = false, again = false;
  Module['persistData'] = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) console.error('[error] The saved data could not be written to the browser storage: ' + error);
      if (again) { again = false; Module['persistData'](); }
    });
  };
  addEventListener('pagehide', function () { Module['persistData'](); });
  document.addEventListener('visibilitychange', function () { if (document.hidden) Module['persistData'](); });

  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('orvane-data');
    FS.syncfs(true, function (error) {
      // Without the browser's storage (a private window may refuse it) the game plays on a
      // folder in memory, and says so.
      if (error) console.error('[error] The saved data could not be read from the browser storage: ' + error);
      removeRunDependency('orvane-data');
    });
    if (script) {
      addRunDependency('orvane-script');
      fetch(script).then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.text();
      }).then(function (text) {
        FS.writeFile('/page.script', text);
      }).catch(function (error) {
        console.error('[error] The script ' + script + ' could not be fetched: ' + error);
      }).finally(function () {
        removeRunDependency('orvane-script');
      });
    }
  }]);
})();
