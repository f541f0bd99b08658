// The page's side of keldrav, run before the program starts: drive C: in the browser's storage
// (or in memory for a key script), the key script of ?keys=, the canvas, the keyboard, the
// sound and the bell through Web Audio, the drive's files to download and upload, and the end.
// The program's side is web_page.cpp.
var webPage = (function () {
  const params = new URLSearchParams(location.search);
  const keysUrl = params.get('keys');
  const stdoutOnPage = params.get('stdout') === 'page';
  // A key script runs on a drive of its own in memory, unless asked to use the browser's.
  const persists = keysUrl === null || params.get('drive') === 'browser';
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
  let stdoutPre = null;
  Module.print = (line) => {
    if (!stdoutOnPage) {
      console.log(line);
      return;
    }
    if (!stdoutPre) stdoutPre = appendPre({ id: 'stdout' }, '');
    stdoutPre.textContent += line + '\n';
  };
  Module.printErr = (line) => console.warn(line);

  // --- Drive C:.
  function syncDrive(populate) {
    return new Promise((resolve) => {
      FS.syncfs(populate, (error) => {
        if (error) {
          console.warn('keldrav: the browser\'s storage refused drive C:', error);
          notice('The browser did not keep drive C: in its storage; saved files last until the page closes.');
        }
        resolve();
      });
    });
  }
  function driveFiles() {
    return FS.readdir(driveDirectory)
      .filter((name) => name !== '.' && name !== '..' && !name.includes('.keldrav-'))
      .filter((name) => FS.isFile(FS.stat(driveDirectory + '/' + name).mode))
      .sort();
  }
  function listDrive() {
    const list = element('files');
    if (!list) return;
    list.textContent = '';
    for (const name of driveFiles()) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      const bytes = FS.readFile(driveDirectory + '/' + name);
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      link.download = name;
      link.textContent = name;
      item.appendChild(link);
      item.append(' (' + bytes.length + ' bytes)');
      list.appendChild(item);
    }
  }
  async function upload(files) {
    for (const file of files) {
      FS.writeFile(driveDirectory + '/' + file.name, new Uint8Array(await file.arrayBuffer()));
    }
    if (persists) await syncDrive(false);
    listDrive();
  }

  // --- The picture: the video memory's 640x400 picture, shown at 4:3 inside its border as the
  // window shows it: a whole-number prescale with nearest pixels, then linear filtering.
  const kPictureUnits = [320, 240];
  const kBorderUnits = [16, 12];
  const picture = document.createElement('canvas');
  picture.width = 640;
  picture.height = 400;
  const pictureContext = picture.getContext('2d');
  const pictureData = pictureContext.createImageData(640, 400);
  const prescaled = document.createElement('canvas');
  let border = '#000000';
  let shownSize = '';

  function present(screen) {
    const width = Math.max(1, Math.round(screen.clientWidth * devicePixelRatio));
    const height = Math.max(1, Math.round(screen.clientHeight * devicePixelRatio));
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    const unit = Math.min(width / (kPictureUnits[0] + 2 * kBorderUnits[0]),
                          height / (kPictureUnits[1] + 2 * kBorderUnits[1]));
    const pictureWidth = Math.floor(kPictureUnits[0] * unit);
    const pictureHeight = Math.floor(kPictureUnits[1] * unit);
    const scale = Math.max(1, Math.ceil(pictureWidth / 640), Math.ceil(pictureHeight / 400));
    if (prescaled.width !== 640 * scale) {
      prescaled.width = 640 * scale;
      prescaled.height = 400 * scale;
    }
    const prescaledContext = prescaled.getContext('2d');
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(picture, 0, 0, prescaled.width, prescaled.height);
    const context = screen.getContext('2d');
    context.fillStyle = border;
    context.fillRect(0, 0, width, height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(prescaled, Math.floor((width - pictureWidth) / 2),
                      Math.floor((height - pictureHeight) / 2), pictureWidth, pictureHeight);
  }

  function drawFrames() {
    const screen = element('screen');
    const frame = () => {
      requestAnimationFrame(frame);
      const blinkVisible = Math.floor(performance.now() / 267) % 2 === 0;
      const size = screen.clientWidth + 'x' + screen.clientHeight + '@' + devicePixelRatio;
      const rgba = _keldrav_frame(blinkVisible ? 1 : 0);
      if (rgba) {
        pictureData.data.set(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4));
        pictureContext.putImageData(pictureData, 0, 0);
        border = '#' + _keldrav_frame_border().toString(16).padStart(6, '0');
      } else if (size === shownSize) {
        return;
      }
      shownSize = size;
      present(screen);
    };
    requestAnimationFrame(frame);
  }

  // --- Sound: the port bytes at 44100 samples a second, started by the first key press
  // (browsers let a page sound only after one), and the bell. The samples play through an
  // audio worklet; where the page may not have one (a plain http address other than this
  // machine's), through a script processor on the page's own thread.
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
  const workletSource = queueSource + `
    class PortSound extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = new SampleQueue();
        this.port.onmessage = (event) => {
          if (typeof event.data === 'number') this.queue.volume = event.data;
          else this.queue.push(event.data);
        };
      }
      process(inputs, outputs) {
        const before = this.queue.played;
        this.queue.fill(outputs[0][0]);
        if (this.queue.played !== before) this.port.postMessage(this.queue.played);
        return true;
      }
    }
    registerProcessor('keldrav-port', PortSound);`;
  // { context, player: { post, setVolume, played } once it plays, bellUntil }
  let sound = null;

  function workletPlayer(context) {
    const url = URL.createObjectURL(new Blob([workletSource], { type: 'text/javascript' }));
    return context.audioWorklet.addModule(url).then(() => {
      const node = new AudioWorkletNode(context, 'keldrav-port', { outputChannelCount: [1] });
      let played = 0;
      node.port.onmessage = (event) => { played = event.data; };
      node.connect(context.destination);
      return {
        post: (samples) => node.port.postMessage(samples),
        setVolume: (level) => node.port.postMessage(level),
        played: () => played,
      };
    });
  }
  function scriptProcessorPlayer(context) {
    const SampleQueue = new Function(queueSource + '; return SampleQueue;')();
    const queue = new SampleQueue();
    const node = context.createScriptProcessor(1024, 0, 1);
    node.onaudioprocess = (event) => queue.fill(event.outputBuffer.getChannelData(0));
    node.connect(context.destination);
    return Promise.resolve({
      post: (samples) => queue.push(samples),
      setVolume: (level) => { queue.volume = level; },
      played: () => queue.played,
    });
  }
  function startSound() {
    if (sound || keysUrl !== null) return;
    try {
      const context = new AudioContext({ sampleRate: rate });
      sound = { context, player: null, posted: 0, bellUntil: 0 };
      (context.audioWorklet ? workletPlayer(context) : scriptProcessorPlayer(context)).then(
        (player) => {
          player.setVolume(volume / 100);
          sound.player = player;
        }, (error) => notice('No sound: ' + error));
    } catch (error) {
      notice('No sound: ' + error);
    }
  }
  function soundRunning() {
    return sound && sound.player && sound.context.state === 'running';
  }
  function setVolume(percent) {
    volume = percent;
    if (sound && sound.player) sound.player.setVolume(volume / 100);
  }

  // The PC speaker's beep: a square wave of about 896 Hz for a fifth of a second; a bell while
  // the last beep still sounds adds nothing.
  function ringBell() {
    if (!sound || sound.context.state !== 'running') return;
    const context = sound.context;
    if (context.currentTime < sound.bellUntil) return;
    const tone = context.createOscillator();
    const level = context.createGain();
    tone.type = 'square';
    tone.frequency.value = 896;
    level.gain.value = 0.18;
    tone.connect(level).connect(context.destination);
    tone.start();
    sound.bellUntil = context.currentTime + 0.2;
    tone.stop(sound.bellUntil);
  }

  // --- The keyboard.
  let wakeKeys = null;
  function keyModifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState('AltGraph') ? 8 : 0) |
           (event.getModifierState('NumLock') ? 16 : 0);
  }
  function listenToKeys() {
    document.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement) return;
      startSound();
      if (sound && sound.context.state === 'suspended') sound.context.resume();
      if (!started) return;
      const taken = ccall('keldrav_key', 'number', ['string', 'string', 'number'],
                          [event.code, event.key, keyModifiers(event)]);
      if (taken) {
        event.preventDefault();
        if (wakeKeys) wakeKeys();
      }
    });
  }

  // --- The start.
  async function prepare() {
    FS.mkdir(driveDirectory);
    if (persists) {
      FS.mount(IDBFS, {}, driveDirectory);
      await syncDrive(true);
    }
    listDrive();
    if (keysUrl !== null) {
      const response = await fetch(keysUrl).catch(() => null);
      if (!response || !response.ok) throw 'cannot read the key script ' + keysUrl;
      keyScriptBytes = new Uint8Array(await response.arrayBuffer());
    }
  }
  Module.preRun = [() => {
    addRunDependency('keldrav-page');
    prepare().then(() => {
      started = true;
      drawFrames();
      removeRunDependency('keldrav-page');
    }, (problem) => {
      notice('keldrav: ' + problem);
      appendPre({ id: 'status' }, '2');
    });
  }];
  addEventListener('DOMContentLoaded', () => {
    listenToKeys();
    const volumeInput = element('volume');
    if (volumeInput) {
      volumeInput.value = volume;
      volumeInput.addEventListener('input', () => setVolume(Number(volumeInput.value)));
    }
    const uploadInput = element('upload');
    if (uploadInput) uploadInput.addEventListener('change', () => upload(uploadInput.files));
  });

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
      if (keysUrl !== null) appendPre({ id: 'status' }, String(status));
      const end = element('ended');
      if (end) {
        element('ended-status').textContent = String(status);
        end.hidden = false;
      }
    },
    // A turn for the browser: a message to this page is handled after what is waiting.
    yieldOnce: () => new Promise((resolve) => {
      turnTaken = resolve;
      turn.port2.postMessage(0);
    }),
    waitForKey: (milliseconds) => new Promise((resolve) => {
      const timer = setTimeout(() => { wakeKeys = null; resolve(); }, milliseconds);
      wakeKeys = () => { clearTimeout(timer); wakeKeys = null; resolve(); };
    }),
    queueSamples: (samples) => {
      if (!soundRunning()) return;
      sound.player.post(samples.slice());
      sound.posted += samples.length;
    },
    queuedSamples: () => (soundRunning() ? sound.posted - sound.player.played() : 0),
    persistDrive: async () => {
      await syncDrive(false);
      listDrive();
    },
  };
})();
