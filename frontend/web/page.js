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

Module.page = (() => {
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('picture');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const context = canvas.getContext('2d');
  // The picture at one canvas pixel a screen pixel; the visible canvas is drawn from it.
  const raw = document.createElement('canvas');
  const rawContext = raw.getContext('2d');
  let layout = null;  // [x, y, width, height, prescale x, prescale y, smooth]
  let frameAsked = false;
  // For the tests and the benchmark: the program's turns (busy ones and waits), the pictures drawn.
  // pixelsPut: the picture pixels put onto the canvas, all frames together.
  const stats = {started: null, firstPicture: null, draws: 0, pixelsPut: 0, keyToCanvas: [],
                 yields: 0, waits: 0};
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

  function ratio() {
    return window.devicePixelRatio || 1;
  }
  function resize() {
    const r = ratio();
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
    const r = ratio();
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
      // A view of the module's memory, not a copy: only the parts' pixels are read.
      const image = new ImageData(
          new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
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
    stats.draws++;
    if (stats.firstPicture === null) stats.firstPicture = performance.now();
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
    else if (screen.requestFullscreen) screen.requestFullscreen();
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
    document.title = `glyphdemo - ${adapter}`;
  }
  scriptButton.addEventListener('click', toggleScript);
  adapterMenu.addEventListener('change', () => switchAdapter(adapterMenu.value));
  // A screen typed into the address: the page opens there.
  window.addEventListener('hashchange', () => location.reload());

  // Shown again: the blink phase of now at once. Hidden: the blink edge waited for is dropped.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      clearTimeout(timer);
    } else {
      wake();
    }
  });
  window.addEventListener('keydown', (event) => {
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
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
    // A key the program takes is kept from the browser (F1 help, F5 reload, Tab, Backspace,
    // space scrolling); the others (F11, F12, the browser's shortcuts) stay the browser's.
    if (Module._glyph_key(keyCode(event.code), modifiers(event))) {
      event.preventDefault();
      if (!keyPending) {
        keyPending = {at: event.timeStamp, frames: 0};
        requestAnimationFrame(countFrames);
      }
      wake();
    }
  });
  function pointer(event) {
    const box = screen.getBoundingClientRect();
    const inside = event.clientX >= box.left && event.clientX < box.right &&
        event.clientY >= box.top && event.clientY < box.bottom;
    const r = ratio();
    // The pointer's hot spot is the pixel it is on: map that pixel's centre.
    Module._glyph_pointer((event.clientX - box.left) * r + 0.5, (event.clientY - box.top) * r + 0.5,
                          inside ? 1 : 0);
    wake();
  }
  document.addEventListener('pointermove', pointer);
  document.addEventListener('pointerleave', () => {
    Module._glyph_pointer(0, 0, 0);
    wake();
  });
  const kButtons = {0: 0, 1: 1, 2: 2};  // left, middle, right as the event numbers them
  function button(event, down) {
    if (!(event.button in kButtons)) return;
    event.preventDefault();
    pointer(event);
    Module._glyph_button(kButtons[event.button], down ? 1 : 0);
    wake();
  }
  screen.addEventListener('pointerdown', (event) => {
    screen.setPointerCapture(event.pointerId);
    screen.focus();
    button(event, true);
  });
  screen.addEventListener('pointerup', (event) => button(event, false));
  screen.addEventListener('contextmenu', (event) => event.preventDefault());
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  again.addEventListener('click', () => {
    Module._glyph_run_again();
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
    toggleScript,
    switchAdapter,
  };

  return {
    yieldTurn: () => new Promise((go) => {
      stats.yields++;
      resume = go;
      channel.port2.postMessage(0);
    }),
    waitForInput: (ms) => new Promise((go) => {
      stats.waits++;
      // The program waits and wants no picture: the key changed nothing on screen.
      if (!frameAsked) keyPending = null;
      waker = go;
      // Rounded up: a timeout takes whole milliseconds, and an early wake finds nothing new.
      // Hidden, the page shows nothing: no blink edge wakes it, only input or its return.
      if (ms >= 0 && !document.hidden) timer = setTimeout(wake, Math.ceil(ms));
    }),
    requestFrame,
    hidePointer: (hide) => {
      canvas.style.cursor = hide ? 'none' : '';
    },
    readyReached: () => {
      for (const resolve of readyWaiters.splice(0)) resolve();
    },
    started: () => {
      if (stats.started === null) stats.started = performance.now();
      again.hidden = true;
      status.textContent = '';
      window.glyphdemo = hook;
      if (!observer) {
        observer = new ResizeObserver(resize);
        observer.observe(screen);
      }
      resize();
    },
    finished: (code) => {
      again.hidden = false;
      status.textContent = `The program has finished (exit code ${code}): any key or Run again starts it afresh.`;
      requestFrame();
    },
    address: setAddress,
    failed: (message) => {
      status.textContent = 'glyphdemo: ' + message;
    },
  };
})();
