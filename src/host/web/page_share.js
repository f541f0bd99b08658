// SPDX-License-Identifier: GPL-2.0-or-later
// Sharing a file by a link: its name and bytes in the address's fragment (which never reaches
// a server), deflated where the browser can, in URL-safe base64. Opening the link puts the
// file on drive C: and loads it as `keldrav FILE` does.
const pageShare = (() => {
  // The largest file a link carries, on the file's own size: checked before a link is made
  // and when one is opened.
  const kLargestShared = 1 << 20;
  const tooLarge = (name, size) => name + ' is ' + size + ' bytes, and a link carries a file of at most ' +
                                   kLargestShared + ' bytes (1 MiB)';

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
  // The bytes through a (de)compression stream, stopped once more than limit come out.
  async function throughStream(bytes, stream, limit, name) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.length;
      if (length > limit) {
        reader.cancel();
        throw tooLarge(name, 'more than ' + limit);
      }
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
      fragment.set('deflate', toBase64Url(await throughStream(bytes, new CompressionStream('deflate-raw'), Infinity, name)));
    } else {
      fragment.set('bytes', toBase64Url(bytes));
    }
    return location.origin + location.pathname + '#' + fragment.toString();
  }
  async function copyLink(name, bytes) {
    const field = pageElement('shared-link');
    if (bytes.length > kLargestShared) {
      if (field) field.hidden = true;
      pageNotices.notice('No link for ' + name + ': ' + tooLarge(name, bytes.length) +
                         '. Its Download button gives the file itself, to send as it is.');
      return;
    }
    const link = await shareLink(name, bytes);
    if (field) {
      field.value = link;
      field.hidden = false;
    }
    try {
      await navigator.clipboard.writeText(link);
      pageNotices.notice('A link to ' + name + ' is copied (' + link.length + ' characters): whoever opens it ' +
                         'finds ' + name + ' on drive C:, loaded and playing.');
    } catch (error) {
      pageNotices.notice('The link to ' + name + ' is in the field under the Drive C: list; copy it from there.');
    }
  }
  // The file of a shared link, put on drive C:; the fragment is then taken off the address so
  // that a reload does not put it there again. The name it is on drive C: under, to load, or
  // null.
  async function openShared() {
    if (!location.hash) return null;
    const fragment = new URLSearchParams(location.hash.slice(1));
    const name = fragment.get('file');
    if (name === null) return null;
    history.replaceState(null, '', location.pathname + location.search);
    try {
      let bytes;
      if (fragment.has('deflate')) {
        if (typeof DecompressionStream !== 'function') throw 'this browser cannot inflate it';
        bytes = await throughStream(fromBase64Url(fragment.get('deflate')), new DecompressionStream('deflate-raw'),
                                    kLargestShared, name);
      } else if (fragment.has('bytes')) {
        bytes = fromBase64Url(fragment.get('bytes'));
        if (bytes.length > kLargestShared) throw tooLarge(name, bytes.length);
      } else {
        throw 'the link holds no bytes';
      }
      // A link is anybody's: a file of drive C: that the name finds is replaced by other
      // bytes only when the person agrees.
      const done = await pageDrive.put(name, bytes, 'the file of the link');
      if (!done.name) throw done.problem;
      pageNotices.notice('The link put ' + done.name + ' on drive C: (' + bytes.length + ' bytes), and it plays ' +
                         'now. Esc ends playing; then at the menu D draws, G saves, C loads, S exits.');
      return done.name;
    } catch (problem) {
      pageNotices.notice('The file of the shared link was not opened: ' + problem + '.');
      return null;
    }
  }
  return { copyLink, openShared };
})();
