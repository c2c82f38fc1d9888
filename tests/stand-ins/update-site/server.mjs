// A test stand-in for the update site: HTTPS on 127.0.0.1 with a certificate from a throw-away
// test CA (SANs localhost, www.localhost, 127.0.0.1), plus a plain-HTTP twin on another port
// serving the same routes, so a test can offer redirects to http:// that would work if followed.
// Every request is logged exactly as received.
//
//   const site = await startUpdateSite();
//   site.host          "localhost:<port>"; the program's update host in a test build. libcurl
//                      resolves www.localhost to the loopback address by itself.
//   site.origin        "https://www.localhost:<port>"
//   site.httpOrigin    "http://localhost:<httpPort>" (the plain twin)
//   site.caFile        the test CA (hand it to the program as SSL_CERT_FILE)
//   site.log()         every request so far: {time, scheme, method, target, headers}
//                      `target` is the raw request target, `headers` the raw [name, value] pairs
//   site.clearLog()
//   site.serve(rule)   add a rule (below); site.clearRules()
//   await site.stop()
//
// Nothing is served until a rule says so: a request no rule matches answers 404.
// A rule: {method?, path?, times?, status?, body?, bodyBase64?, bodyFile?, headers?, delayMs?,
//          truncate?, stallAfter?, redirect?}
//   method      only requests with this method (GET rules also answer HEAD; any when absent)
//   path        the request path without its query; a trailing "*" matches a prefix
//   times       how many matching requests it applies to (unlimited when absent)
//   status      the answer's status (200 when absent)
//   body / bodyBase64 / bodyFile   the answer's body: text, Base64 bytes, or a file's bytes
//   headers     extra answer headers
//   delayMs     wait this long before answering (no status line until then)
//   truncate    declare a Content-Length `truncate` bytes longer than the body, send the body, close
//   stallAfter  declare the whole body but send only its first `stallAfter` bytes, then send
//               nothing more (a download that hangs part-way)
//   redirect    {status: 301|302|303|307|308, location}
// Rules are checked in the order added; the first match applies. Besides the rules added here,
// `rulesFile` names a JSON file holding an array of rules that is read again on every request,
// so a process that did not start the stand-in (a native test) can change them; its rules come
// after the added ones.
//
// Also served, for redirect limits: /r/<n>/<rest> redirects (302) to /r/<n-1>/<rest>, and
// /r/0/<rest> is answered as /<rest>. So /r/5/version.json reaches /version.json after exactly
// five redirects.
import { readFileSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';

import { answerFailure } from '../common/answer-failure.mjs';
import { standInBase } from '../common/base.mjs';
import { rawHeaderPairs } from '../common/request-log.mjs';
import { pathMatches } from '../common/rules.mjs';

function matches(rule, method, pathname) {
  if (rule.method) {
    const wanted = rule.method.toUpperCase();
    if (wanted !== method && !(wanted === 'GET' && method === 'HEAD')) return false;
  }
  return pathMatches(rule.path, pathname);
}

function ruleBody(rule) {
  if (rule.bodyFile !== undefined) return readFileSync(rule.bodyFile);
  if (rule.bodyBase64 !== undefined) return Buffer.from(rule.bodyBase64, 'base64');
  return Buffer.from(rule.body ?? '', 'utf8');
}

/**
 * @param {{port?: number, httpPort?: number, logFile?: string, rulesFile?: string, dir?: string}} [options]
 */
export async function startUpdateSite(options = {}) {
  const base = standInBase(options, 'tessary-update-site-', matches);
  const { tls, requestLog, sleep, takeRule } = base;

  function record(scheme, req) {
    requestLog.add({
      time: new Date().toISOString(), scheme, method: req.method, target: req.url, headers: rawHeaderPairs(req),
    });
  }

  function send(res, status, headers, body) {
    res.writeHead(status, { 'Access-Control-Allow-Origin': '*', ...headers, 'Content-Length': String(body.length) });
    res.end(body);
  }

  async function serve(scheme, req, res) {
    record(scheme, req);
    req.resume();
    let pathname = req.url.split('?')[0];
    const chain = /^\/r\/(\d+)(\/.*)$/.exec(pathname);
    if (chain) {
      const n = Number(chain[1]);
      if (n > 0) {
        send(res, 302, { Location: `/r/${n - 1}${chain[2]}` }, Buffer.alloc(0));
        return;
      }
      pathname = chain[2];
    }
    const rule = takeRule(req.method, pathname);
    if (!rule) {
      send(res, 404, { 'Content-Type': 'text/plain' }, Buffer.from('not found'));
      return;
    }
    if (rule.delayMs) await sleep(rule.delayMs);
    if (res.destroyed) return;
    if (rule.redirect) {
      send(res, rule.redirect.status ?? 302, { Location: rule.redirect.location }, Buffer.alloc(0));
      return;
    }
    const body = ruleBody(rule);
    const status = rule.status ?? 200;
    const headers = { 'Access-Control-Allow-Origin': '*', ...(rule.headers ?? {}) };
    if (rule.truncate) {
      res.writeHead(status, { ...headers, 'Content-Length': String(body.length + rule.truncate) });
      res.write(body, () => res.socket?.destroy());
      return;
    }
    if (rule.stallAfter !== undefined) {
      res.writeHead(status, { ...headers, 'Content-Length': String(body.length) });
      res.write(body.subarray(0, rule.stallAfter));
      return;  // the rest never comes; the socket closes when the client gives up or on stop()
    }
    send(res, status, headers, body);
  }

  const handler = (scheme) => (req, res) => {
    serve(scheme, req, res).catch((error) => answerFailure(res, error));
  };

  const secure = https.createServer({ cert: readFileSync(tls.certFile), key: readFileSync(tls.keyFile) },
    handler('https'));
  const plain = http.createServer(handler('http'));
  const listen = (server, port) => new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port ?? 0, '127.0.0.1', () => resolve(server.address().port));
  });
  const port = await listen(secure, options.port);
  const httpPort = await listen(plain, options.httpPort);

  return {
    host: `localhost:${port}`,
    origin: `https://www.localhost:${port}`,
    httpOrigin: `http://localhost:${httpPort}`,
    port,
    httpPort,
    caFile: tls.caFile,
    log: requestLog.entries,
    clearLog: requestLog.clear,
    serve: (rule) => base.addRule(rule, 'rule'),
    clearRules: () => base.clearRules({ forgetUses: true }),
    async stop() {
      base.cancelTimers();
      for (const server of [secure, plain]) {
        server.closeAllConnections();
        await new Promise((resolve) => server.close(() => resolve()));
      }
      base.removeDir();
    },
  };
}
