// Backups must open in other installations: the format is checked against implementations of
// the same recipe written here from scratch, with Node's OpenSSL binding and with Python.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';

import { decryptBackup, encryptBackup } from '../../src/sync/backup/backupFormat.js';
import './support/webCrypto.js';

const passphrase = 'Ünïcode pass — ключ 🔐';
const plaintext = JSON.stringify({ format: 'tessary.bak.v1', note: 'Śkoła 学校', blob: 'Q'.repeat(40000) });

function independentDecrypt(text, pass) {
  const bytes = Buffer.from(text, 'base64');
  const salt = bytes.subarray(0, 16);
  const iv = bytes.subarray(16, 28);
  const tag = bytes.subarray(bytes.length - 16);
  const key = pbkdf2Sync(Buffer.from(pass, 'utf8'), salt, 120000, 32, 'sha256');
  const decipher = createDecipheriv('aes-256-gcm', key, iv);
  decipher.setAuthTag(tag);
  return Buffer.concat([decipher.update(bytes.subarray(28, bytes.length - 16)), decipher.final()]).toString('utf8');
}

function independentEncrypt(text, pass, salt = randomBytes(16), iv = randomBytes(12)) {
  const key = pbkdf2Sync(Buffer.from(pass, 'utf8'), salt, 120000, 32, 'sha256');
  const cipher = createCipheriv('aes-256-gcm', key, iv);
  const body = Buffer.concat([cipher.update(text, 'utf8'), cipher.final()]);
  return Buffer.concat([salt, iv, body, cipher.getAuthTag()]).toString('base64');
}

test('a backup made here opens with an independent decryptor', async () => {
  assert.equal(independentDecrypt(await encryptBackup(plaintext, passphrase), passphrase), plaintext);
});

test('a backup made by an independent encryptor opens here', async () => {
  assert.equal(await decryptBackup(independentEncrypt(plaintext, passphrase), passphrase), plaintext);
});

test('with the same salt and IV the text matches the independent encryptor byte for byte', async (t) => {
  const salt = randomBytes(16);
  const iv = randomBytes(12);
  const draws = [salt, iv];
  const random = mock.method(globalThis.crypto, 'getRandomValues', (array) => {
    array.set(draws.shift());
    return array;
  });
  t.after(() => random.mock.restore());
  assert.equal(await encryptBackup(plaintext, passphrase), independentEncrypt(plaintext, passphrase, salt, iv));
});

const python = `
import base64, hashlib, json, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
job = json.load(sys.stdin)
p = job["passphrase"].encode("utf-8")
raw = base64.b64decode(job["text"])
key = hashlib.pbkdf2_hmac("sha256", p, raw[:16], 120000, 32)
plain = AESGCM(key).decrypt(raw[16:28], raw[28:], None).decode("utf-8")
salt, iv = bytes(range(16)), bytes(range(100, 112))
key2 = hashlib.pbkdf2_hmac("sha256", p, salt, 120000, 32)
made = base64.b64encode(salt + iv + AESGCM(key2).encrypt(iv, plain.encode("utf-8"), None)).decode()
json.dump({"plain": plain, "made": made}, sys.stdout)
`;

function pythonHasCryptography() {
  const probe = spawnSync('python3', ['-c', 'import cryptography'], { encoding: 'utf8' });
  return probe.status === 0;
}

test('python (hashlib + cryptography) reads our backup and makes one we read', { skip: !pythonHasCryptography() }, async () => {
  const text = await encryptBackup(plaintext, passphrase);
  const run = spawnSync('python3', ['-c', python], {
    input: JSON.stringify({ text, passphrase }),
    encoding: 'utf8',
    maxBuffer: 16 * 1024 * 1024,
  });
  assert.equal(run.status, 0, run.stderr);
  const answer = JSON.parse(run.stdout);
  assert.equal(answer.plain, plaintext);
  assert.equal(await decryptBackup(answer.made, passphrase), plaintext);
});
