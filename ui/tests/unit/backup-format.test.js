import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes, webcrypto } from 'node:crypto';

import {
  backupTooSmallText,
  base64ToBytes,
  bytesToBase64,
  decryptBackup,
  deriveBackupKey,
  encryptBackup,
  wrongPassphraseText,
} from '../../src/sync/backup/backupFormat.js';
import './support/webCrypto.js';

const rejectsWith = (promise, text) => assert.rejects(promise, (e) => e instanceof Error && e.message === text);

test('bytesToBase64 equals standard Base64 around the slice size, and base64ToBytes inverts it', () => {
  for (const size of [0, 1, 2, 3, 32767, 32768, 32769, 65536 + 2, 100001]) {
    const bytes = new Uint8Array(randomBytes(size));
    const text = bytesToBase64(bytes);
    assert.equal(text, Buffer.from(bytes).toString('base64'), `size ${size}`);
    assert.deepEqual(base64ToBytes(text), bytes, `size ${size}`);
  }
  assert.equal(bytesToBase64(new Uint8Array([0xff, 0xfe]).buffer), '//4=');
});

test('round trip keeps text of every kind, and each encryption is fresh', async () => {
  const plaintexts = [
    '',
    'plain ascii',
    'Śkoła ग्रीष्म 学校 🎒 \u0000 end',
    JSON.stringify({ logo: 'data:image/png;base64,' + 'A'.repeat(70000) }), // past one Base64 slice
  ];
  for (const plaintext of plaintexts) {
    const passphrase = 'pässwörd 🔑';
    const first = await encryptBackup(plaintext, passphrase);
    const second = await encryptBackup(plaintext, passphrase);
    assert.notEqual(first, second);
    assert.match(first, /^[A-Za-z0-9+/]*={0,2}$/);
    assert.equal(base64ToBytes(first).length, 44 + new TextEncoder().encode(plaintext).length);
    assert.equal(await decryptBackup(first, passphrase), plaintext);
    assert.equal(await decryptBackup(second, passphrase), plaintext);
  }
});

test('a damaged or foreign text fails with the fixed texts', async () => {
  const valid = base64ToBytes(await encryptBackup('school data', 'correct horse'));
  const b64 = (bytes) => bytesToBase64(bytes);
  const cases = [
    { name: 'empty', text: '', error: backupTooSmallText },
    { name: '28 bytes', text: b64(valid.subarray(0, 28)), error: backupTooSmallText },
    { name: '29 bytes', text: b64(valid.subarray(0, 29)), error: wrongPassphraseText },
    { name: '43 bytes', text: b64(valid.subarray(0, 43)), error: wrongPassphraseText },
    { name: 'truncated by one byte', text: b64(valid.subarray(0, valid.length - 1)), error: wrongPassphraseText },
    { name: 'one byte appended', text: b64(Uint8Array.from([...valid, 0])), error: wrongPassphraseText },
    { name: 'wrong passphrase', text: b64(valid), passphrase: 'correct horsE', error: wrongPassphraseText },
  ];
  await Promise.all(
    cases.map(({ name, text, passphrase = 'correct horse', error }) =>
      rejectsWith(decryptBackup(text, passphrase), error).catch((e) => assert.fail(`${name}: ${e.message}`)),
    ),
  );
});

test('flipping any single byte (salt, IV, ciphertext or tag) is detected', async () => {
  const valid = base64ToBytes(await encryptBackup('xyz', 'passphrase'));
  await Promise.all(
    valid.map((_, i) => {
      const damaged = Uint8Array.from(valid);
      damaged[i] ^= 0x01;
      return rejectsWith(decryptBackup(bytesToBase64(damaged), 'passphrase'), wrongPassphraseText);
    }),
  );
});

test('decoding is forgiving about white space and padding but not about other characters', async () => {
  const text = await encryptBackup('x'.repeat(200), 'passphrase');
  const wrapped = text.match(/.{1,76}/g).join('\r\n') + '\n';
  assert.equal(await decryptBackup(wrapped, 'passphrase'), 'x'.repeat(200));
  assert.equal(await decryptBackup(` \t${text.replace(/=+$/, '')}\n`, 'passphrase'), 'x'.repeat(200));

  // The decoder's own error passes through; it is neither of the fixed texts.
  await assert.rejects(decryptBackup(text.slice(0, 10) + '*' + text.slice(10), 'passphrase'), (e) => {
    return e.name === 'InvalidCharacterError' && e.message !== wrongPassphraseText;
  });
});

test('plaintext bytes that are not UTF-8 decrypt to replacement characters', async () => {
  // Built with the same layout by hand, since encryptBackup only takes text.
  const salt = webcrypto.getRandomValues(new Uint8Array(16));
  const iv = webcrypto.getRandomValues(new Uint8Array(12));
  const key = await deriveBackupKey('p', salt);
  const sealed = new Uint8Array(await webcrypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, Uint8Array.of(0xff, 0x41)));
  const text = bytesToBase64(Uint8Array.from([...salt, ...iv, ...sealed]));
  assert.equal(await decryptBackup(text, 'p'), '\ufffdA');
});
