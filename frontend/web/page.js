// The page around the program: the canvas, the browser's events, the program's turns and the
// test hook window.glyphdemo. Linked in front of the module's own code.
'use strict';

// The query string as the command line: ?adapter=ega, ?mono-colour=amber, ?mouse=0,
// ?square-pixels, ?crt.
Module.arguments = [];
new URLSearchParams(location.search).forEach((value, name) => {
  if (name === 'mouse' && value === '0') Module.arguments.push('--no-mouse');
  else Module.arguments.push(value === '' ? '--' + name : '--' + name + '=' + value);
});
// The address's #SCREEN: the program is walked there first (#grid, #medieval, ...).
if (location.hash.length > 1) {
  Module.arguments.push('--start-at=' + decodeURIComponent(location.hash.slice(1)));
}

// The program as the page's head compiled it. Opened from a file, the browser fetches nothing
// beside the page: nothing is started.
const kServed = location.protocol !== 'file:';
if (!kServed) {
  document.getElementById('status').textContent =
      'This page must be served: run ./dev.sh web, or open it from a web host.';
}
Module.instantiateWasm = (imports, receive) => {
  if (kServed) {
    window.glyphdemoCompiled.then((module) => WebAssembly.instantiate(module, imports)).then(
        receive, (error) => Module.page.failed(`glyphdemo.wasm could not be loaded: ${error.message}`));
  }
  return {};
};

Module.page = (() => {
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('picture');
  const status = document.getElementById('status');
  const keyHelp = document.getElementById('keyhelp');
  const pauseButton = document.getElementById('pause');
  const typing = document.getElementById('typing');
  const reader = document.getElementById('reader');
  const context = canvas.getContext('2d');
  // The picture at one canvas pixel a screen pixel; the visible canvas is drawn from it.
  const raw = document.createElement('canvas');
  const rawContext = raw.getContext('2d');
  let layout = null;  // [x, y, width, height, prescale x, prescale y, smooth]
  let image = null;  // the picture in the module's memory
  let frameAsked = false;
  // For the tests and the benchmark: the program's turns (busy ones and waits), the pictures drawn.
  // pixelsPut: the picture pixels put onto the canvas, all frames together; programMs: the time
  // the program's turns took, all together.
  const stats = {started: null, firstPicture: null, draws: 0, pixelsPut: 0, keyToCanvas: [],
                 yields: 0, waits: 0, programMs: 0};
  let turnFrom = 0;  // when the program's turn began
  function turnEnds() {
    stats.programMs += performance.now() - turnFrom;
  }
  // What resumes the program's turn.
  const turnFor = (go) => () => {
    turnFrom = performance.now();
    go();
  };
  let keyPending = null;  // {at, frames}: a key waiting for its picture
  let observer = null;  // from the program's start: the module is ready then

  // The browser's turn while the program is busy: a message round trip, far shorter than a
  // timeout (clamped to 4 ms).
  const channel = new MessageChannel();
  let resume = null;
  channel.port1.onmessage = () => {
    const go = resume;
    resume = null;
    if (go) go();
  };
  // The program waiting for the animation frame that draws its picture goes on after it.
  let frameWaiter = null;
  function frameOut() {
    if (!frameWaiter) return;
    resume = frameWaiter;
    frameWaiter = null;
    channel.port2.postMessage(0);
  }
  // While the program waits: until the next input, or the next blink edge (ms < 0: none).
  let waker = null;
  let timer = 0;
  function wake() {
    if (!waker) return;
    clearTimeout(timer);
    const go = waker;
    waker = null;
    go();
  }

  // The picture area's place and the device pixels a CSS pixel, as of the last resize: a pointer
  // move reads them without asking the browser for its layout.
  let area = null;
  let ratio = 1;
  function resize() {
    area = screen.getBoundingClientRect();
    ratio = window.devicePixelRatio || 1;
    const r = ratio;
    Module._glyph_resize(Math.round(screen.clientWidth * r), Math.round(screen.clientHeight * r));
    layout = null;
    requestFrame();
    wake();
  }
  function relayout() {
    const info = Module._glyph_layout();
    if (!info) return;
    layout = Array.from(HEAP32.subarray(info >> 2, (info >> 2) + 7));
    // (No destructuring here: the module's minifier of this toolchain loses its names.)
    const r = ratio;
    canvas.style.left = layout[0] / r + 'px';
    canvas.style.top = layout[1] / r + 'px';
    canvas.style.width = layout[2] / r + 'px';
    canvas.style.height = layout[3] / r + 'px';
    // Whole factors: the canvas is the picture's size on screen, nothing to smooth. Otherwise
    // it is blown up by the next whole factors and the browser brings it down bilinearly.
    canvas.width = raw.width * layout[4];
    canvas.height = raw.height * layout[5];
    canvas.style.imageRendering = layout[6] ? 'auto' : 'pixelated';
    context.imageSmoothingEnabled = false;
    context.drawImage(raw, 0, 0, canvas.width, canvas.height);
  }
  // Puts the parts of the picture the canvas lacks: each onto the raw canvas, and the same part
  // of the visible canvas drawn again from it at the prescale; nothing when none changed. Every
  // part is put before any is drawn: a put after a draw from the raw canvas (in the same frame)
  // makes the browser copy the raw canvas whole first.
  function draw() {
    frameAsked = false;
    frameOut();
    const info = Module._glyph_frame();
    if (!info) return;
    const at = info >> 2;
    const pixels = HEAP32[at], width = HEAP32[at + 1], height = HEAP32[at + 2];
    const resized = width !== raw.width || height !== raw.height;
    // The parts as x, y, width, height: all of the picture when its size changed.
    const parts = [];
    if (resized) parts.push([0, 0, width, height]);
    for (let i = 0; !resized && i < HEAP32[at + 3]; i++) {
      parts.push(Array.from(HEAP32.subarray(at + 4 + 4 * i, at + 8 + 4 * i)));
    }
    if (parts.length > 0) {
      // A view of the module's memory, not a copy: only the parts' pixels are read. The same
      // view serves while the picture and the memory stay where they are.
      if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels ||
          image.width !== width || image.height !== height) {
        image = new ImageData(
            new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
      }
      if (resized) {
        raw.width = width;
        raw.height = height;
      }
      for (const part of parts) {
        rawContext.putImageData(image, 0, 0, part[0], part[1], part[2], part[3]);
        stats.pixelsPut += part[2] * part[3];
      }
    }
    if (resized || !layout) {
      relayout();
    } else {
      const px = layout[4], py = layout[5];
      for (const part of parts) {
        context.drawImage(raw, part[0], part[1], part[2], part[3], part[0] * px, part[1] * py,
                          part[2] * px, part[3] * py);
      }
    }
    if (parts.length === 0) return;
    inspectorUpdate();
    stats.draws++;
    if (stats.firstPicture === null) {
      stats.firstPicture = performance.now();
      // The offline copy is made once the picture is up: its worker's start and downloads wait.
      if ('serviceWorker' in navigator) setTimeout(() => navigator.serviceWorker.register('sw.js'));
    }
    if (keyPending) {
      stats.keyToCanvas.push({ms: performance.now() - keyPending.at, frames: keyPending.frames});
      keyPending = null;
    }
  }
  function requestFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(draw);
  }
  // Animation frames seen between a key and its picture.
  function countFrames() {
    if (!keyPending) return;
    keyPending.frames++;
    requestAnimationFrame(countFrames);
  }

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState('CapsLock') ? 8 : 0) | (event.getModifierState('NumLock') ? 16 : 0);
  }
  // The key's code (ASCII, a few letters) in the module's buffer for it. Not through ccall: while
  // the program sleeps, ccall hands back a promise instead of the answer.
  function keyCode(code) {
    const at = Module._glyph_key_code();
    const size = Math.min(code.length, 31);
    for (let i = 0; i < size; i++) HEAPU8[at + i] = code.charCodeAt(i) & 0x7F;
    HEAPU8[at + size] = 0;
    return at;
  }
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.body.requestFullscreen) document.body.requestFullscreen();
  }
  function screenshot() {
    const at = Module._glyph_screenshot();
    return HEAPU8.slice(at, at + Module._glyph_screenshot_size());
  }
  // Downloads `bytes` as glyphdemo-YYYYMMDD-HHMMSS.EXTENSION.
  function save(bytes, type, extension) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type}));
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    link.download = `glyphdemo-${now.getFullYear()}${two(now.getMonth() + 1)}${
        two(now.getDate())}-${two(now.getHours())}${two(now.getMinutes())}${
        two(now.getSeconds())}.${extension}`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  function download() {
    save(screenshot(), 'image/png', 'png');
  }

  // Sharing: the session recorded as a script (downloaded when it stops), the adapter switched
  // live from the menu, and the address that says the adapter and the screen.
  const scriptButton = document.getElementById('script');
  const adapterMenu = document.getElementById('adapter');
  function toggleScript() {
    const text = UTF8ToString(Module._glyph_script());
    scriptButton.textContent = text ? 'Script' : 'Stop script';
    if (text) save(text, 'text/plain', 'script');
    wake();
  }
  function switchAdapter(name) {
    const at = Module._glyph_key_code();  // a buffer of the module's, free between two calls
    for (let i = 0; i < name.length; i++) HEAPU8[at + i] = name.charCodeAt(i) & 0x7F;
    HEAPU8[at + name.length] = 0;
    Module._glyph_switch(at);
    wake();
  }
  function nextAdapter() {
    const options = adapterMenu.options;
    switchAdapter(options[(adapterMenu.selectedIndex + 1) % options.length].value);
  }
  // The phosphor only where the adapter's display glows in one (the command line refuses it
  // elsewhere); the session keeps it for a switch back.
  function setAddress(adapter, phosphor, screenName) {
    const url = new URL(location.href);
    if (adapter === 'vga') url.searchParams.delete('adapter');
    else url.searchParams.set('adapter', adapter);
    url.searchParams.delete('mono-color');
    if (phosphor) url.searchParams.set('mono-colour', phosphor);
    else url.searchParams.delete('mono-colour');
    url.hash = screenName;
    history.replaceState(null, '', url);
    adapterMenu.value = adapter;
    state.adapter = adapter;
    tell();
  }
  scriptButton.addEventListener('click', toggleScript);
  adapterMenu.addEventListener('change', () => switchAdapter(adapterMenu.value));
  // A screen typed into the address: the page opens there.
  window.addEventListener('hashchange', () => location.reload());

  // The inspector: the panel's text from the program's side, redrawn at most once an animation
  // frame while it shows; on the side of the page away from the pointer.
  const inspectorButton = document.getElementById('inspector');
  const inspectorPanel = document.getElementById('inspector-panel');
  let inspectorAsked = false;
  let pointerRight = false;
  function inspectorPart(letter) {
    return UTF8ToString(Module._glyph_inspect(letter.charCodeAt(0)));
  }
  function inspectorRender() {
    inspectorAsked = false;
    if (inspectorPanel.hidden) return;
    const above = document.createElement('div');
    above.textContent = inspectorPart('a').trimEnd();
    const glyph = document.createElement('pre');
    glyph.textContent = inspectorPart('g').trimEnd();
    glyph.setAttribute('aria-hidden', 'true');  // the rows' hex values are in the text too
    const below = document.createElement('div');
    below.textContent = inspectorPart('b').trimEnd();
    inspectorPanel.replaceChildren(above, ...(glyph.textContent ? [glyph] : []), below);
    inspectorPanel.classList.toggle('left', pointerRight);
  }
  function inspectorUpdate() {
    if (inspectorPanel.hidden || inspectorAsked) return;
    inspectorAsked = true;
    requestAnimationFrame(inspectorRender);
  }
  function inspectorToggle() {
    inspectorPanel.hidden = !inspectorPanel.hidden;
    inspectorButton.setAttribute('aria-pressed', String(!inspectorPanel.hidden));
    inspectorUpdate();
  }
  function exportGlyphs() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    const stamp = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-${
        two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
    ['png', 'psf', 'bdf', 'asm'].forEach((extension, format) => {
      const at = Module._glyph_glyphs(format);
      const bytes = HEAPU8.slice(at, at + Module._glyph_screenshot_size());
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      link.download = `glyphdemo-${stamp}.glyphs.${extension}`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    });
  }
  inspectorButton.addEventListener('click', inspectorToggle);
  document.getElementById('export-glyphs').addEventListener('click', exportGlyphs);
  // The picture area's place as of the last resize: a move asks the browser for no layout.
  document.addEventListener('pointermove', (event) => {
    if (!area) return;
    pointerRight = event.clientX >= area.left + area.width / 2;
    inspectorUpdate();
  });

  // Shown again: the blink phase of now at once. Hidden: the blink edge waited for is dropped,
  // and no frame is waited for.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      clearTimeout(timer);
      frameOut();
    } else {
      wake();
    }
  });
  // The page's state as the bar and the title tell it.
  const state = {mouse: false, paused: false, finished: false, adapter: adapterMenu.value};
  function tell() {
    keyHelp.textContent = state.finished ? 'Any key or Restart: the demo again.' :
        state.paused ? 'Paused: Alt+Pause or Resume goes on.' :
        state.mouse ? 'Mouse: move it, hold a button, click (touch: tap, drag, two-finger tap). ' +
                      'Escape: next part.' :
        'Any key: next screen.';
    document.title = `glyphdemo - ${state.adapter}` +
        (state.finished ? ' (finished)' : state.paused ? ' (paused)' : '');
    pauseButton.textContent = state.paused ? 'Resume' : 'Pause';
    pauseButton.setAttribute('aria-pressed', String(state.paused));
    pauseButton.disabled = state.finished;
    screen.classList.toggle('mouse', state.mouse && !state.paused);
  }
  function pause() {
    Module._glyph_pause();
    wake();
  }

  // The text screen for screen readers: a line an element, each changed one replaced, so that a
  // new screen is read whole and a changed line alone. The screen is looked at once it rests
  // for kMirrorRestMs, or kMirrorLongestMs after the first change of a burst that goes on (the
  // pointer over the grid changes colours, not text, at every move).
  const kMirrorRestMs = 100;
  const kMirrorLongestMs = 1000;
  let mirrorTimer = 0;
  let mirrorFirst = 0, mirrorLast = 0;  // the burst's first change and its last so far
  function mirrorLater() {
    mirrorLast = performance.now();
    if (mirrorTimer) return;
    mirrorFirst = mirrorLast;
    mirrorTimer = setTimeout(mirrorRested, kMirrorRestMs);
  }
  // A timer a rest at most while the changes go on, not one a change.
  function mirrorRested() {
    const now = performance.now();
    const rest = mirrorLast + kMirrorRestMs - now;
    if (rest > 0 && now + rest < mirrorFirst + kMirrorLongestMs) {
      mirrorTimer = setTimeout(mirrorRested, rest);
      return;
    }
    mirror();
  }
  function mirror() {
    mirrorTimer = 0;
    const lines = UTF8ToString(Module._glyph_dump(116)).split(/(?<=\n)/);
    while (reader.childElementCount > lines.length) reader.lastElementChild.remove();
    lines.forEach((line, i) => {
      const row = reader.children[i] || reader.appendChild(document.createElement('div'));
      if (row.textContent !== line) row.textContent = line;
    });
  }

  // A key for the program from a key event or a key of the key bar (`event`): 1 when the
  // program took it.
  function sendKey(code, mods, event) {
    const taken = Module._glyph_key(keyCode(code), mods);
    if (taken) {
      if (!keyPending) {
        keyPending = {at: event.timeStamp, frames: 0};
        requestAnimationFrame(countFrames);
      }
      wake();
    }
    return taken;
  }

  window.addEventListener('keydown', (event) => {
    if (event.altKey && event.code === 'Pause') {
      event.preventDefault();
      if (!event.repeat) pause();
      return;
    }
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.ctrlKey && !event.altKey && event.code === 'F12') {
      event.preventDefault();
      if (!event.repeat) event.shiftKey ? exportGlyphs() : inspectorToggle();
      return;
    }
    if (event.ctrlKey && !event.altKey && event.code === 'F11') {
      event.preventDefault();
      if (!event.repeat) {
        if (event.shiftKey) nextAdapter();
        else toggleScript();
      }
      return;
    }
    if (event.ctrlKey && !event.altKey && event.code === 'F5') {
      event.preventDefault();
      if (!event.repeat) download();
      return;
    }
    // Keys go to the program while the picture has the focus, Tab and Shift+Tab excepted: they
    // lead to the controls. A key the program takes is kept from the browser (F1 help, F5
    // reload, Backspace, space scrolling); the others (F11, F12, the browser's shortcuts) stay
    // the browser's. In the soft keyboard's field only the keys that type no character count.
    const typed = event.target === typing;
    if (event.target !== canvas && !(typed && /^(Enter|NumpadEnter|Escape|Backspace)$/.test(event.code))) {
      return;
    }
    if (event.code === 'Tab' && !typed) return;
    if (sendKey(event.code, modifiers(event), event)) event.preventDefault();
  });
  // The soft keyboard's characters as typed keys; the field stays empty.
  typing.addEventListener('input', () => {
    for (const c of typing.value) Module._glyph_type(c.charCodeAt(0));
    typing.value = '';
    wake();
  });
  for (const key of document.querySelectorAll('#keys button[data-code]')) {
    // Pressed with a finger or the mouse, the key leaves the focus where it is: the soft
    // keyboard stays open, the picture keeps the keys.
    key.addEventListener('mousedown', (event) => event.preventDefault());
    key.addEventListener('click', (event) => sendKey(key.dataset.code, 0, event));
  }
  const keyboardButton = document.getElementById('keyboard');
  keyboardButton.addEventListener('mousedown', (event) => event.preventDefault());
  keyboardButton.addEventListener('click', () => {
    if (document.activeElement === typing) typing.blur();
    else typing.focus();
  });
  function pointer(event) {
    if (!area) return;
    const box = area;
    const inside = event.clientX >= box.left && event.clientX < box.right &&
        event.clientY >= box.top && event.clientY < box.bottom;
    const r = ratio;
    // The pointer's hot spot is the pixel it is on: map that pixel's centre.
    Module._glyph_pointer((event.clientX - box.left) * r + 0.5, (event.clientY - box.top) * r + 0.5,
                          inside ? 1 : 0);
    wake();
  }
  document.addEventListener('pointermove', (event) => {
    if (event.pointerType !== 'touch') pointer(event);
  });
  document.addEventListener('pointerleave', () => {
    Module._glyph_pointer(0, 0, 0);
    wake();
  });
  const kButtons = {0: 0, 1: 1, 2: 2};  // left, middle, right as the event numbers them
  function press(which, down) {
    Module._glyph_button(which, down ? 1 : 0);
    wake();
  }
  function button(event, down) {
    if (!(event.button in kButtons)) return;
    event.preventDefault();
    pointer(event);
    press(kButtons[event.button], down);
  }
  // Fingers: a tap is a click where it lands, a drag moves with the left button held from where
  // it began, a tap of two fingers is a click of the right button.
  const kDragPixels = 10;
  const fingers = new Map();  // pointerId: where it went down
  let gesture = null;  // 'tap', 'drag' or 'two'
  function touchDown(event) {
    fingers.set(event.pointerId, [event.clientX, event.clientY]);
    if (fingers.size === 1) {
      gesture = 'tap';
      pointer(event);
    } else if (gesture === 'tap') {
      gesture = 'two';
    }
  }
  function touchMove(event) {
    const from = fingers.get(event.pointerId);
    if (!from || gesture === 'two' || !event.isPrimary) return;
    if (gesture === 'tap' &&
        Math.hypot(event.clientX - from[0], event.clientY - from[1]) >= kDragPixels) {
      gesture = 'drag';
      press(0, true);
    }
    if (gesture === 'drag') pointer(event);
  }
  // A touch the browser took back (a gesture of its own) ends a drag and clicks nothing.
  function touchUp(event) {
    if (!fingers.delete(event.pointerId) || fingers.size > 0) return;
    if (gesture === 'drag') {
      press(0, false);
    } else if (event.type === 'pointerup') {
      const which = gesture === 'two' ? 2 : 0;
      press(which, true);
      press(which, false);
    }
    gesture = null;
  }
  screen.addEventListener('pointerdown', (event) => {
    screen.setPointerCapture(event.pointerId);
    if (document.activeElement !== typing) canvas.focus();
    if (event.pointerType === 'touch') touchDown(event);
    else button(event, true);
  });
  screen.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'touch') touchMove(event);
  });
  screen.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'touch') touchUp(event);
    else button(event, false);
  });
  screen.addEventListener('pointercancel', (event) => {
    if (event.pointerType === 'touch') touchUp(event);
  });
  screen.addEventListener('contextmenu', (event) => event.preventDefault());
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  pauseButton.addEventListener('click', pause);
  document.getElementById('restart').addEventListener('click', () => {
    Module._glyph_restart();
    wake();
  });

  const readyWaiters = [];
  const hook = {
    state: () => UTF8ToString(Module._glyph_dump(115)),
    text: () => UTF8ToString(Module._glyph_dump(116)),
    attrs: () => UTF8ToString(Module._glyph_dump(97)),
    screenshot,
    screenshotUrl: () => {
      let text = '';
      for (const byte of screenshot()) text += String.fromCharCode(byte);
      return 'data:image/png;base64,' + btoa(text);
    },
    ready: () => new Promise((resolve) => {
      readyWaiters.push(resolve);
      Module._glyph_want_ready();
      wake();
    }),
    stats: () => JSON.parse(JSON.stringify(stats)),
    inspect: () => JSON.parse(inspectorPart('j')),
    toggleScript,
    switchAdapter,
  };

  return {
    yieldTurn: () => new Promise((go) => {
      turnEnds();
      stats.yields++;
      resume = turnFor(go);
      channel.port2.postMessage(0);
    }),
    // Hidden, the page draws no frames: the program goes on at once.
    waitForFrame: () => new Promise((go) => {
      turnEnds();
      frameWaiter = turnFor(go);
      if (document.hidden) frameOut();
    }),
    waitForInput: (ms) => new Promise((go) => {
      turnEnds();
      stats.waits++;
      // The program waits and wants no picture: the key changed nothing on screen.
      if (!frameAsked) keyPending = null;
      waker = turnFor(go);
      // Rounded up: a timeout takes whole milliseconds, and an early wake finds nothing new.
      // Hidden, the page shows nothing: no blink edge wakes it, only input or its return.
      if (ms >= 0 && !document.hidden) timer = setTimeout(wake, Math.ceil(ms));
    }),
    requestFrame,
    mouseShown: (shown) => {
      state.mouse = shown !== 0;
      tell();
    },
    paused: (paused) => {
      state.paused = paused !== 0;
      tell();
    },
    screenChanged: mirrorLater,
    readyReached: () => {
      for (const resolve of readyWaiters.splice(0)) resolve();
    },
    started: () => {
      if (stats.started === null) {
        stats.started = performance.now();
        turnFrom = stats.started;
        canvas.focus();
      }
      Object.assign(state, {mouse: false, paused: false, finished: false});
      tell();
      status.textContent = '';
      window.glyphdemo = hook;
      if (!observer) {
        observer = new ResizeObserver(resize);
        observer.observe(screen);
      }
      resize();
    },
    finished: (code) => {
      state.finished = true;
      tell();
      status.textContent = `The program has finished (exit code ${code}): any key or Restart starts it afresh.`;
      requestFrame();
    },
    address: setAddress,
    failed: (message) => {
      status.textContent = 'glyphdemo: ' + message;
    },
  };
})();
