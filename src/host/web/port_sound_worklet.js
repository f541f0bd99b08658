// SPDX-License-Identifier: GPL-2.0-or-later
// The port's samples on the sound's own thread: a queue of the blocks the page posts, played
// at the levels the page gives for its volume (the sound card's, from the program's side),
// silence once none is left. Where the page has no audio worklet, its script processor runs
// the same queue on the page's thread.
class SampleQueue {
  constructor() {
    this.chunks = [];
    this.at = 0;
    this.played = 0;
    this.levels = new Float32Array(256);
  }
  push(chunk) {
    this.chunks.push(chunk);
  }
  // The sample each port byte plays, as bytes around 128 that the card would play.
  setLevels(levels) {
    for (let value = 0; value < 256; ++value) this.levels[value] = (levels[value] - 128) / 128;
  }
  // What is queued is dropped, counted as played: the port's bytes stopped.
  drop() {
    for (const chunk of this.chunks) this.played += chunk.length;
    this.played -= this.at;
    this.chunks = [];
    this.at = 0;
  }
  // A run of samples from one block at a time, then silence once no block is left.
  fill(out) {
    const levels = this.levels;
    let i = 0;
    while (i < out.length && this.chunks.length !== 0) {
      const chunk = this.chunks[0];
      const count = Math.min(out.length - i, chunk.length - this.at);
      for (let end = i + count, at = this.at; i < end; ++i, ++at) out[i] = levels[chunk[at]];
      this.at += count;
      this.played += count;
      if (this.at === chunk.length) {
        this.chunks.shift();
        this.at = 0;
      }
    }
    out.fill(0, i);
  }
}

// The worklet tells how far it has played, and at what time of the sound's clock: when a block
// comes to an empty queue (playing starts again), when it runs dry, and every 128 blocks of
// 128 samples (about 370 ms) between, rather than after every block; the page counts on from
// the last it was told by the sound's clock.
if (typeof AudioWorkletProcessor === 'function') {
  class PortSound extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = new SampleQueue();
      this.blocks = 0;
      this.told = 0;
      this.port.onmessage = (event) => {
        if (event.data === 'stop') {
          this.queue.drop();
        } else if (event.data.levels) {
          this.queue.setLevels(event.data.levels);
        } else {
          const starting = this.queue.chunks.length === 0;
          this.queue.push(event.data);
          if (starting) this.tell();
        }
      };
    }
    tell() {
      this.told = this.queue.played;
      this.blocks = 0;
      this.port.postMessage({ played: this.told, at: currentTime });
    }
    process(inputs, outputs) {
      this.queue.fill(outputs[0][0]);
      if (this.queue.played !== this.told && (++this.blocks === 128 || this.queue.chunks.length === 0)) {
        this.tell();
      }
      return true;
    }
  }
  registerProcessor('keldrav-port', PortSound);
}
