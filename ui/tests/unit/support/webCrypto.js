// The page's Web Crypto (`globalThis.crypto`) for the code under test: Node 18 keeps it in
// node:crypto only. Imported for its effect, before the code under test runs.
import { webcrypto } from 'node:crypto';

if (!globalThis.crypto) globalThis.crypto = webcrypto;
