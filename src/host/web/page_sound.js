// SPDX-License-Identifier: GPL-2.0-or-later
// The sound: the port bytes at the port's sample rate, started by the first key press
// (browsers let a page sound only after one), at the sound card's levels for the volume, and
// the bell. The samples play through the audio worklet of port_sound_worklet.js; where the
// page may not have one (a plain http address other than this machine's), through a script
// processor on the page's own thread. The sound is suspended when it has been silent for a
// while, so that a page that waits costs nothing. Also what played: the pass as a waveform,
// and the last run of playing (its last 30 seconds) for a WAV file.
const pageSound = (() => {
  const rate = () => _keldrav_sample_rate();
  let volume = Math.min(100, Math.max(0, Number(pageAddress.params.has('volume')
    ? pageAddress.params.get('volume') : 50) || 0));

  // --- What played.
  const kKeptSeconds = 30;
  let played = null;
  let playedEnd = 0;  // bytes kept so far, the newest ending at playedEnd % played.length
  let lastQueued = -Infinity;
  let runEnded = false;  // the port's bytes stopped: the next ones start a new run
  let handedOn = 0;  // port bytes handed to the page in all
  function keepPlayed(samples) {
    if (!played) played = new Uint8Array(rate() * kKeptSeconds);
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
    const wav = pageElement('wav');
    if (wav) wav.disabled = false;
  }
  function playedBytes() {
    if (!played) return new Uint8Array(0);
    if (playedEnd <= played.length) return played.slice(0, playedEnd);
    const start = playedEnd % played.length;
    const bytes = new Uint8Array(played.length);
    bytes.set(played.subarray(start), 0);
    bytes.set(played.subarray(0, start), played.length - start);
    return bytes;
  }
  // The WAV file of the program's side, as a .wav record is: each port byte a sample.
  function wavFile(bytes) {
    const at = _keldrav_wav_header(bytes.length);
    return new Blob([HEAPU8.slice(at, at + 44), bytes], { type: 'audio/wav' });
  }
  function showPass(samples) {
    const cleared = clearedCanvas('wave');
    if (!cleared) return;
    const strip = cleared.canvas;
    const context = cleared.context;
    const width = cleared.width;
    const height = cleared.height;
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

  // --- The player. { context, player: { post, stop, setLevels, played } once it plays,
  // posted, bellUntil }
  let sound = null;
  const kSilenceBeforeSuspend = 2000;
  let silenceTimer = null;
  const levels = () => {
    const at = _keldrav_sample_levels(volume);
    return HEAPU8.slice(at, at + 256);
  };

  function workletPlayer(context) {
    const url = URL.createObjectURL(new Blob([workletSource], { type: 'text/javascript' }));
    return context.audioWorklet.addModule(url).then(() => {
      URL.revokeObjectURL(url);
      const node = new AudioWorkletNode(context, 'keldrav-port', { outputChannelCount: [1] });
      // The last the worklet told: the samples played by then, and when by the sound's clock.
      let told = { played: 0, at: 0 };
      node.port.onmessage = (event) => {
        told = event.data;
        if (sound && told.played === sound.posted) suspendWhenSilent();
      };
      node.connect(context.destination);
      // Counted on from the last it told at the sound's pace, never past what was posted.
      const played = () => Math.min(sound.posted, told.played +
        Math.max(0, Math.floor((context.currentTime - told.at) * context.sampleRate)));
      return {
        post: (samples) => {
          // Onto a queue played out, the block starts to play now.
          if (played() === sound.posted) told = { played: sound.posted, at: context.currentTime };
          node.port.postMessage(samples, [samples.buffer]);
        },
        stop: () => node.port.postMessage('stop'),
        setLevels: (table) => node.port.postMessage({ levels: table }),
        played,
      };
    });
  }
  function scriptProcessorPlayer(context) {
    const SampleQueue = new Function(workletSource + '; return SampleQueue;')();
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
      setLevels: (table) => queue.setLevels(table),
      played: () => queue.played,
    });
  }
  function start() {
    if (sound || pageAddress.keysUrl !== null || typeof AudioContext !== 'function') return;
    try {
      const context = new AudioContext({ sampleRate: rate() });
      sound = { context, player: null, posted: 0, bellUntil: 0 };
      (context.audioWorklet ? workletPlayer(context) : scriptProcessorPlayer(context)).then(
        (player) => {
          player.setLevels(levels());
          sound.player = player;
          suspendWhenSilent();
        }, (error) => pageNotices.notice('No sound: ' + error));
    } catch (error) {
      pageNotices.notice('No sound: ' + error);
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
  function wake() {
    if (!sound) return;
    if (sound.context.state === 'suspended') sound.context.resume();
    suspendWhenSilent();
  }
  const running = () => sound && sound.player && sound.context.state === 'running';

  // The PC speaker's beep, its tone and length as the window's; a bell while the last beep
  // still sounds adds nothing.
  function ringBell(hertz, milliseconds) {
    if (!sound) return;
    wake();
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

  function listen() {
    const volumeInput = pageElement('volume');
    if (volumeInput) {
      volumeInput.value = volume;
      volumeInput.addEventListener('input', () => {
        volume = Number(volumeInput.value);
        if (sound && sound.player) sound.player.setLevels(levels());
      });
    }
    const wav = pageElement('wav');
    if (wav) wav.addEventListener('click', () => pageScreen.download(wavFile(playedBytes()), 'keldrav.wav'));
  }
  return {
    start, wake, ringBell, showPass, listen,
    queue: (samples) => {
      const copy = samples.slice();
      keepPlayed(copy);
      wake();
      if (!running()) return;
      const count = copy.length;
      sound.player.post(copy);  // the copy's buffer goes to the sound's thread
      sound.posted += count;
    },
    stop: () => {
      runEnded = true;
      if (sound && sound.player) sound.player.stop();
    },
    // How many samples wait to be played; -1 when no sound runs, and the clock paces instead.
    queued: () => (running() ? sound.posted - sound.player.played() : -1),
    handedOn: () => handedOn,
  };
})();
