// A test stand-in for the school's cloud project: HTTPS on 127.0.0.1 with a certificate from a
// throw-away test CA, the REST interface of postgrest.mjs over a real PostgreSQL engine, a log of
// every request exactly as received, and injectable faults.
//
//   const cloud = await startCloudStandIn();
//   cloud.url            "https://127.0.0.1:<port>" (write it as SUPABASE_URL)
//   cloud.caFile         the test CA (hand it to the program as SSL_CERT_FILE)
//   cloud.anonKey, cloud.serviceKey
//   cloud.log()          every request so far: {time, method, target, httpVersion, headers, body, bodyBase64}
//                        `target` is the raw request target, `headers` the raw [name, value] pairs in order
//   cloud.clearLog()
//   cloud.failRoute(rule) inject a fault (below); cloud.clearFaults()
//   cloud.sql(text, params) query the tables directly, as their owner; cloud.exec(script) runs
//                        several statements the same way
//   await cloud.ready()  start the database now rather than on the first REST request
//   await cloud.stop()
//
// A fault rule: {method?, path?, times?, delayMs?, status?, body?, headers?, truncate?, redirect?}
//   method   only requests with this method (any when absent)
//   path     the request path without its query; a trailing "*" matches a prefix (any when absent)
//   times    how many matching requests it applies to (unlimited when absent)
//   delayMs  wait this long before answering
//   status, body, headers   answer this instead of the REST interface's answer
//   bodyBase64  the answer's body as Base64 (for bytes that are not UTF-8), in place of body
//   truncate declare a Content-Length `truncate` bytes longer than the body sent, then close
//   redirect {status: 301|302|307|308, location}
// Rules are checked in the order added; the first match applies. Besides the rules given here,
// `rulesFile` names a JSON file holding an array of rules that is read again on every request, so
// a process that did not start the stand-in (a native test) can change them.
//
// Also served, for tests of redirect limits: GET /r/<n> redirects (302) to /r/<n-1>; /r/0
// answers 200 "redirect chain end".
import { readFileSync } from 'node:fs';
import https from 'node:https';

import { answerFailure } from '../common/answer-failure.mjs';
import { standInBase } from '../common/base.mjs';
import { rawHeaderPairs } from '../common/request-log.mjs';
import { pathMatches } from '../common/rules.mjs';
import { PostgrestEmulator } from './postgrest.mjs';

const REST_PREFIX = '/rest/v1/';

function matches(rule, method, pathname) {
  if (rule.method && rule.method.toUpperCase() !== method) return false;
  return pathMatches(rule.path, pathname);
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

/**
 * @param {{port?: number, anonKey?: string, serviceKey?: string, logFile?: string, rulesFile?: string, dir?: string}} [options]
 */
export async function startCloudStandIn(options = {}) {
  const base = standInBase(options, 'tessary-cloud-standin-', matches);
  const { tls, requestLog, sleep, takeRule } = base;
  const anonKey = options.anonKey ?? 'test-anon-key-0123456789';
  const serviceKey = options.serviceKey ?? 'test-service-role-key-0123456789';
  const rest = new PostgrestEmulator({ anonKey, serviceKey });
  function record(req, body) {
    requestLog.add({
      time: new Date().toISOString(),
      method: req.method,
      target: req.url,
      httpVersion: req.httpVersion,
      headers: rawHeaderPairs(req),
      body: body.toString('utf8'),
      bodyBase64: body.toString('base64'),
    });
  }

  async function answer(req, body) {
    const [pathname, ...queryParts] = req.url.split('?');
    const query = queryParts.join('?');
    const chain = /^\/r\/(\d+)$/.exec(pathname);
    if (chain) {
      const n = Number(chain[1]);
      if (n === 0) return { status: 200, headers: { 'Content-Type': 'text/plain' }, body: 'redirect chain end' };
      return { status: 302, headers: { Location: `/r/${n - 1}` }, body: '' };
    }
    if (!pathname.startsWith(REST_PREFIX)) {
      return { status: 404, headers: { 'Content-Type': 'application/json' }, body: '{}' };
    }
    return rest.handle({
      method: req.method,
      table: decodeURIComponent(pathname.slice(REST_PREFIX.length)),
      query,
      headers: req.headers,
      body,
    });
  }

  async function serve(req, res) {
    const body = await readBody(req);
    record(req, body);
    const pathname = req.url.split('?')[0];
    const rule = takeRule(req.method, pathname);
    if (rule?.delayMs) await sleep(rule.delayMs);
    if (res.destroyed) return;

    let reply;
    if (rule?.redirect) {
      reply = { status: rule.redirect.status ?? 302, headers: { Location: rule.redirect.location }, body: '' };
    } else if (rule?.status !== undefined) {
      const ruleBody = rule.bodyBase64 !== undefined ? Buffer.from(rule.bodyBase64, 'base64') : rule.body ?? '';
      reply = { status: rule.status, headers: rule.headers ?? {}, body: ruleBody };
    } else {
      reply = await answer(req, body);
    }
    const bytes = Buffer.isBuffer(reply.body) ? reply.body : Buffer.from(reply.body ?? '', 'utf8');
    if (rule?.truncate) {
      res.writeHead(reply.status, { ...reply.headers, 'Content-Length': String(bytes.length + rule.truncate) });
      res.write(bytes, () => res.socket?.destroy());
      return;
    }
    res.writeHead(reply.status, { ...reply.headers, 'Content-Length': String(bytes.length) });
    res.end(bytes);
  }

  const server = https.createServer({
    cert: readFileSync(tls.certFile),
    key: readFileSync(tls.keyFile),
  }, (req, res) => {
    serve(req, res).catch((error) => answerFailure(res, error));
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, '127.0.0.1', resolve);
  });
  const { port } = server.address();

  return {
    url: `https://127.0.0.1:${port}`,
    port,
    caFile: tls.caFile,
    anonKey,
    serviceKey,
    /** Starts the database now instead of on the first REST request. */
    ready: () => rest.start(),
    log: requestLog.entries,
    clearLog: requestLog.clear,
    failRoute: (rule) => { base.addRule({ ...rule }, 'own'); },
    clearFaults: () => base.clearRules(),
    sql: (text, params) => rest.sql(text, params),
    exec: (text) => rest.exec(text),
    async stop() {
      base.cancelTimers();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(() => resolve()));
      await rest.stop();
      base.removeDir();
    },
  };
}
