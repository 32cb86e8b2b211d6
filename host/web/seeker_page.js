// The page's side of the game, run before it starts (linked with --pre-js): the saves
// loaded from IndexedDB, the phone's orientation and camera, the first touch (sound and,
// where the browser wants a gesture, the orientation permission), and the page's query
// (?level=NAME&seed=N) as the game's arguments. The game reaches it as Module.seeker.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  'use strict';
  const seeker = (Module.seeker = Module.seeker || {});

  // --- The game's arguments -------------------------------------------------------------
  const query = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  const args = [];
  if (query.get('level')) args.push('--level', query.get('level'));
  if (query.get('seed')) args.push('--seed', query.get('seed'));
  if (query.has('mute')) args.push('--mute');
  Module.arguments = (Module.arguments || []).concat(args);

  // --- Frames ---------------------------------------------------------------------------
  // The first drawn frame's moment (ms since the page's navigation began) and the game
  // logic's milliseconds of the last frames, for the page's own measurements.
  seeker.firstFrameMs = null;
  seeker.frames = 0;
  seeker.logicMs = new Float64Array(600);
  // The heap allocations of the last frames (input, game logic, drawing).
  seeker.allocations = new Float64Array(600);
  seeker.paused = false;
  // Moments of the start (ms since the navigation began), for the page's own measurements.
  seeker.marks = {};
  seeker.mark = function (name) {
    seeker.marks[name] = performance.now();
  };
  // A game that cannot start says why where the player looks.
  seeker.say = function (text) {
    const status = typeof document !== 'undefined' && document.getElementById('status');
    if (!status) return;
    status.textContent = text;
    status.style.display = '';
  };
  seeker.startFailed = seeker.say;
  seeker.frameShown = function (logicMs, allocations) {
    if (seeker.firstFrameMs === null) seeker.firstFrameMs = performance.now();
    seeker.logicMs[seeker.frames % seeker.logicMs.length] = logicMs;
    seeker.allocations[seeker.frames % seeker.allocations.length] = allocations;
    seeker.frames++;
  };
  seeker.pagePaused = function (paused) {
    seeker.paused = paused;
    forEachAudioContext(function (ctx) {
      if (paused) ctx.suspend();
      else if (seeker.gestured) ctx.resume();
    });
  };

  // --- Sound: the browser starts audio only after a gesture -----------------------------
  function forEachAudioContext(f) {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (const key in AL.contexts) {
      const c = AL.contexts[key];
      if (c && c.audioCtx) f(c.audioCtx);
    }
  }
  seeker.gestured = false;
  function onGesture() {
    seeker.gestured = true;
    if (!seeker.paused)
      forEachAudioContext(function (ctx) {
        if (ctx.state === 'suspended') ctx.resume();
      });
    askOrientationPermission();
  }
  if (typeof document !== 'undefined')
    for (const type of ['touchend', 'mouseup', 'keydown', 'pointerup'])
      document.addEventListener(type, onGesture, { capture: true, passive: true });

  // --- Device orientation: the gyroscope ------------------------------------------------
  // A reading with values says the phone has one; an event without values, or none at
  // all, that it has not. iOS reports nothing until a gesture grants the permission.
  seeker.orientation = null;
  let orientationAnswered = null;
  const orientationKnown = new Promise(function (resolve) {
    orientationAnswered = resolve;
  });
  const needsGesture =
    typeof DeviceOrientationEvent !== 'undefined' && typeof DeviceOrientationEvent.requestPermission === 'function';
  let orientationAsked = false;
  let orientationDenied = false;
  // An event without values is the browser saying that it has no sensor, even where it
  // also offers to ask for the permission.
  let orientationEmpty = false;
  seeker.orientationSupported = function () {
    return !orientationDenied && (seeker.orientation !== null || (needsGesture && !orientationEmpty));
  };
  seeker.orientationWanted = false;
  seeker.wantOrientation = function (on) {
    seeker.orientationWanted = on;
  };
  function askOrientationPermission() {
    if (!needsGesture || orientationAsked) return;
    orientationAsked = true;
    DeviceOrientationEvent.requestPermission().then(
      function (state) {
        if (state !== 'granted') orientationDenied = true;
      },
      function () {
        orientationDenied = true;
      }
    );
  }
  if (typeof window !== 'undefined')
    window.addEventListener('deviceorientation', function (e) {
      if (e.alpha !== null || e.beta !== null || e.gamma !== null)
        seeker.orientation = { alpha: e.alpha || 0, beta: e.beta || 0, gamma: e.gamma || 0 };
      else orientationEmpty = true;
      orientationAnswered();
    });

  // --- The camera -----------------------------------------------------------------------
  const camera = (seeker.camera = { permission: 'prompt', devices: [], slots: new Map() });
  const media = typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined;
  camera.refresh = function () {
    if (!media || !media.enumerateDevices) return Promise.resolve();
    return media.enumerateDevices().then(function (all) {
      const listed = all
        .filter(function (d) {
          return d.kind === 'videoinput';
        })
        .map(function (d, i) {
          let facing = '';
          try {
            const c = d.getCapabilities && d.getCapabilities();
            facing = (c && c.facingMode && c.facingMode[0]) || '';
          } catch (e) {}
          const label = d.label || '';
          return {
            name: label || 'Camera ' + (i + 1),
            id: d.deviceId,
            front: facing === 'user' || /front|user|facetime/i.test(label),
            back: facing === 'environment' || /back|rear|environment/i.test(label),
            index: i,
          };
        });
      // The back camera first: it looks where the player looks.
      listed.sort(function (a, b) {
        return b.back - a.back || a.front - b.front || a.index - b.index;
      });
      camera.devices = listed;
    });
  };
  camera.queryPermission = function () {
    if (typeof navigator === 'undefined' || !navigator.permissions) return Promise.resolve();
    return navigator.permissions.query({ name: 'camera' }).then(
      function (status) {
        camera.permission = status.state;
        status.onchange = function () {
          camera.permission = status.state;
          camera.refresh();
        };
      },
      function () {} // a browser without a camera permission name: asked by getUserMedia alone
    );
  };
  // The game's request: the browser's prompt where it has not been answered.
  camera.request = function () {
    if (camera.permission === 'granted' || !media || !media.getUserMedia) return;
    media.getUserMedia({ video: { facingMode: { ideal: 'environment' } } }).then(
      function (stream) {
        stream.getTracks().forEach(function (t) {
          t.stop();
        });
        camera.permission = 'granted';
        return camera.refresh();
      },
      function (err) {
        if (err && (err.name === 'NotAllowedError' || err.name === 'SecurityError')) camera.permission = 'denied';
      }
    );
  };
  camera.open = function (slot, name, width, height, fps) {
    const device = camera.devices.find(function (d) {
      return d.name === name;
    });
    if (!device) return false;
    camera.slots.set(slot, { device, width, height, fps, wanted: false, stream: null, video: null, lastTime: -1, canvas: null });
    return true;
  };
  function release(s) {
    if (s.stream)
      s.stream.getTracks().forEach(function (t) {
        t.stop();
      });
    if (s.video) s.video.srcObject = null;
    s.stream = null;
    s.video = null;
    s.lastTime = -1;
  }
  camera.play = function (slot, on) {
    const s = camera.slots.get(slot);
    if (!s) return;
    s.wanted = on;
    if (!on) {
      release(s);
      return;
    }
    if (s.stream || !media) return;
    const constraints = {
      video: {
        deviceId: { exact: s.device.id },
        width: { ideal: s.width },
        height: { ideal: s.height },
        frameRate: { ideal: s.fps },
      },
    };
    media.getUserMedia(constraints).then(
      function (stream) {
        if (!s.wanted || camera.slots.get(slot) !== s || s.stream) {
          stream.getTracks().forEach(function (t) {
            t.stop();
          });
          return;
        }
        s.stream = stream;
        const video = document.createElement('video');
        video.muted = true;
        video.playsInline = true;
        video.srcObject = stream;
        s.video = video;
        video.play().catch(function () {});
      },
      function (err) {
        console.warn('Camera: ' + s.device.name + ' does not open (' + (err && err.name) + ')');
      }
    );
  };
  camera.close = function (slot) {
    const s = camera.slots.get(slot);
    if (s) release(s);
    camera.slots.delete(slot);
  };
  // The size of a new frame of the video since the last copy, or null.
  camera.frameSize = function (slot) {
    const s = camera.slots.get(slot);
    const v = s && s.video;
    if (!v || v.readyState < 2 || !v.videoWidth || v.currentTime === s.lastTime) return null;
    return [v.videoWidth, v.videoHeight];
  };
  camera.copy = function (slot, into, width, height) {
    const s = camera.slots.get(slot);
    if (!s || !s.video) return;
    if (!s.canvas || s.canvas.width !== width || s.canvas.height !== height) {
      s.canvas = document.createElement('canvas');
      s.canvas.width = width;
      s.canvas.height = height;
      s.context = s.canvas.getContext('2d', { willReadFrequently: true });
    }
    s.context.drawImage(s.video, 0, 0, width, height);
    into.set(s.context.getImageData(0, 0, width, height).data);
    s.lastTime = s.video.currentTime;
  };

  // --- Saves: SQLite's file on IndexedDB ------------------------------------------------
  seeker.syncing = false;
  seeker.syncs = 0;
  let syncAgain = false;
  seeker.syncSaves = function () {
    if (seeker.syncing) {
      syncAgain = true;
      return;
    }
    seeker.syncing = true;
    FS.syncfs(false, function (err) {
      seeker.syncing = false;
      seeker.syncs++;
      if (err) console.warn('Saves: IndexedDB refused the copy (' + err + ')');
      if (syncAgain) {
        syncAgain = false;
        seeker.syncSaves();
      }
    });
  };

  // The game starts when the saves are loaded and the devices known: the gyroscope and
  // camera choices are made before its first frame. A browser that never answers about
  // orientation has none (it is asked no longer than this).
  const kOrientationWaitMs = 250;
  // A reload's new page may ask before the old one has let go: it is not told about
  // another tab unless the wait lasts longer than this.
  const kOtherTabWaitMs = 1000;
  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    FS.mkdir('/saves');
    FS.mount(IDBFS, {}, '/saves');
    addRunDependency('seeker-saves');
    FS.syncfs(true, function (err) {
      if (err) console.warn('Saves: IndexedDB does not load (' + err + '); playing without earlier saves');
      seeker.mark('saves');
      removeRunDependency('seeker-saves');
    });
    // One copy of the game per store, as on the desktop: the page's copy of the saves is
    // written back whole, so a second tab playing at the same time would undo the first's
    // progress. A second tab waits, saying so, until the first goes.
    if (typeof navigator !== 'undefined' && navigator.locks) {
      addRunDependency('seeker-one-tab');
      let held = false;
      const waiting = setTimeout(function () {
        if (!held) {
          seeker.waitingForOtherTab = true;
          seeker.say('The game is open in another tab: it starts here when that tab is closed.');
        }
      }, kOtherTabWaitMs);
      navigator.locks.request('seeker-saves', function () {
        held = true;
        clearTimeout(waiting);
        if (seeker.waitingForOtherTab) seeker.say('Loading…');
        seeker.waitingForOtherTab = false;
        seeker.mark('one tab');
        removeRunDependency('seeker-one-tab');
        return new Promise(function () {}); // held while the page lives
      });
    }
    addRunDependency('seeker-devices');
    Promise.all([
      Promise.race([
        orientationKnown,
        new Promise(function (resolve) {
          setTimeout(resolve, kOrientationWaitMs);
        }),
      ]),
      camera.queryPermission().then(camera.refresh),
    ])
      .catch(function () {})
      .then(function () {
        seeker.mark('devices');
        removeRunDependency('seeker-devices');
      });
  });
})();
