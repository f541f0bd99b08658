// SPDX-License-Identifier: GPL-2.0-or-later
// The page's side of keldrav, run before the program starts: drive C: in the browser's storage
// (or in memory for a key script), the key script of ?keys=, the canvas, the keyboard and the
// on-screen keypad, the sound and the bell through Web Audio, the drive's files to download,
// upload, share and delete, and the end. The program's side is web_page.cpp; where the picture
// goes on the canvas, when it is old and when it blinks, the program says (web_screen.cpp).
var webPage = (function () {
  const params = new URLSearchParams(location.search);
  const keysUrl = params.get('keys');
  const stdoutOnPage = params.get('stdout') === 'page';
  // A key script runs on a drive of its own in memory. A link cannot make it run on the
  // browser's drive, where the visitor's files are: with ?drive=browser the page asks the
  // person first.
  let persists = keysUrl === null;
  const driveDirectory = '/drive';
  const rate = 44100;
  let volume = Math.min(100, Math.max(0, Number(params.has('volume') ? params.get('volume') : 50) || 0));

  const element = (id) => document.getElementById(id);
  let keyScriptBytes = null;
  let started = false;

  // --- The page's text: notices, standard output, snapshots, the end.
  function notice(text) {
    const line = element('notice');
    if (line) line.textContent = text;
  }
  function appendPre(attributes, text) {
    const pre = document.createElement('pre');
    for (const name of Object.keys(attributes)) pre.setAttribute(name, attributes[name]);
    pre.textContent = text;
    element('results').appendChild(pre);
    return pre;
  }
  // Standard output byte by byte, so that a last line with no line break (a break's
  // "*Break*") is shown too; it reaches the page when the program flushes it.
  const stdoutText = new TextDecoder();
  let stdoutPre = null;
  if (stdoutOnPage) {
    Module.stdout = (byte) => {
      if (byte === null) return;
      if (!stdoutPre) stdoutPre = appendPre({ id: 'stdout' }, '');
      stdoutPre.textContent += stdoutText.decode(Uint8Array.of(byte), { stream: true });
    };
  }
  Module.print = (line) => console.log(line);
  Module.printErr = (line) => console.warn(line);

  // --- Drive C:.
  // Drive C: lives in memory; the browser's storage keeps a copy of it, brought up to date by
  // every save (its fsync) and every change on the page. When the storage refuses, full or
  // holding an entry it cannot read (which makes it throw instead of calling back), the page
  // says so and the files stay in memory: a save never fails or waits for the storage.
  function keepStorageRefusalsOnThePage() {
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = (src, dst, callback) => {
      try {
        reconcile(src, dst, callback);
      } catch (error) {
        callback(error);
      }
    };
    const syncfs = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, callback) => syncfs(mount, populate, (error) => {
      if (error) {
        console.warn('keldrav: the browser\'s storage refused drive C:', error);
        notice('The browser did not keep drive C: in its storage; saved files last until the page closes.');
      }
      callback(null);
    });
  }
  function syncDrive(populate) {
    return new Promise((resolve) => FS.syncfs(populate, () => resolve()));
  }
  function driveFiles() {
    return FS.readdir(driveDirectory)
      .filter((name) => name !== '.' && name !== '..' && !name.includes(UTF8ToString(_keldrav_on_its_way_mark())))
      .filter((name) => FS.isFile(FS.stat(driveDirectory + '/' + name).mode))
      .sort();
  }
  let fileUrls = [];
  function button(text, title, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    if (title) made.title = title;
    made.addEventListener('click', action);
    return made;
  }
  // Each file's download link gets its bytes when it is used (clicked, or its menu opened), so
  // a listing holds no copy of the files; the links of a listing replaced are let go.
  function listDrive() {
    const list = element('files');
    if (!list) return;
    for (const url of fileUrls) URL.revokeObjectURL(url);
    fileUrls = [];
    list.textContent = '';
    for (const name of driveFiles()) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      const path = driveDirectory + '/' + name;
      const makeLink = () => {
        if (link.href) URL.revokeObjectURL(link.href);
        link.href = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'text/plain' }));
        fileUrls.push(link.href);
      };
      link.addEventListener('click', makeLink);
      link.addEventListener('contextmenu', makeLink);
      link.download = name;
      link.textContent = name;
      item.appendChild(link);
      item.append(' (' + FS.stat(path).size + ' bytes) ');
      item.appendChild(button('Copy a link', 'a link that puts ' + name + ' on drive C: wherever it is opened',
                              () => copyLink(name, FS.readFile(path))));
      item.appendChild(button('Delete', 'delete ' + name + ' from drive C:', () => deleteFile(name)));
      list.appendChild(item);
    }
  }
  async function afterDriveChange() {
    if (persists) await syncDrive(false);
    listDrive();
  }
  async function upload(files) {
    const names = [];
    for (const file of files) {
      const name = driveName(file.name);
      if (!name) {
        notice(file.name + ' is not a DOS file name (up to 8 letters or digits, a point, up to 3 more); it was not put on drive C:.');
        continue;
      }
      FS.writeFile(driveDirectory + '/' + name, new Uint8Array(await file.arrayBuffer()));
      names.push(name);
    }
    await afterDriveChange();
    if (names.length) notice(names.join(', ') + ' on drive C:. ' + howToLoad(names[0]));
  }
  async function deleteFile(name) {
    FS.unlink(driveDirectory + '/' + name);
    await afterDriveChange();
    notice(name + ' deleted from drive C:.');
  }
  function howToLoad(name) {
    return 'To load it: Esc to end drawing, Esc to end playing, then C and Enter at the menu, ' +
           'and ' + name + ' and Enter.';
  }
  // A name the program can open on drive C:: a DOS name of up to 8 characters and an
  // extension of up to 3, with nothing that could name another place.
  function driveName(name) {
    return /^[A-Za-z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Za-z0-9_$~!#%&'(){}@^`-]{0,3})?$/.test(name)
      ? name : null;
  }

  // --- Sharing a file by a link: its name and bytes in the address's fragment (which never
  // reaches a server), deflated where the browser can, in URL-safe base64.
  const kLargestShared = 1 << 20;
  function toBase64Url(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(plain, (character) => character.charCodeAt(0));
  }
  async function throughStream(bytes, stream) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > kLargestShared) throw 'the shared file is larger than 1 MiB';
      parts.push(value);
    }
    const whole = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }
  async function shareLink(name, bytes) {
    const fragment = new URLSearchParams({ file: name });
    if (typeof CompressionStream === 'function') {
      fragment.set('deflate', toBase64Url(await throughStream(bytes, new CompressionStream('deflate-raw'))));
    } else {
      fragment.set('bytes', toBase64Url(bytes));
    }
    return location.origin + location.pathname + '#' + fragment.toString();
  }
  async function copyLink(name, bytes) {
    const link = await shareLink(name, bytes);
    const field = element('shared-link');
    if (field) {
      field.value = link;
      field.hidden = false;
      field.select();
    }
    try {
      await navigator.clipboard.writeText(link);
      notice('A link to ' + name + ' is copied (' + link.length + ' characters): whoever opens it finds ' +
             name + ' on drive C:.');
    } catch (error) {
      notice('The link to ' + name + ' is in the field below; copy it from there.');
    }
  }
  // The file of a shared link, put on drive C:; the fragment is then taken off the address so
  // that a reload does not put it there again.
  async function openSharedFile() {
    if (!location.hash) return;
    const fragment = new URLSearchParams(location.hash.slice(1));
    const name = fragment.get('file');
    if (name === null) return;
    history.replaceState(null, '', location.pathname + location.search);
    try {
      if (!driveName(name)) throw name + ' is not a DOS file name';
      let bytes;
      if (fragment.has('deflate')) {
        if (typeof DecompressionStream !== 'function') throw 'this browser cannot inflate it';
        bytes = await throughStream(fromBase64Url(fragment.get('deflate')), new DecompressionStream('deflate-raw'));
      } else if (fragment.has('bytes')) {
        bytes = fromBase64Url(fragment.get('bytes'));
        if (bytes.length > kLargestShared) throw 'the shared file is larger than 1 MiB';
      } else {
        throw 'the link holds no bytes';
      }
      // A link is anybody's: a file of drive C: that the name finds (ignoring case, as the
      // program finds it) is replaced by other bytes only when the person agrees.
      const kept = driveFiles().find((stored) => stored.toUpperCase() === name.toUpperCase());
      if (kept) {
        const old = FS.readFile(driveDirectory + '/' + kept);
        const same = old.length === bytes.length && old.every((byte, at) => byte === bytes[at]);
        if (!same && !confirm('Drive C: already holds ' + kept + '. Replace it with the file of the link?')) {
          notice('The link\'s ' + name + ' was not put on drive C:, which keeps its own ' + kept + '.');
          return;
        }
      }
      FS.writeFile(driveDirectory + '/' + (kept || name), bytes);
      if (persists) await syncDrive(false);
      notice('The link put ' + name + ' on drive C: (' + bytes.length + ' bytes). ' + howToLoad(kept || name));
    } catch (problem) {
      notice('The shared link\'s file could not be put on drive C:: ' + problem + '.');
    }
  }

  // --- The picture: the video memory's 640x400 picture, shown at 4:3 inside its border as the
  // window shows it: prescaled by whole numbers with nearest pixels, then smoothed to its size.
  // A frame is drawn only when the program finds its picture old (a change, or the blink of
  // the characters it shows) or the canvas changes its size.
  const picture = document.createElement('canvas');
  picture.width = 640;
  picture.height = 400;
  const pictureContext = picture.getContext('2d');
  const pictureData = pictureContext.createImageData(640, 400);
  const prescaled = document.createElement('canvas');
  let border = '#000000';
  let framePending = false;
  let blinkTimer = null;

  function layoutAt(address) {
    const at = address >> 2;
    const [x, y, width, height, across, down] = HEAP32.subarray(at, at + 6);
    return { x, y, width, height, across, down };
  }
  function screenSize() {
    const at = _keldrav_screen_size() >> 2;
    return [HEAP32[at], HEAP32[at + 1]];
  }
  // The picture on a canvas of that many pixels, where the layout puts it.
  function present(canvas, width, height, layout) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (prescaled.width !== 640 * layout.across || prescaled.height !== 400 * layout.down) {
      prescaled.width = 640 * layout.across;
      prescaled.height = 400 * layout.down;
    }
    const prescaledContext = prescaled.getContext('2d');
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(picture, 0, 0, prescaled.width, prescaled.height);
    const context = canvas.getContext('2d');
    context.fillStyle = border;
    context.fillRect(0, 0, width, height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(prescaled, layout.x, layout.y, layout.width, layout.height);
  }
  function presentOnScreen() {
    const screen = element('screen');
    const width = Math.max(1, Math.round(screen.clientWidth * devicePixelRatio));
    const height = Math.max(1, Math.round(screen.clientHeight * devicePixelRatio));
    present(screen, width, height, layoutAt(_keldrav_layout(width, height)));
  }
  function drawFrame() {
    framePending = false;
    const now = performance.now();
    const rgba = _keldrav_frame(now);
    if (rgba) {
      pictureData.data.set(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4));
      pictureContext.putImageData(pictureData, 0, 0);
      border = '#' + _keldrav_frame_border().toString(16).padStart(6, '0');
      presentOnScreen();
    }
    clearTimeout(blinkTimer);
    blinkTimer = null;
    const untilBlink = _keldrav_until_blink(performance.now());
    if (untilBlink >= 0) blinkTimer = setTimeout(requestFrame, untilBlink + 1);
  }
  function requestFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(drawFrame);
  }
  function watchScreenSize() {
    const screen = element('screen');
    const [width, height] = screenSize();
    screen.style.aspectRatio = width + ' / ' + height;
    new ResizeObserver(presentOnScreen).observe(screen);
  }
  // A PNG of the screen as shown, at 4:3, as the window's PrtSc saves it.
  function saveScreenshot() {
    const layout = layoutAt(_keldrav_saved_layout());
    const shot = document.createElement('canvas');
    present(shot, layout.width, layout.height, layout);
    shot.toBlob((blob) => download(blob, 'keldrav.png'), 'image/png');
  }
  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // --- What plays: the pass being played as a waveform, and the port bytes of the last run of
  // playing (its last 30 seconds) kept for a WAV file.
  const kKeptSeconds = 30;
  const played = new Uint8Array(rate * kKeptSeconds);
  let playedEnd = 0;  // bytes kept so far, the newest ending at playedEnd % played.length
  let lastQueued = -Infinity;
  let runEnded = false;  // the port's bytes stopped: the next ones start a new run
  let handedOn = 0;  // port bytes handed to the page in all
  function keepPlayed(samples) {
    handedOn += samples.length;
    if (runEnded) playedEnd = 0;
    runEnded = false;
    lastQueued = performance.now();
    for (let at = 0; at < samples.length;) {
      const into = playedEnd % played.length;
      const count = Math.min(samples.length - at, played.length - into);
      played.set(samples.subarray(at, at + count), into);
      at += count;
      playedEnd += count;
    }
    const wav = element('wav');
    if (wav) wav.disabled = false;
  }
  function playedBytes() {
    if (playedEnd <= played.length) return played.slice(0, playedEnd);
    const start = playedEnd % played.length;
    const bytes = new Uint8Array(played.length);
    bytes.set(played.subarray(start), 0);
    bytes.set(played.subarray(0, start), played.length - start);
    return bytes;
  }
  // 8-bit unsigned mono PCM at 44100 samples a second: each port byte as it was written.
  function wavFile(bytes) {
    const header = new DataView(new ArrayBuffer(44));
    const text = (at, word) => [...word].forEach((c, i) => header.setUint8(at + i, c.charCodeAt(0)));
    text(0, 'RIFF');
    header.setUint32(4, 36 + bytes.length, true);
    text(8, 'WAVE');
    text(12, 'fmt ');
    header.setUint32(16, 16, true);
    header.setUint16(20, 1, true);  // PCM
    header.setUint16(22, 1, true);  // mono
    header.setUint32(24, rate, true);
    header.setUint32(28, rate, true);  // bytes a second
    header.setUint16(32, 1, true);  // bytes a sample
    header.setUint16(34, 8, true);  // bits a sample
    text(36, 'data');
    header.setUint32(40, bytes.length, true);
    return new Blob([header.buffer, bytes], { type: 'audio/wav' });
  }
  function showPass(samples) {
    const strip = element('wave');
    if (!strip) return;
    const width = Math.max(1, Math.round(strip.clientWidth * devicePixelRatio));
    const height = Math.max(1, Math.round(strip.clientHeight * devicePixelRatio));
    if (strip.width !== width || strip.height !== height) {
      strip.width = width;
      strip.height = height;
    }
    const context = strip.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    context.strokeStyle = '#5f5';
    context.lineWidth = Math.max(1, devicePixelRatio);
    context.beginPath();
    for (let i = 0; i < samples.length; ++i) {
      const x = (i + 0.5) * width / samples.length;
      const y = (255 - samples[i]) * (height - 1) / 255 + 0.5;
      if (i === 0) context.moveTo(x, y);
      else context.lineTo(x, y);
    }
    context.stroke();
    strip.dataset.samples = samples.join(' ');
  }

  // --- Sound: the port bytes at 44100 samples a second, started by the first key press
  // (browsers let a page sound only after one), and the bell. The samples play through an
  // audio worklet; where the page may not have one (a plain http address other than this
  // machine's), through a script processor on the page's own thread. The sound is suspended
  // when it has been silent for a while, so that a page that waits costs nothing.
  const queueSource = `
    class SampleQueue {
      constructor() {
        this.chunks = [];
        this.at = 0;
        this.played = 0;
        this.volume = 0.5;
      }
      push(chunk) {
        this.chunks.push(chunk);
      }
      // What is queued is dropped, counted as played: the port's bytes stopped.
      drop() {
        for (const chunk of this.chunks) this.played += chunk.length;
        this.played -= this.at;
        this.chunks = [];
        this.at = 0;
      }
      // The queued samples into out, scaled around 128 by the volume; silence once none is left.
      fill(out) {
        for (let i = 0; i < out.length; ++i) {
          if (this.chunks.length === 0) {
            out[i] = 0;
            continue;
          }
          const chunk = this.chunks[0];
          out[i] = (chunk[this.at] - 128) / 128 * this.volume;
          ++this.played;
          if (++this.at === chunk.length) {
            this.chunks.shift();
            this.at = 0;
          }
        }
      }
    }`;
  // The worklet tells how far it has played every 16 blocks of 128 samples (about 46 ms) and
  // when it runs dry, rather than after every block.
  const workletSource = queueSource + `
    class PortSound extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = new SampleQueue();
        this.blocks = 0;
        this.told = 0;
        this.port.onmessage = (event) => {
          if (event.data === 'stop') this.queue.drop();
          else if (typeof event.data === 'number') this.queue.volume = event.data;
          else this.queue.push(event.data);
        };
      }
      process(inputs, outputs) {
        this.queue.fill(outputs[0][0]);
        const played = this.queue.played;
        if (played !== this.told && (++this.blocks % 16 === 0 || this.queue.chunks.length === 0)) {
          this.told = played;
          this.port.postMessage(played);
        }
        return true;
      }
    }
    registerProcessor('keldrav-port', PortSound);`;
  // { context, player: { post, setVolume, played } once it plays, posted, bellUntil }
  let sound = null;
  const kSilenceBeforeSuspend = 2000;
  let silenceTimer = null;

  function workletPlayer(context) {
    const url = URL.createObjectURL(new Blob([workletSource], { type: 'text/javascript' }));
    return context.audioWorklet.addModule(url).then(() => {
      URL.revokeObjectURL(url);
      const node = new AudioWorkletNode(context, 'keldrav-port', { outputChannelCount: [1] });
      let playedCount = 0;
      node.port.onmessage = (event) => {
        playedCount = event.data;
        if (sound && playedCount === sound.posted) suspendWhenSilent();
      };
      node.connect(context.destination);
      return {
        post: (samples) => node.port.postMessage(samples, [samples.buffer]),
        stop: () => node.port.postMessage('stop'),
        setVolume: (level) => node.port.postMessage(level),
        played: () => playedCount,
      };
    });
  }
  function scriptProcessorPlayer(context) {
    const SampleQueue = new Function(queueSource + '; return SampleQueue;')();
    const queue = new SampleQueue();
    const node = context.createScriptProcessor(1024, 0, 1);
    node.onaudioprocess = (event) => {
      queue.fill(event.outputBuffer.getChannelData(0));
      if (sound && queue.played === sound.posted) suspendWhenSilent();
    };
    node.connect(context.destination);
    return Promise.resolve({
      post: (samples) => queue.push(samples),
      stop: () => queue.drop(),
      setVolume: (level) => { queue.volume = level; },
      played: () => queue.played,
    });
  }
  function startSound() {
    if (sound || keysUrl !== null || typeof AudioContext !== 'function') return;
    try {
      const context = new AudioContext({ sampleRate: rate });
      sound = { context, player: null, posted: 0, bellUntil: 0 };
      (context.audioWorklet ? workletPlayer(context) : scriptProcessorPlayer(context)).then(
        (player) => {
          player.setVolume(volume / 100);
          sound.player = player;
          suspendWhenSilent();
        }, (error) => notice('No sound: ' + error));
    } catch (error) {
      notice('No sound: ' + error);
    }
  }
  // Suspends the sound once nothing has been queued or rung for a while.
  function suspendWhenSilent() {
    if (silenceTimer !== null) return;
    silenceTimer = setTimeout(() => {
      silenceTimer = null;
      const quiet = sound.player && sound.player.played() === sound.posted &&
                    performance.now() - lastQueued >= kSilenceBeforeSuspend &&
                    sound.context.currentTime >= sound.bellUntil;
      // Asked of a context that is still resuming too: it ends suspended all the same.
      if (!quiet) suspendWhenSilent();
      else sound.context.suspend();
    }, kSilenceBeforeSuspend);
  }
  function wakeSound() {
    if (!sound) return;
    if (sound.context.state === 'suspended') sound.context.resume();
    suspendWhenSilent();
  }
  function soundRunning() {
    return sound && sound.player && sound.context.state === 'running';
  }
  function setVolume(percent) {
    volume = percent;
    if (sound && sound.player) sound.player.setVolume(volume / 100);
  }

  // The PC speaker's beep, its tone and length as the window's; a bell while the last beep
  // still sounds adds nothing.
  function ringBell(hertz, milliseconds) {
    if (!sound) return;
    wakeSound();
    const context = sound.context;
    if (context.currentTime < sound.bellUntil) return;
    const tone = context.createOscillator();
    const level = context.createGain();
    tone.type = 'square';
    tone.frequency.value = hertz;
    level.gain.value = 0.18;
    tone.connect(level).connect(context.destination);
    tone.start();
    sound.bellUntil = context.currentTime + milliseconds / 1000;
    tone.stop(sound.bellUntil);
    suspendWhenSilent();
  }

  // --- The keyboard, and the on-screen keypad that presses the same PC keys.
  let wakeKeys = null;
  function keyModifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState('AltGraph') ? 8 : 0) |
           (event.getModifierState('NumLock') ? 16 : 0);
  }
  function keyTaken(taken) {
    if (taken && wakeKeys) wakeKeys();
    return taken;
  }
  // A key event of the page's keyboard or keypad: KeyboardEvent.code, .key and modifiers.
  function pressKey(code, key, modifiers) {
    startSound();
    wakeSound();
    if (!started) return 0;
    return keyTaken(ccall('keldrav_key', 'number', ['string', 'string', 'number'], [code, key, modifiers]));
  }
  function typeText(text) {
    startSound();
    wakeSound();
    if (!started) return;
    for (const character of text) keyTaken(ccall('keldrav_type', 'number', ['string'], [character]));
  }
  function listenToKeys() {
    document.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement || event.target instanceof HTMLButtonElement &&
          (event.key === 'Enter' || event.key === ' ')) {
        return;
      }
      if (pressKey(event.code, event.key, keyModifiers(event))) event.preventDefault();
    });
  }
  const kNumLock = 16;
  // A held pen key repeats as a held key does: after half a second, about 11 times a second.
  const kRepeatDelay = 500;
  const kRepeatEvery = 92;
  function listenToKeypad() {
    for (const key of document.querySelectorAll('#keypad [data-code]')) {
      let repeat = null;
      const stop = () => {
        clearTimeout(repeat);
        clearInterval(repeat);
        repeat = null;
        key.classList.remove('held');
      };
      key.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        stop();
        key.classList.add('held');
        const press = () => pressKey(key.dataset.code, key.dataset.key, kNumLock);
        press();
        if (key.dataset.repeats !== undefined) {
          repeat = setTimeout(() => { repeat = setInterval(press, kRepeatEvery); }, kRepeatDelay);
        }
      });
      for (const end of ['pointerup', 'pointercancel', 'pointerleave']) key.addEventListener(end, stop);
      key.addEventListener('contextmenu', (event) => event.preventDefault());
    }
    const field = element('typed');
    if (field) {
      // What is typed into the field becomes keys at once (a phone keyboard's word once it is
      // composed); Enter and Backspace as keys too.
      const typeField = () => {
        typeText(field.value);
        field.value = '';
      };
      field.addEventListener('input', (event) => {
        if (!event.isComposing) typeField();
      });
      field.addEventListener('compositionend', typeField);
      field.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' || (event.key === 'Backspace' && field.value === '')) {
          event.preventDefault();
          pressKey(event.key, event.key, 0);
        }
      });
    }
    const toggle = element('show-keypad');
    if (toggle) toggle.addEventListener('click', () => showKeypad(element('keypad').hidden));
    // On a touch screen the keypad shows by itself; a tap on the screen shows it too.
    if (matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0) showKeypad(true);
    element('screen').addEventListener('pointerdown', (event) => {
      startSound();
      wakeSound();
      if (event.pointerType === 'touch') showKeypad(true);
    });
  }
  function showKeypad(shown) {
    element('keypad').hidden = !shown;
    const toggle = element('show-keypad');
    if (toggle) toggle.textContent = shown ? 'Hide the keypad' : 'Show the keypad';
  }

  // --- The page's tools: fullscreen, screenshot, the WAV, the volume, the drive's files.
  function listenToTools() {
    const volumeInput = element('volume');
    if (volumeInput) {
      volumeInput.value = volume;
      volumeInput.addEventListener('input', () => setVolume(Number(volumeInput.value)));
    }
    const uploadInput = element('upload');
    if (uploadInput) uploadInput.addEventListener('change', () => upload(uploadInput.files));
    const fullscreen = element('fullscreen');
    if (fullscreen) {
      fullscreen.hidden = !document.fullscreenEnabled;
      fullscreen.addEventListener('click', () => {
        if (document.fullscreenElement) document.exitFullscreen();
        else element('app').requestFullscreen().catch(() => {});
      });
    }
    const screenshot = element('screenshot');
    if (screenshot) screenshot.addEventListener('click', saveScreenshot);
    const wav = element('wav');
    if (wav) wav.addEventListener('click', () => download(wavFile(playedBytes()), 'keldrav.wav'));
    // Files dropped anywhere on the page go to drive C:.
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      if (event.dataTransfer && event.dataTransfer.files.length) upload(event.dataTransfer.files);
    });
  }

  // --- The start.
  // The key script of ?keys=: a file of this site, never a script given in the link itself
  // (data:), one made in this browser (blob:) or one of another site.
  function keyScriptAddress() {
    let address = null;
    try {
      address = new URL(keysUrl, location.href);
    } catch (error) {
      address = null;
    }
    if (!address || address.protocol !== location.protocol || address.origin !== location.origin ||
        address.protocol === 'data:' || address.protocol === 'blob:') {
      throw 'keys= takes a key script on this site, not ' + keysUrl;
    }
    return address;
  }
  async function prepare() {
    const scriptAddress = keysUrl !== null ? keyScriptAddress() : null;
    if (scriptAddress && params.get('drive') === 'browser') {
      persists = confirm('Run the key script ' + keysUrl + ' on drive C: as kept in this browser? ' +
                         'It can change or replace the files saved there.');
    }
    FS.mkdir(driveDirectory);
    if (persists) {
      keepStorageRefusalsOnThePage();
      FS.mount(IDBFS, {}, driveDirectory);
      await syncDrive(true);
    }
    await openSharedFile();
    listDrive();
    if (keysUrl !== null) {
      const response = await fetch(scriptAddress, { mode: 'same-origin', credentials: 'same-origin' }).catch(() => null);
      if (!response || !response.ok) throw 'cannot read the key script ' + keysUrl;
      keyScriptBytes = new Uint8Array(await response.arrayBuffer());
    }
  }
  Module.preRun = [() => {
    addRunDependency('keldrav-page');
    prepare().then(() => {
      started = true;
      removeRunDependency('keldrav-page');
    }, (problem) => {
      notice('keldrav: ' + problem);
      appendPre({ id: 'status' }, '2');
    });
  }];
  Module.onRuntimeInitialized = () => {
    watchScreenSize();
    requestFrame();
  };
  addEventListener('DOMContentLoaded', () => {
    listenToKeys();
    listenToKeypad();
    listenToTools();
  });

  // The end in a sentence.
  function endSentence(status) {
    if (status === 0) return 'The program has ended: S at the menu. Start again to draw a new signal.';
    if (status === 130) return 'The program was stopped by Ctrl-C or Ctrl-Break in an answer line.';
    return 'The program stopped on an error (status ' + status + '): its report is on the screen above.';
  }

  const turn = new MessageChannel();
  let turnTaken = null;
  turn.port1.onmessage = () => turnTaken();

  return {
    keyScript: () => keyScriptBytes,
    running: () => started,
    stdoutIsScreen: () => !stdoutOnPage,
    drivePersists: () => persists,
    addSnapshot: (name, text) => appendPre({ class: 'snapshot', 'data-name': name }, text),
    bell: ringBell,
    scriptProblem: (line) => notice('keldrav: ' + keysUrl + ': ' + line),
    ended: (status) => {
      started = false;
      requestFrame();
      if (keysUrl !== null) appendPre({ id: 'status' }, String(status));
      const end = element('ended');
      if (end) {
        end.dataset.status = String(status);
        element('ended-sentence').textContent = endSentence(status);
        end.hidden = false;
      }
    },
    requestFrame,
    // A turn for the browser: a message to this page is handled after what is waiting.
    yieldOnce: () => new Promise((resolve) => {
      turnTaken = resolve;
      turn.port2.postMessage(0);
    }),
    // Until the next key, with no timer.
    waitForKey: () => new Promise((resolve) => {
      wakeKeys = () => { wakeKeys = null; resolve(); };
    }),
    queueSamples: (samples) => {
      const copy = samples.slice();
      keepPlayed(copy);
      wakeSound();
      if (!soundRunning()) return;
      sound.posted += copy.length;
      sound.player.post(copy);  // the copy's buffer goes to the sound's thread
    },
    stopSound: () => {
      runEnded = true;
      if (sound && sound.player) sound.player.stop();
    },
    // How many samples wait to be played; -1 when no sound runs, and the clock paces instead.
    queuedSamples: () => (soundRunning() ? sound.posted - sound.player.played() : -1),
    showPass,
    // For measurements: the port bytes handed to the page so far.
    handedOn: () => handedOn,
    persistDrive: async () => {
      await syncDrive(false);
      listDrive();
    },
  };
})();
